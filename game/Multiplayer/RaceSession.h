#pragma once
// A live series of races between two devices in one match: agreeing on a host, three levels and which is
// raced first, starting each race on both devices at once after measuring the link's latency, collecting
// both results, scoring rounds in a best of three, changing the two-player rating at the end, and asking
// for a rematch. All static; the game calls Update and DrawOverlay once a frame.
//
// Only the match's peer is heard. Messages of any other sender, of another length than 36 bytes or of an
// unknown type are dropped and counted (a log line at most every few seconds). What the peer sends is
// checked before it is used: levels must be inside the open levels both devices share (otherwise the
// match is left), a look outside the catalogue is look 0, numbers must be finite, samples are taken only from a race's
// agreed start to its end and their queue is capped. A round's outcome is a function of what both devices hold alike:
// each racer's finish time as it sent it, on its own race clock from its own start, judged on both devices by the same
// rules, never by this device's clock (the two races may start seconds apart, one game held still as its race starts):
// a finish time must be positive, within the race's limit and within the race the sender's own samples showed, and
// where the race screen gave the course (SetCourse), its samples must have shown its racer on both halves of it; a
// finish that does not fit counts as a race not finished. Each round takes one outcome of each side. A race has a
// limit (RaceLimitSeconds), on each racer's own clock: this side's racer still on the course then is out of it (its
// Failed says so), and the other's outcome is waited for, counted out here without it only where its own race clock
// shows its limit passed or nothing of its race has come for the link's time-out after this side's limit; the round
// is then scored, and the link is not called lost. Another state
// that runs out of time, or the other player gone, ends the match once, with a log line and the match-ended callback,
// and at once: the round under way counts only where both its outcomes were known here (a finish of the other player
// that came is kept; the other player gone on purpose, its leaving, is out of a round whose outcome here is known),
// for neither player otherwise, so that a lost link never gives a round to both; a series under way then ends on this
// side with the rounds scored (EndMatch), never as a loss of this side's when the other player left it undecided. A
// series whose last round is scored is settled as scored however the match ends: the other player's leaving, this
// side's (AbandonMatch), or either in the frame the series' end comes. A series left undecided by this side after a
// round counts as its loss. A rematch is agreed with no time limit, since the other
// player may still be answering its question; a request taken back is said to the other side (a Rematch message marked
// RematchTakenBack), which takes its question down.
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "content/VersusNames.h"
#include "engine/Display/QBAsset.h"
#include "framework/math/Point.h"
#include "game/Multiplayer/RacePacket.h"
#include "platform/match/MatchLink.h"

namespace Corbel::Framework::Graphics {
class SpriteBatch;
class Texture2D;
}  // namespace Corbel::Framework::Graphics
namespace Quenby::Content {
class ContentCache;
}
namespace Quenby::Utilities {
class GameClock;
}

namespace ZellCore::Multiplayer {

enum class RaceSessionState : int32_t {
    Idle = 0,
    SendHello = 1,
    AwaitHello = 2,
    Negotiating = 3,
    CountingDown = 4,
    AwaitReady = 5,
    Synchronise = 6,
    WaitingStart = 7,
    Racing = 8,
    AwaitResults = 9,
    Intermission = 10,
    SeriesOver = 11,
};

class RaceSession {
public:
    using Point = Corbel::Framework::Point;
    using Callback = std::function<void()>;

