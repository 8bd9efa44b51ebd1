/*
 * Faults for a match link are read from the environment once, into a single process-wide object
 * that is then asked about traffic. Message faults run through counting: each data message
 * reported advances the matching triggers, and one that reaches its ordinal fires inside that same
 * call, on the caller's thread. A fired lose leaves a mark per type, which the sender looks up
 * right after counting the message as sending. Datagram loss and delay are drawn separately from
 * one shared random generator, and the loss may wait for a given received message to be counted
 * first.
 */
#include "tests/app/faultgame/MatchFault.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>
#include <type_traits>

namespace FaultGame {

// Reads one fault word by word: "stop 2 received 5 3" gives Stop, 2 seconds, Received, type 5,
// ordinal 3. Just "stop" takes a number before the way. "kill" sets no action, as a new Trigger
// already holds Kill.
std::optional<MatchFault::Trigger> MatchFault::ParseTrigger(const std::string& text) {
    std::istringstream in(text);
    std::string action, way;
    Trigger f;
    if (!(in >> action)) return std::nullopt;
    if (action == "stop") {
        if (!(in >> f.seconds) || !(f.seconds >= 0)) return std::nullopt;
        f.action = Action::Stop;
    } else if (action == "lose") {
        f.action = Action::Lose;
    } else if (action == "hold") {
        f.action = Action::Hold;
    } else if (action != "kill") {
        return std::nullopt;
    }
    static const std::map<std::string, Way> ways{
        {"sending", Way::Sending}, {"sent", Way::Sent}, {"received", Way::Received}, {"any", Way::Any}};
    if (!(in >> way >> f.type >> f.ordinal) || !ways.contains(way) || f.ordinal < 1) return std::nullopt;
    // The type becomes an index into losing_ when the fault fires, so it must lie within 0 to
    // CountedTypes - 1; the other actions only compare it.
    if (f.action == Action::Lose && (way != "sending" || f.type < 0 || f.type >= CountedTypes)) return std::nullopt;
    std::string rest;
    if (in >> rest) return std::nullopt;
    f.way = ways.at(way);
    return f;
}

// One bad piece refuses the whole list, as does a trigger beyond MostTriggers. A ';' at the very
// end adds no piece, but an empty piece between two of them is refused.
std::optional<MatchFault> MatchFault::Parse(const std::string& text) {
    MatchFault f;
    std::istringstream in(text);
    for (std::string one; std::getline(in, one, ';');) {
        const auto trigger = ParseTrigger(one);
        if (!trigger || f.triggerCount_ == MostTriggers) return std::nullopt;
        f.triggers_[f.triggerCount_++] = *trigger;
    }
    if (f.triggerCount_ == 0) return std::nullopt;
    return f;
}

MatchFault& MatchFault::Armed() {
    // Nothing to destroy at exit: links that go then count on it to the last.
    static_assert(std::is_trivially_destructible_v<MatchFault>);
    static MatchFault fault([] {
        MatchFault f;
        if (const char* text = std::getenv("ZELL_MATCH_FAULT")) {
            if (auto parsed = Parse(text)) f = *parsed;
            else std::fprintf(stderr, "match: fault '%s' not understood; none armed\n", text);
        }
        if (const char* loss = std::getenv("ZELL_MATCH_LOSS")) {
            f.loss_ = ParseLoss(loss, f.lossFromType_, f.lossFrom_);
            if (f.loss_ <= 0) std::fprintf(stderr, "match: loss '%s' not understood; none armed\n", loss);
        }
        if (const char* delay = std::getenv("ZELL_MATCH_DELAY"); delay && !ParseDelay(delay, f.delayLeast_, f.delayMost_))
            std::fprintf(stderr, "match: delay '%s' not understood; none armed\n", delay);
        if (const char* frame = std::getenv("ZELL_FRAME_SECONDS")) {
            f.frameSeconds_ = std::strtod(frame, nullptr);
            // Written as a negated range so that a NaN, which strtod can read, also ends as 0, the
            // host's own frame.
            if (!(f.frameSeconds_ > 0 && f.frameSeconds_ <= 1)) f.frameSeconds_ = 0;
            std::fprintf(stderr, "match: fault: a frame of %g s while in a match\n", f.frameSeconds_);
        }
        const char* seed = std::getenv("ZELL_MATCH_SEED");
        // Lose and Delay draw from this one generator, so a seed repeats their results only while
        // they are asked in the same order.
        f.random_.seed(std::minstd_rand::result_type(seed ? std::strtoul(seed, nullptr, 10) : ::getpid()));
        if (f.Shapes())
            std::fprintf(stderr, "match: fault: %.0f %% of the datagrams sent are lost%s, each held %.0f to %.0f ms\n", f.loss_ * 100,
                         f.lossFromType_ >= 0 ? " (from the message given)" : "", f.delayLeast_, f.delayMost_);
        return f;
    }());
    return fault;
}

// "0.3 5 2" gives 0.3 from the second received message of type 5 on; "0.3" alone leaves fromType
// at -1, a loss from the first datagram.
double MatchFault::ParseLoss(const std::string& text, int32_t& fromType, int64_t& fromOrdinal) {
    std::istringstream in(text);
    double loss = 0;
    if (!(in >> loss) || !(loss >= 0 && loss <= 1)) return 0;
    fromType = -1;
    fromOrdinal = 0;
    if (in >> fromType && !(in >> fromOrdinal && fromOrdinal >= 1)) return 0;
    std::string rest;
    return in >> rest ? 0 : loss;
}

namespace {
// A data message's type: its first four bytes, little-endian; -1 when it has fewer.
int32_t TypeOf(const uint8_t* data, size_t size) {
    if (size < 4) return -1;
    // Widened to unsigned before shifting, so a high top byte doesn't shift into a sign bit: bytes
    // 5, 1, 0, 0 make 261.
    return int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
}
}  // namespace

// Answers for the message in hand only if Count has already seen it as Sending: the Nth message
// sets the mark there and is itself lost.
bool MatchFault::Loses(const uint8_t* data, size_t size) const {
    const int32_t t = TypeOf(data, size);
    return t >= 0 && t < CountedTypes && losing_[t];
}

void MatchFault::Count(Way w, const uint8_t* data, size_t size) {
    if (size < 4) return;
    const int32_t t = TypeOf(data, size);
    if (t >= 0 && t < CountedTypes && w == Way::Sent) ++sentByType_[t];
    if (t >= 0 && t < CountedTypes && w == Way::Received) ++receivedByType_[t];
    // lossSeen_ stops at lossFrom_, so the line is logged once; with no start given both are 0 and
    // nothing is counted.
    if (w == Way::Received && t == lossFromType_ && lossSeen_ < lossFrom_ && ++lossSeen_ == lossFrom_)
        std::fprintf(stderr, "match: fault: %.0f %% of what goes out is lost from here on\n", loss_ * 100);
    for (size_t i = 0; i < triggerCount_; ++i) {
        Trigger& f = triggers_[i];
        // Any leaves Sending out, or a message going out would count twice, as sending and as
        // sent.
        const bool counted = f.way == Way::Any ? w != Way::Sending : w == f.way;
        // The increment stands last, so only matching messages advance it: with ordinal 3, two
        // pass and the third fires.
        if (f.fired || !counted || t != f.type || ++f.seen < f.ordinal) continue;
        Fire(f, w);
    }
}

double MatchFault::MonotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Whole-number arithmetic keeps every digit, and the padding keeps the places: 12000000345 ns
// reads "12.000000345".
std::string MatchFault::MonotonicText() {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%09lld", (long long)(ns / 1'000'000'000), (long long)(ns % 1'000'000'000));
    return text;
}

void MatchFault::Fire(Trigger& f, Way w) {
    f.fired = true;
    const char* at = w == Way::Sending ? "sending" : w == Way::Sent ? "sent" : "received";
    if (f.action == Action::Lose) {
        losing_[f.type] = true;
        std::fprintf(stderr, "match: fault: lost every message %d from #%lld on\n", f.type, (long long)f.ordinal);
        return;
    }
    // The line goes out before the signal, since SIGKILL leaves no chance to write afterwards.
    if (f.action == Action::Kill) {
        std::fprintf(stderr, "match: fault: killed at %s message %d #%lld (clock %s s)\n", at, f.type, (long long)f.ordinal,
                     MonotonicText().c_str());
        ::kill(::getpid(), SIGKILL);
    }
    // SIGSTOP can't be caught and suspends every thread; raise returns once the process is
    // continued, and then the resumed line is logged.
    if (f.action == Action::Hold) {
        std::fprintf(stderr, "match: fault: stopped until continued at %s message %d #%lld\n", at, f.type, (long long)f.ordinal);
        ::raise(SIGSTOP);
    } else {
        std::fprintf(stderr, "match: fault: stopped for %.0f s at %s message %d #%lld\n", f.seconds, at, f.type, (long long)f.ordinal);
        std::this_thread::sleep_for(std::chrono::duration<double>(f.seconds));
    }
    if (gameClock_) std::fprintf(stderr, "match: fault: resumed (game clock %.3f s)\n", gameClock_());
    else std::fprintf(stderr, "match: fault: resumed\n");
}

// Gives, say, "sent 3:2 7:1, received 3:4"; types with no messages are left out.
std::string MatchFault::Counts() const {
    std::string text;
    for (const auto& [way, counts] : {std::pair{"sent", sentByType_}, std::pair{", received", receivedByType_}}) {
        text += way;
        for (int32_t t = 0; t < CountedTypes; ++t)
            if (counts[t] > 0) text += " " + std::to_string(t) + ":" + std::to_string(counts[t]);
    }
    return text;
}

bool MatchFault::Lose() {
    if (loss_ <= 0 || (lossFromType_ >= 0 && lossSeen_ < lossFrom_)) return false;
    // Draws lie from 0 up to but not including 1, so a loss of 1 takes every datagram.
    return std::uniform_real_distribution<double>(0, 1)(random_) < loss_;
}

double MatchFault::Delay() {
    if (delayMost_ <= 0) return 0;
    return std::uniform_real_distribution<double>(delayLeast_, delayMost_)(random_);
}

bool MatchFault::ParseDelay(const std::string& text, double& least, double& most) {
    std::istringstream in(text);
    double a = 0, b = 0;
    std::string rest;
    // Parsed into locals first, so a refused text leaves the caller's values as they were.
    if (!(in >> a >> b) || in >> rest || !(a >= 0 && a <= b && b <= 10000)) return false;
    least = a;
    most = b;
    return true;
}

}  // namespace FaultGame
