#pragma once
// Finding a second player and exchanging race messages with that player's device. One match at a time;
// the link is polled once a frame (Poll) by a timer of the main run loop, which ticks whatever the game's
// frame loop does (an alert or a modal view stops that one), so the peer is never left unanswered. What
// arrives waits in a queue until the race session takes it, at its next update. The start of a match and
// the loss of the other player reach the game through the two callbacks given to Init. Only the player the
// match was formed with is heard: the peer's id is known from its arrival, and each received message
// carries its sender's id for the session to check.
// The stand-in has no matchmaker or invitation view: showing it starts the same search as auto-matching,
// without a player group (group 0). A search meets only a search of its own player group.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/match/MatchLink.h"
#include "services/ServiceCallback.h"

namespace Quenby::APIs::GameKit {

class GCMatchMaker {
public:
    static constexpr int SendDataReliable = 0;
    static constexpr int SendDataUnreliable = 1;
    // What the peer may queue in one frame: unreliable messages beyond the first MaxQueued are dropped (a
    // flood); reliable ones are all kept, since the race needs every one, unless there are more than
    // MaxQueued of them, which no race sends: the match is then dropped as if the peer had left.
    static constexpr size_t MaxQueued = 4096;
    // The polling timer's period: a frame at 60 frames a second, in 100 ns ticks.
    static constexpr int64_t PollPeriodTicks = 166'667;

    struct Received {
        std::string PlayerId;
        std::vector<uint8_t> Bytes;
        double ReceivedAt = 0;  // when the link took it, on its clock (LinkSeconds)
    };
    // Whether a message is answered with itself as it is taken from the link (unreliably), whatever the game's frames do.
    using Answer = std::function<bool(const std::vector<uint8_t>& bytes)>;
    // Makes the link of a search; nothing (with a message) when no search can start.
    using LinkFactory = std::function<std::unique_ptr<::Platform::MatchLink>(std::string& error)>;

    static void Init(ZellCore::ServiceCallback onMatchStarted, ZellCore::ServiceCallback onPlayerDisconnected);
    static void FindAutoMatch(int maxPlayers, int playerGroup, ZellCore::ServiceCallback callback);
    static void CancelMatchmaking();
    static void ShowMatchmakerUI(int maxPlayers);
    static void Disconnect();
    // Why the next Disconnect leaves, which the other player is told with the leaving (a plain leaving unless set;
    // each Disconnect clears it).
    static void TellOnLeaving(const ::Platform::Parting& why) { leaving = why; }
    static void ExpectDisconnect() { expectDisconnect = true; }
    static bool SendData(const std::vector<uint8_t>& data, int mode);
    static bool HasReceivedData() { return initialised && !receivedQueue.empty(); }
    static Received DequeueReceived();
    // The number of players searching: the stand-in answers 0 (it knows no others), later.
    static void QueryActivity(ZellCore::ServiceCallback callback);
    // Takes what the link has and reports arrivals and departures (the polling timer's turn).
    static void Poll();

    static bool IsSearching() { return searching; }
    static bool WasAutoMatched() { return autoMatched; }
    // The player group of the last search.
    static int32_t PlayerGroup() { return playerGroup; }
    // The search's link (ENet at the configured address by default; tests put an in-process pair here).
    static void SetLinkFactory(LinkFactory factory);
    // The messages the match answers with themselves on receipt (none unset); Reset clears it.
    static void SetAnswer(Answer answer) { answer_ = std::move(answer); }
    // The link's clock, in seconds (0 without a link): the times of Received are on it.
    static double LinkSeconds();
    // Back to the state before Init (tests).
    static void Reset();

    static inline bool InMatch = false;
    static inline std::string RemotePlayerId;
    static inline std::string RemotePlayerAlias;
    // Why the other player was last reported gone ("the connection timed out", "the peer left", ...).
    static inline std::string DepartureReason;
    // Whether it left on purpose (its parting said so), rather than the link being lost.
    static inline bool DepartureLeft = false;
    // Why the last search ended without a match (it could not start, or the link ended it); empty while it runs.
    static inline std::string SearchEndReason;

private:
    static void StartSearch(ZellCore::ServiceCallback callback, int32_t group);
    static void PeerLeft(const std::string& reason, bool left = false);
    // Holds the link (none: lets the held one go) and polls it while there is one.
    static void Hold(std::unique_ptr<::Platform::MatchLink> link);

    static inline ZellCore::ServiceCallback onMatchStarted, onPlayerDisconnected, findMatchCallback;
    static inline Answer answer_;
    static inline bool expectDisconnect = false;
    static inline ::Platform::Parting leaving;
    static inline bool initialised = false;
    static inline bool searching = false;
    static inline bool autoMatched = false;
    static inline int32_t playerGroup = 0;
    static inline int64_t droppedQueued = 0;
    static inline uint64_t pollTimer = 0;
    static inline std::deque<Received> receivedQueue;
    static std::unique_ptr<::Platform::MatchLink>& CurrentMatch();
    static LinkFactory& Factory();
};

}  // namespace Quenby::APIs::GameKit