    static constexpr int32_t Version = RacePacket::ProtocolVersion;
    static constexpr int32_t Worlds = 4;
    static constexpr int32_t LevelsPerWorld = 15;
    static constexpr int32_t AlwaysOpenLevels = 4;
    static constexpr size_t MaxSamples = 256;
    // The race's limit, on this side's clock of the race state: its racer still on the course then is out. No finish
    // time beyond it counts.
    static constexpr float RaceLimitSeconds = 180.0f;
    // After this side's limit, how long nothing of the other's race may come before it counts as out with no outcome of
    // it: the link's time-out (a game silent so long is let go by the link, which ends the match first).
    static constexpr float SilentRacerSeconds = 30.0f;
    // Int1 of a Rematch message that takes this side's request back (0: a request).
    static constexpr int32_t RematchTakenBack = 1;
    static constexpr float SlowLatency = 0.5f;
    // The coins a round won adds to the series' (the between-rounds screen's prize).
    static constexpr int32_t RoundPrize = 10;
    static constexpr float SampleGapSeconds = 2.0f;
    // How far a finish may lie before the sender's last sample (a few frames).
    static constexpr float ClockSlackSeconds = 0.25f;
    // The race's own texts: the default name of an opponent who sent none, and the reasons and alerts it shows.
    static constexpr const char* DefaultOpponentName = "Opponent";
    static constexpr const char* TimeoutReason = "The connection timed out.";
    static constexpr const char* PeerLostReason = "The other player left.";
    static constexpr const char* SlowConnectionReason = "The connection is too slow for a race.";
    static constexpr const char* BadPeerReason = "The other device sent a race this game cannot run.";
    static constexpr const char* VersionTitle = "Different versions";
    static constexpr const char* OpponentOldMessage = "Your opponent needs to update the game to race you.";
    static constexpr const char* LocalOldMessage = "Please update the game to race this opponent.";
    static constexpr const char* AlertButton = "OK";
    static constexpr const char* WinTitle = "Series won";
    static constexpr const char* TieTitle = "Series tied";
    static constexpr const char* CoinsTitle = "Versus coins";
    static constexpr const char* MatchBeganEvent = "VersusMatchBegan";
    static constexpr const char* MatchAbandonedEvent = "VersusMatchAbandoned";
    static constexpr const char* RematchEvent = "VersusRematch";
    static constexpr const char* OverlayAssetName = VersusNames::ConnectingPicture;

    // Send operations (the race screen's).
    static void Send(const RacePacket& packet, bool reliable);
    static void SendType3();
    static void SendPositionUpdate(float raceTime, float x, float y, float vx, float vy, int32_t stateBits);
    static void SendFinishTime(int32_t coins, float finishTime);
    static void SendType8();
    static void SendType10(Callback roundResult);
    static void SendType11();
    // This player takes its rematch request back (the result screen's cancel); the other side is told. False when
    // there is none to take back.
    static bool TakeBackRematch();

    // Lifecycle.
    static void RegisterCallbacks(Callback setupDone, std::function<void(Point level)> startRace, Callback seriesOver,
                                  std::function<void(const std::string& reason)> connectionLost);
    static void LoadContent(Quenby::Content::ContentCache& content);
    static void BeginMatch();
    // The match broke (the match maker's report, with its reason; empty: PeerLostReason): the match ends. `peerLeft`: the
    // other player left on purpose (its parting said so), rather than the link being lost.
    static void EndMatch(const std::string& reason, bool peerLeft = false);
    static void Leave();
    static void AbandonMatch();
    static void SetRaceCallbacks(Callback opponentFailed, Callback opponentFinished);
    // The course of the race under way, as its race screen has it, the same on both devices: where the racers start
    // and where the finish line lies along it (simulation metres, x).
    struct Course {
        float StartX = 0, FinishX = 0;
    };
    // The course of the race the race screen loaded, kept to the race's end (none: not known).
    static void SetCourse(std::optional<Course> course);
    static void Update(Quenby::Utilities::GameClock& clock);
    static void DrawOverlay(Corbel::Framework::Graphics::SpriteBatch& batch);

    // Reading.
    static bool GetLocalFlag(int i);
    static bool GetRemoteFlag(int i);
    static bool IsLocalAhead() { return LocalRoundWins > RemoteRoundWins; }
    static bool IsRemoteAhead() { return RemoteRoundWins > LocalRoundWins; }
    static bool IsSeriesTied();
    // The rounds scored settle the series: no further round is raced.
    static bool SeriesDecided();
    static bool IsRacing() { return State == int32_t(RaceSessionState::Racing); }
    static bool HasSamples() { return !Samples.empty(); }
    static RemoteSample DequeueSample();

