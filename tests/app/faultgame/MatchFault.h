#pragma once
// A fault a test arms in the match link of the tests' game program (FaultLink) through the environment, to see how a
// match fares when this game dies or stalls at an exact message, or when its link loses or delays datagrams
// (DatagramFaults). Unset, nothing happens.
//   ZELL_MATCH_FAULT="kill WAY TYPE N" or "stop SECONDS WAY TYPE N", WAY one of sending, sent, received, any, or a
// list of such split by ';', fires each once, at the N-th data message whose first four bytes (a little-endian message type) are TYPE: as it is
// about to go out (sending), just after it went out (sent), or as it came in and before the game sees it
// (received; any: sent or received, counting both ways). kill ends the process at once (SIGKILL); stop holds it
// still for that many seconds, as a stopped process is held: nothing is sent, taken or answered, and a virtual game
// clock stands still. "lose sending TYPE N" drops that message and every later one of TYPE this game sends (as a link
// that loses one kind of message would), counted as about to go out, never as gone. A log line says what fired (a
// kill's with the time on the machine's monotonic clock). "hold WAY TYPE N" stops the process there (SIGSTOP) until
// the test continues it (SIGCONT), as a stopped process is held, with the same log lines as a stop's.
//   ZELL_MATCH_LOSS="FRACTION [TYPE N]" drops that share (0 to 1) of the datagrams this game sends, from its first
// one on, or from the N-th data message of TYPE received on. ZELL_MATCH_DELAY="MIN MAX" holds each datagram it
// sends MIN to MAX milliseconds (so they overtake each other). ZELL_MATCH_SEED=N seeds both (the process id unset).
//   ZELL_FRAME_SECONDS=S (headless, while a match link is polled): each poll moves the virtual clock on to S seconds
// after the last, so the game runs at 1/S frames a second of its own time, as a slow device does.
//   ZELL_MATCH_LOCKSTEP=off: once met, this game's frames are not held in step with the other's but go as a window's,
// at most 60 a second on the wall clock (the search is paced as in every headless run). ZELL_MATCH_TIMEOUT_MS=N: the link's time-out for this game's searches (NetworkLink::TimeoutMs unset).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace FaultGame {

class MatchFault {
public:
    enum class Action { Kill, Stop, Lose, Hold };
    enum class Way { Sending, Sent, Received, Any };
    // One fault of a list; each fires once, at its own message.
    struct Trigger {
        Action action = Action::Kill;
        double seconds = 0;
        Way way = Way::Sent;
        int32_t type = 0;
        int64_t ordinal = 0;
        int64_t seen = 0;
        bool fired = false;
    };
    static constexpr size_t MostTriggers = 32;

    // The faults of this process's environment, read once.
    static MatchFault& Armed();
    // Nothing when the text is not a fault, or a list of them split by ';' (at most MostTriggers).
    static std::optional<MatchFault> Parse(const std::string& text);

    // One data message went out or came in; a fault fires when it is its one.
    void Count(Way way, const uint8_t* data, size_t size);
    // One datagram goes out: whether the loss takes it.
    bool Lose();
    // A data message about to go out (counted as sending): whether a fired "lose" takes it.
    bool Loses(const uint8_t* data, size_t size) const;
    // How long the next datagram is held, in milliseconds (0: none).
    double Delay();
    bool Shapes() const { return loss_ > 0 || delayMost_ > 0; }
    // The seconds of a frame the environment asks for; 0: the host's own.
    double FrameSeconds() const { return frameSeconds_; }
    // The loss of a text; 0 when it is not one.
    static double ParseLoss(const std::string& text, int32_t& fromType, int64_t& fromOrdinal);
    // The delay of a text, "MIN MAX" in milliseconds with 0 <= MIN <= MAX; false when it is not one.
    static bool ParseDelay(const std::string& text, double& least, double& most);
    // The data messages counted so far by type, as "sent T:N ..., received T:N ..." (types in order).
    std::string Counts() const;
    // The machine's monotonic clock (steady_clock's), in seconds, as a test reads it.
    static double MonotonicSeconds();
    // The same clock as the logs give it, which a test compares with its own readings: its nanoseconds written out
    // whole ("S.NNNNNNNNN"), so the time written is the moment's to the clock's own tick, never rounded up past it.
    static std::string MonotonicText();
    // The game's own clock (seconds), which the line of a stop's or a hold's end gives where the program set it.
    static void SetGameClock(double (*seconds)()) { gameClock_ = seconds; }

    size_t TriggerCount() const { return triggerCount_; }
    const Trigger& TriggerAt(size_t i) const { return triggers_[i]; }

private:
    static std::optional<Trigger> ParseTrigger(const std::string& text);
    static inline double (*gameClock_)() = nullptr;
    void Fire(Trigger& t, Way way);

    Trigger triggers_[MostTriggers];
    size_t triggerCount_ = 0;
    double loss_ = 0;
    int32_t lossFromType_ = -1;
    int64_t lossFrom_ = 0, lossSeen_ = 0;
    double delayLeast_ = 0, delayMost_ = 0;
    double frameSeconds_ = 0;
    std::minstd_rand random_{1};
    // Counts of the types 0 to CountedTypes - 1, in arrays: the armed faults have nothing to destroy, so a link that
    // goes at exit still reads them.
    static constexpr int32_t CountedTypes = 32;
    int64_t sentByType_[CountedTypes] = {}, receivedByType_[CountedTypes] = {};
    bool losing_[CountedTypes] = {};
};

}  // namespace FaultGame