    // Level agreement.
    static void BuildLocalMasks();
    static void BuildLevelGrid(int32_t maskA, int32_t maskB);
    static void BuildCommonGrid(int32_t maskA, int32_t maskB, int32_t otherA, int32_t otherB);
    static bool IsCommonLevel(int worldIndex, int levelIndex);
    static void ClearLocalLevel(int levelIndex, int world);
    // A random common level; nothing when no cell is set.
    static std::optional<Point> PickLevel();

    // Messages dropped since the session began: foreign senders, bad lengths, unknown types, and
    // messages whose numbers did not pass.
    static int64_t DroppedMessages() { return droppedMessages; }

    static inline int32_t State = 0;
    static inline float StateTimer = 0, StateTimeLimit = std::numeric_limits<float>::infinity();
    static inline bool IsHost = false;
    static inline Point OwnLevel{0, 0}, OpponentLevel{0, 0}, DecidingLevel{0, 0};
    static inline bool OwnLevelFirst = false;
    static inline int32_t LocalMasks[2] = {0, 0};
    static inline bool LocalMasksBuilt = false;
    static inline bool CommonLevels[4][15] = {};
    static inline bool HelloReceived = false, SetupSent = false, SetupConfirmed = false;
    static inline float Countdown = 0;
    static inline bool LocalReady = false, RemoteReady = false;
    static inline float PingTimer = 0;
    static inline int32_t PingCount = 0;
    static inline float Latency = 0;
    static inline bool SyncDone = false;
    static inline float StartDelay = 0;
    static inline bool StartSignalled = false;
    static inline bool LocalFailed = false, LocalFinished = false, RemoteFailed = false, RemoteFinished = false;
    static inline float LocalTime = 0, RemoteTime = 0;
    static inline bool LocalNextReady = false, RemoteNextReady = false;
    static inline Callback RoundResultCallback;
    static inline float IntermissionTimer = 0;
    static inline int32_t RoundsPlayed = 0;
    static inline int32_t LocalRoundWins = 0, RemoteRoundWins = 0;
    static inline bool LocalRoundWon[3] = {}, RemoteRoundWon[3] = {};
    static inline bool ResultsApplied = false;
    // The other player left the series before it was decided: its end here counts no loss, and its card says it left.
    static inline bool OpponentLeftSeries = false;
    static inline bool RematchSent = false, RematchReceived = false, RematchRequested = false;
    // The other player's rematch requests heard this series (a yes taken back there and said again counts anew).
    static inline int32_t RematchRequestsHeard = 0;
    static inline bool LocalWonSeries = false;
    static inline int32_t SeriesCoins = 0;
    // What the series' end credited to the player (the coin balance's change); 0 until then.
    static inline int32_t SeriesCoinsCredited = 0;
    static inline int32_t LastRatingChange = 0;
    static inline std::deque<RemoteSample> Samples;
    static inline std::string OpponentName = DefaultOpponentName;
    static inline int32_t OpponentRating = 0, OpponentWins = 0, OpponentLosses = 0;
    static inline int32_t OpponentLookA = 0, OpponentLookB = 0;
    static inline bool OverlayVisible = false;
    // The connecting picture, centred on the screen.
    static inline Quenby::Display::QBAsset OverlayAsset;
    static inline Callback OnSetupDone, OnSeriesOver, OnOpponentFailed, OnOpponentFinished;
    // The other player's rematch request no longer stands: taken back there, or the match gone. Called as the link
    // takes the message, whatever the game's frames do (an alert stops them), so a question shown about it can go.
    static inline Callback OnRematchWithdrawn;
    static inline std::function<void(Point)> OnStartRace;
    static inline std::function<void(const std::string&)> OnConnectionLost;

private:
    static void Step(Quenby::Utilities::GameClock& clock);
    static void EnterState(int32_t state);
    static void LeaveState(int32_t state);
    static void Go(int32_t state) { State = state; }
    static void SendHello();
    static void StepNegotiating();
    static void StepSynchronise(Quenby::Utilities::GameClock& clock);
    static void StepRacing();
    // The series' end: its result (never a loss where the other player left it undecided), rating and coins; `shown`:
    // the series' screen is told.
    static void ApplySeriesEnd(bool shown = true);
    static void ReceiveQueued();
    static bool AnswersOnReceipt(const std::vector<uint8_t>& bytes);
    static void Receive(const RacePacket& packet);
    static void ReceiveHello(const RacePacket& packet);
    static void LoadOpponent(const std::string& peer);
    static void ReceiveSetup(const RacePacket& packet);
    static void ReceiveSample(const RacePacket& packet);
    static void ReceiveOutcome(const RacePacket& packet);
    static bool AcceptLevel(int32_t world, int32_t level);
    static void ScoreRound();
    static void ScoreRoundHere();
    static void ApplySeriesResult();
    // The round under way as the match ends (see End); `peerLeft`, `leftHere`: the other player, or this one, left on
    // purpose, and is out of the race where the other's outcome is known.
    static void SettleRoundUnderWay(bool peerLeft, bool leftHere);
    // The other side's outcome of the race under way: out (no time); the race screen is told.
    static void CountOpponentOut();
    // The other racer's race may be heard: its start is agreed here.
    static bool HearsOtherRace();
    static void ClearRace();
    static void ReceiveRematch(const RacePacket& packet);
    static void LeaveForBadPeer();
    // Ends the match for a reason of this side: a state out of time, a peer that sent what cannot be raced, a
    // connection too slow. The other side is told `told` with the leaving, in its own words.
    static void LeaveFor(const char* reason, const Platform::Parting& told);
    // Ends the match (see EndMatch); peerLost: the other player is gone, rather than this side ending it.
    // `peerLost`: the other player is gone (the match maker's report); `peerLeft`: on purpose, its parting said so.
    static void End(const std::string& reason, bool peerLost, bool peerLeft = false);
    // Leaves the current state for another, with both states' actions.
    static void ChangeState(int32_t state);
    static void StartSeries();
    // The negotiation under way is a rematch's: entered from the series' end once both players asked (a first
    // one has heard no request: one is taken only between rounds and after the series, until the rematch starts).
    static bool Rematching();
    static void Drop();
    static void StartNextRace(Point level);
    static bool TakesLocalOutcome();

    static inline double receivedOnLink = 0;  // when the link took the message being handled
    // The pings out, by the time they carry, with when each went on the link's clock.
    static constexpr size_t MaxPingsOut = 256;
    static inline std::deque<std::pair<float, double>> pingsOut;
    static inline int32_t lateEchoes = 0;  // this measurement's echoes too late to count
    static inline bool matchEndReported = false;  // this match's end was told (log and callback)
    static inline int64_t droppedMessages = 0;
    static inline int64_t droppedSinceLog = 0;
    static inline float dropLogTimer = 0;
    static inline float latestSampleTime = -1;
    // The other racer's samples of the race under way on its race clock: the latest time, the farthest and the nearest
    // x, and when (this race state's clock) the last of them came.
    static inline float farthestSampleX = -std::numeric_limits<float>::infinity();
    static inline float nearestSampleX = std::numeric_limits<float>::infinity();
    static inline float lastSampleHeardAt = 0;
    static inline std::optional<Course> course;
    static inline RacePacket sentSetup;
    static inline std::shared_ptr<Corbel::Framework::Graphics::Texture2D> overlayTexture;
};

}  // namespace ZellCore::Multiplayer
