#include "game/Multiplayer/RaceSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "content/ContentNames.h"
#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/RandomHelper.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "game/Multiplayer/SeriesRules.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "services/Alerts/QBAlert.h"
#include "platform/gameservice/GameService.h"
#include "services/Analytics.h"
#include "services/GameKit/GCMatchMaker.h"
#include "services/GameKit/GameCenterSession.h"

namespace ZellCore::Multiplayer {
namespace {
using Quenby::APIs::GameKit::GCMatchMaker;
using S = RaceSessionState;

constexpr float NoLimit = std::numeric_limits<float>::infinity();
constexpr float DropLogSeconds = 5.0f;
constexpr float MaxCoordinate = 1.0e6f;
// An echo that took longer than this came back after a stall (of either game, or of the path), not at the link's
// speed, and is not counted. A link none of whose echoes come back within it still reads as too slow: none counts.
constexpr double LongestPingSeconds = 2.0 * double(RaceSession::SlowLatency);
constexpr int32_t MaxSeriesCoins = 1'000'000;

bool In(int32_t state, std::initializer_list<S> states) {
    for (S s : states)
        if (state == int32_t(s)) return true;
    return false;
}

float RoundToHundredths(float seconds) { return float(std::round(double(seconds) * 100.0) / 100.0); }

// A look of the catalogue; anything else (a fraction is cut toward zero) is nothing.
std::optional<int32_t> LookNumber(float value) {
    const auto whole = CheckedWhole(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    if (!whole || *whole < 0 || *whole >= ContentNames::LookCount) return std::nullopt;
    return whole;
}

bool Finite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v) || std::fabs(v) > MaxCoordinate) return false;
    return true;
}

int MaskBit(int worldIndex, int levelIndex) { return levelIndex + (worldIndex % 2) * RaceSession::LevelsPerWorld; }

}  // namespace

// ---- sending

void RaceSession::Send(const RacePacket& packet, bool reliable) {
    const auto bytes = packet.Encode();
    GCMatchMaker::SendData(std::vector<uint8_t>(bytes.begin(), bytes.end()),
                           reliable ? GCMatchMaker::SendDataReliable : GCMatchMaker::SendDataUnreliable);
}

void RaceSession::SendType3() {
    Send(RacePacket::Of(RaceMessageType::Ready), true);
    LocalReady = true;
}

void RaceSession::SendPositionUpdate(float raceTime, float x, float y, float vx, float vy, int32_t stateBits) {
    RacePacket p = RacePacket::Of(RaceMessageType::Sample);
    p.Float1 = raceTime;
    p.Float2 = x;
    p.Float3 = y;
    p.Float4 = vx;
    p.Float5 = vy;
    p.Int1 = stateBits;
    Send(p, false);
}

// A round has one local outcome: the first finish or failure while it is raced. Later ones (a second
// finish, a finish after a failure, one after the race was left) are neither sent nor scored. Outside a
// series (idle) the result is only recorded.
bool RaceSession::TakesLocalOutcome() {
    if (State == int32_t(S::Idle)) return true;
    return State == int32_t(S::Racing) && !LocalFailed && !LocalFinished;
}

void RaceSession::SendFinishTime(int32_t coins, float finishTime) {
    if (!TakesLocalOutcome()) return;
    SeriesCoins = std::clamp(SeriesCoins + std::max(coins, 0), 0, MaxSeriesCoins);
    LocalTime = std::isfinite(finishTime) && finishTime > 0 ? RoundToHundredths(finishTime) : 0.0f;
    LocalFinished = true;
    // Told before it goes: the log has it whatever happens to this process then.
    if (IsRacing()) std::fprintf(stderr, "RaceSession: round %d finished in %.2f s\n", RoundsPlayed + 1, double(LocalTime));
    if (GCMatchMaker::InMatch) {
        RacePacket p = RacePacket::Of(RaceMessageType::Finished);
        p.Float1 = finishTime;
        p.Int1 = coins;
        Send(p, true);
    }
}

void RaceSession::SendType8() {
    if (!TakesLocalOutcome()) return;
    if (GCMatchMaker::InMatch) Send(RacePacket::Of(RaceMessageType::Failed), true);
    LocalTime = 0;
    LocalFailed = true;
    if (IsRacing()) std::fprintf(stderr, "RaceSession: round %d out of the race\n", RoundsPlayed + 1);
}

void RaceSession::SendType10(Callback roundResult) {
    RoundResultCallback = std::move(roundResult);
    LocalNextReady = true;
    if (GCMatchMaker::InMatch) {
        Send(RacePacket::Of(RaceMessageType::NextRound), true);
    } else if (State != int32_t(S::SeriesOver)) {  // a series the match's end settled keeps its times
        if (!RemoteFinished) RemoteTime = 0;
        RemoteNextReady = true;
    }
}

void RaceSession::SendType11() {
    if (!GCMatchMaker::InMatch || RematchSent) return;
    Send(RacePacket::Of(RaceMessageType::Rematch), true);
    RematchSent = true;
    RematchRequested = true;
    // Said again by the host after taking its yes back: the setup the other side let go by meanwhile.
    if (Rematching() && IsHost && SetupSent) Send(sentSetup, true);
}

// Taken back here and said there, which takes the question down. Where both had said yes, the host's setup may be out:
// the other side's answer to it then decides (its echo starts the rematch, the request taken back being too late;
// its own taking back ends the agreeing); otherwise the rematch is not agreed, and the result stays.
bool RaceSession::TakeBackRematch() {
    if (!RematchSent) return false;
    RematchSent = false;
    if (GCMatchMaker::InMatch) {
        RacePacket p = RacePacket::Of(RaceMessageType::Rematch);
        p.Int1 = RematchTakenBack;
        Send(p, true);
    }
    if (Rematching() && !(IsHost && SetupSent)) ChangeState(int32_t(S::SeriesOver));
    return true;
}

// ---- lifecycle

void RaceSession::RegisterCallbacks(Callback setupDone, std::function<void(Point)> startRace, Callback seriesOver,
                                    std::function<void(const std::string&)> connectionLost) {
    OpponentName = DefaultOpponentName;
    for (int s = int(S::SeriesOver); s >= 0; --s) LeaveState(s);
    ClearRace();
    StartSeries();
    State = int32_t(S::Idle);
    EnterState(State);
    OnSetupDone = std::move(setupDone);
    OnStartRace = std::move(startRace);
    OnSeriesOver = std::move(seriesOver);
    OnConnectionLost = std::move(connectionLost);
    OnOpponentFailed = OnOpponentFinished = OnRematchWithdrawn = nullptr;
    RoundResultCallback = nullptr;
    course.reset();
    matchEndReported = false;
    LocalMasksBuilt = false;
    IsHost = false;
    OverlayVisible = false;
    OverlayAsset.Position = Quenby::Display::Screen::Center;
    droppedMessages = droppedSinceLog = 0;
    dropLogTimer = 0;
    LastRatingChange = 0;
}

void RaceSession::LoadContent(Quenby::Content::ContentCache& content) {
    try {
        overlayTexture = content.Load<Corbel::Framework::Graphics::Texture2D>(Quenby::Content::ContentCache::PixelName);
        OverlayAsset.SetTexture(content, OverlayAssetName);
    } catch (const Corbel::Framework::Exception& e) {
        std::fprintf(stderr, "RaceSession: %s\n", e.what());
    }
}

// The guest answers the host's pings as the link takes them, not at its next frame: a round trip is the link's, however
// slowly the frames go.
// A request of the other player's taken back is told at once too (the message itself is taken at the next frame), so
// that the question about it goes while an alert holds the frames.
bool RaceSession::AnswersOnReceipt(const std::vector<uint8_t>& bytes) {
    const auto p = RacePacket::Decode(bytes.data(), bytes.size());
    if (!p || State == int32_t(S::Idle)) return false;
    if (p->MessageType() == RaceMessageType::Rematch && p->Int1 == RematchTakenBack && OnRematchWithdrawn) OnRematchWithdrawn();
    return p->MessageType() == RaceMessageType::Ping && !IsHost;
}

void RaceSession::BeginMatch() {
    GCMatchMaker::SetAnswer(AnswersOnReceipt);
    LeaveState(State);
    matchEndReported = false;
    StartSeries();
    State = int32_t(S::SendHello);
    EnterState(State);
    Analytics::LogEvent(MatchBeganEvent);
}

// What the other player sent before it went is taken first: a finish that came is kept.
void RaceSession::EndMatch(const std::string& reason, bool peerLeft) {
    ReceiveQueued();
    End(reason.empty() ? std::string(PeerLostReason) : reason, true, peerLeft);
}

// Whatever the moment, the match ends once, logged and with the match-ended callback, and nothing of it waits on: the
// player may leave at once. The round under way counts only when both its outcomes are known here (this side's own
// and the other's that came): where one is missing, one side did not hear the other's end of it, and it counts for
// neither (so that the two sides never both take it). Before the first round is scored the match is then left; a series
// under way ends on this side with the rounds scored, its result, rating and coins applied as at any series' end. After
// the series, its result applied (also while a rematch is being agreed), the match is left and the result screen stays.
void RaceSession::End(const std::string& reason, bool peerLost, bool peerLeft) {
    if (State == int32_t(S::Idle)) return;
    // Told already: the match ended earlier and something of it (a message still queued) ends it again.
    const bool told = matchEndReported;
    // The match maker's log tells of the other player's leaving; this side's own reasons are told here.
    if (!peerLost && !told)
        std::fprintf(stderr, "RaceSession: the match ends in state %d after %.1f s: %s\n", State, double(StateTimer),
                     reason.c_str());
    matchEndReported = true;
    GCMatchMaker::Disconnect();
    if (OnRematchWithdrawn) OnRematchWithdrawn();
    // A series over whose result the next frame was to apply is applied now, as any other.
    if ((State == int32_t(S::SeriesOver) && ResultsApplied) || Rematching()) {
        Leave();
    } else {
        SettleRoundUnderWay(peerLeft, false);
        if (RoundsPlayed >= 1) {
            OpponentLeftSeries = peerLeft && !SeriesDecided();
            ChangeState(int32_t(S::SeriesOver));
            ApplySeriesEnd();
        } else {
            Leave();
        }
    }
    if (OnConnectionLost && !told) OnConnectionLost(reason);
}

// The round under way as the match ends counts only where both its outcomes are known here. A player gone on purpose is
// out of the race, where the other's outcome is known: what it sent before its leaving came first.
void RaceSession::SettleRoundUnderWay(bool peerLeft, bool leftHere) {
    if (!In(State, {S::Racing, S::AwaitResults})) return;
    const bool local = LocalFailed || LocalFinished, remote = RemoteFailed || RemoteFinished;
    if (peerLeft && local && !remote) {
        std::fprintf(stderr, "RaceSession: round %d: the opponent left the race: it counts as out\n", RoundsPlayed + 1);
        CountOpponentOut();
    }
    if (leftHere && remote && !local) {
        std::fprintf(stderr, "RaceSession: round %d: this player left the race: it counts as out\n", RoundsPlayed + 1);
        LocalTime = 0;
        LocalFailed = true;
    }
    if ((LocalFailed || LocalFinished) && (RemoteFailed || RemoteFinished))
        ScoreRoundHere();
    else
        std::fprintf(stderr, "RaceSession: round %d counts for neither player: the match ended before both outcomes were known here\n",
                     RoundsPlayed + 1);
}

bool RaceSession::SeriesDecided() { return RoundsPlayed >= 3 || (RoundsPlayed == 2 && !IsSeriesTied()); }

void RaceSession::Leave() {
    ChangeState(int32_t(S::Idle));
    GCMatchMaker::Disconnect();
    OverlayVisible = false;
}

// A series whose last round is scored (here, or as the other side scores the round under way on this side's leaving) is
// settled as scored; one still undecided after a round counts as this player's loss.
void RaceSession::AbandonMatch() {
    const bool afterARound = RoundsPlayed >= 1;
    SettleRoundUnderWay(false, true);
    if (!ResultsApplied && SeriesDecided()) {
        std::fprintf(stderr, "RaceSession: the series is left once decided, at round wins %d-%d: it counts as scored\n",
                     LocalRoundWins, RemoteRoundWins);
        ApplySeriesEnd(false);
    } else if (!ResultsApplied && afterARound) {
        std::fprintf(stderr, "RaceSession: the series is left at round wins %d-%d: it counts as lost\n", LocalRoundWins,
                     RemoteRoundWins);
        PlayerProgress::AddVersusLoss();
    }
    ChangeState(int32_t(S::Idle));
    RoundsPlayed = 0;
    Analytics::LogEvent(MatchAbandonedEvent);
    GCMatchMaker::Disconnect();
    OverlayVisible = false;
}

void RaceSession::SetRaceCallbacks(Callback opponentFailed, Callback opponentFinished) {
    OnOpponentFailed = std::move(opponentFailed);
    OnOpponentFinished = std::move(opponentFinished);
}

void RaceSession::SetCourse(std::optional<Course> raced) { course = std::move(raced); }

void RaceSession::LeaveForBadPeer() {
    ++droppedMessages;
    ++droppedSinceLog;
    LeaveFor(BadPeerReason, {});
}

void RaceSession::LeaveFor(const char* reason, const Platform::Parting& told) {
    GCMatchMaker::TellOnLeaving(told);
    End(reason, false);
    GCMatchMaker::TellOnLeaving({});
}

void RaceSession::ChangeState(int32_t state) {
    LeaveState(State);
    State = state;
    EnterState(State);
}

void RaceSession::Drop() {
    ++droppedMessages;
    ++droppedSinceLog;
}

// ---- reading

bool RaceSession::GetLocalFlag(int i) { return i >= 0 && i < 3 && LocalRoundWon[i]; }
bool RaceSession::GetRemoteFlag(int i) { return i >= 0 && i < 3 && RemoteRoundWon[i]; }
bool RaceSession::IsSeriesTied() { return SeriesRules::IsSeriesTied(LocalRoundWins, RemoteRoundWins); }

RemoteSample RaceSession::DequeueSample() {
    if (Samples.empty()) throw Corbel::Framework::InvalidOperationException("no sample is queued");
    RemoteSample s = Samples.front();
    Samples.pop_front();
    return s;
}

// ---- level agreement

void RaceSession::BuildLocalMasks() {
    LocalMasks[0] = LocalMasks[1] = 0;
    for (int w = 1; w <= Worlds; ++w)
        for (int l = 1; l <= LevelsPerWorld; ++l)
            if (l <= AlwaysOpenLevels || Quenby::Storage::KeyValueStore::ContainsKey(ProgressKeys::LevelScore(w, l)))
                LocalMasks[w <= 2 ? 0 : 1] |= int32_t(1u << MaskBit(w - 1, l - 1));
    LocalMasks[0] &= ~int32_t(1);
    LocalMasksBuilt = true;
}

void RaceSession::BuildLevelGrid(int32_t maskA, int32_t maskB) {
    for (int w = 0; w < Worlds; ++w)
        for (int l = 0; l < LevelsPerWorld; ++l)
            CommonLevels[w][l] = ((uint32_t(w < 2 ? maskA : maskB) >> MaskBit(w, l)) & 1u) != 0;
}

void RaceSession::BuildCommonGrid(int32_t maskA, int32_t maskB, int32_t otherA, int32_t otherB) {
    BuildLevelGrid(maskA & otherA, maskB & otherB);
}

bool RaceSession::IsCommonLevel(int worldIndex, int levelIndex) {
    return worldIndex >= 0 && worldIndex < Worlds && levelIndex >= 0 && levelIndex < LevelsPerWorld &&
           CommonLevels[worldIndex][levelIndex];
}

void RaceSession::ClearLocalLevel(int levelIndex, int world) {
    if (levelIndex < 0 || levelIndex >= LevelsPerWorld || world < 1 || world > Worlds) return;
    LocalMasks[world <= 2 ? 0 : 1] &= ~int32_t(1u << MaskBit(world - 1, levelIndex));
}

std::optional<RaceSession::Point> RaceSession::PickLevel() {
    std::vector<Point> cells;
    for (int w = 0; w < Worlds; ++w)
        for (int l = 0; l < LevelsPerWorld; ++l)
            if (CommonLevels[w][l]) cells.push_back(Point(w + 1, l + 1));
    if (cells.empty()) return std::nullopt;
    return cells[size_t(Quenby::Utilities::RandomHelper::Next(0, int(cells.size()) - 1))];
}

// The numbers come from the opponent's message: below 1 they name no level (and 1 less could overflow).
bool RaceSession::AcceptLevel(int32_t world, int32_t level) { return world >= 1 && level >= 1 && IsCommonLevel(world - 1, level - 1); }

// ---- the state machine

void RaceSession::EnterState(int32_t state) {
    StateTimer = 0;
    if (state == int32_t(S::Synchronise)) ClearRace();
    if (state == int32_t(S::Racing)) lastSampleHeardAt = 0;
    switch (S(state)) {
        case S::Idle:
        case S::SeriesOver: StateTimeLimit = NoLimit; break;
        case S::Racing: StateTimeLimit = RaceLimitSeconds; break;
        // A rematch is agreed while the other player may still be answering its question.
        case S::Negotiating: StateTimeLimit = Rematching() ? NoLimit : 15.0f; break;
        case S::AwaitResults: StateTimeLimit = 20.0f; break;
        case S::Intermission: StateTimeLimit = 60.0f; break;
        default: StateTimeLimit = 15.0f; break;
    }
}

void RaceSession::LeaveState(int32_t state) {
    switch (S(state)) {
        case S::AwaitHello:
            HelloReceived = RematchRequested = LocalWonSeries = false;
            break;
        case S::Negotiating:
            SetupSent = SetupConfirmed = false;
            break;
        case S::AwaitReady: LocalReady = RemoteReady = false; break;
        case S::Synchronise:
            PingTimer = 0;
            PingCount = 0;
            lateEchoes = 0;
            pingsOut.clear();
            SyncDone = StartSignalled = false;
            break;
        // The race's outcomes last until its round is scored: a finish that came is kept to the end.
        case S::AwaitResults:
            LocalFailed = LocalFinished = RemoteFailed = RemoteFinished = false;
            LocalNextReady = RemoteNextReady = false;
            break;
        case S::Intermission:
            IntermissionTimer = 0;
            Latency = 0;
            break;
        default: break;
    }
}

// A race's outcomes and the other racer's samples start afresh as its start is agreed: from then on the other's race
// may be heard (it can start no sooner), and what is heard of it is kept to the round's scoring.
void RaceSession::ClearRace() {
    LocalFailed = LocalFinished = RemoteFailed = RemoteFinished = false;
    RemoteTime = 0;
    Samples.clear();
    latestSampleTime = -1;
    farthestSampleX = -std::numeric_limits<float>::infinity();
    nearestSampleX = std::numeric_limits<float>::infinity();
    lastSampleHeardAt = 0;
}

// The series' counters and the rematch flags start afresh: with a new match, and once a rematch is agreed (until
// then the last series stays on the result screen).
void RaceSession::StartSeries() {
    RoundsPlayed = SeriesCoins = SeriesCoinsCredited = LocalRoundWins = RemoteRoundWins = 0;
    std::fill(std::begin(LocalRoundWon), std::end(LocalRoundWon), false);
    std::fill(std::begin(RemoteRoundWon), std::end(RemoteRoundWon), false);
    ResultsApplied = RematchSent = RematchReceived = OpponentLeftSeries = false;
    RematchRequestsHeard = 0;
}

bool RaceSession::Rematching() { return State == int32_t(S::Negotiating) && RematchReceived; }

void RaceSession::StartNextRace(Point level) {
    std::fprintf(stderr, "RaceSession: round %d on level %d-%d\n", RoundsPlayed + 1, level.X, level.Y);
    if (OnStartRace) OnStartRace(level);
    Go(int32_t(S::AwaitReady));
}

void RaceSession::Step(Quenby::Utilities::GameClock& clock) {
    const float elapsed = clock.ElapsedSeconds();
    switch (S(State)) {
        case S::Idle: break;
        case S::SendHello: SendHello(); break;
        case S::AwaitHello:
            if (HelloReceived) Go(int32_t(S::Negotiating));
            break;
        case S::Negotiating: StepNegotiating(); break;
        case S::CountingDown:
            if (Countdown < 0) {
                const Point level = OwnLevelFirst ? OwnLevel : OpponentLevel;
                OwnLevelFirst = !OwnLevelFirst;
                StartNextRace(level);
            }
            Countdown -= elapsed;
            break;
        case S::AwaitReady:
            if (LocalReady && RemoteReady) Go(int32_t(S::Synchronise));
            break;
        case S::Synchronise: StepSynchronise(clock); break;
        case S::WaitingStart:
            if (StartDelay <= 0) {
                std::fprintf(stderr, "RaceSession: round %d starts (latency %.3f s)\n", RoundsPlayed + 1, double(Latency));
                Go(int32_t(S::Racing));
            }
            StartDelay -= elapsed;
            break;
        case S::Racing: StepRacing(); break;
        case S::AwaitResults:
            if (LocalNextReady && RemoteNextReady) {
                ScoreRoundHere();
                IntermissionTimer = 0;
                Go(int32_t(S::Intermission));
            }
            break;
        case S::Intermission:
            if (IntermissionTimer > 5.0f) {
                if (!GCMatchMaker::InMatch) Go(int32_t(S::SeriesOver));
                else if (SeriesDecided()) Go(int32_t(S::SeriesOver));
                else if (RoundsPlayed == 1) StartNextRace(OwnLevelFirst ? OwnLevel : OpponentLevel);
                else StartNextRace(DecidingLevel);
            }
            IntermissionTimer += elapsed;
            break;
        case S::SeriesOver:
            if (!ResultsApplied) ApplySeriesEnd();
            if (RematchSent && RematchReceived) Go(int32_t(S::Negotiating));
            break;
    }
}

void RaceSession::SendHello() {
    OpponentName = DefaultOpponentName;
    if (!GCMatchMaker::WasAutoMatched()) OverlayVisible = true;
    BuildLocalMasks();
    RacePacket p = RacePacket::Of(RaceMessageType::Hello);
    p.Float1 = float(PlayerProgress::GetEquippedLookA());
    p.Float2 = float(PlayerProgress::GetEquippedLookB());
    p.Int1 = Version;
    p.Int2 = LocalMasks[0];
    p.Int3 = LocalMasks[1];
    Send(p, true);
    Go(int32_t(S::AwaitHello));
}

void RaceSession::StepNegotiating() {
    // In a rematch only while this player's own request stands (its cancel is this side's alone).
    if (IsHost && !SetupSent && (!Rematching() || RematchSent)) {
        SetupSent = true;
        OwnLevelFirst = Quenby::Utilities::RandomHelper::Next(0, 1) == 1;
        const auto own = PickLevel(), opponent = PickLevel(), deciding = PickLevel();
        if (!own || !opponent || !deciding) {
            LeaveForBadPeer();
            return;
        }
        OwnLevel = *own;
        OpponentLevel = *opponent;
        DecidingLevel = *deciding;
        RacePacket p = RacePacket::Of(RaceMessageType::Setup);
        p.Float1 = float(OwnLevel.X);
        p.Float2 = float(OwnLevel.Y);
        p.Float3 = float(OpponentLevel.X);
        p.Float4 = float(OpponentLevel.Y);
        p.Int1 = DecidingLevel.X;
        p.Int2 = DecidingLevel.Y;
        p.Int3 = OwnLevelFirst ? 0 : 1;
        sentSetup = p;
        Send(p, true);
    }
    if (SetupConfirmed) {
        if (Rematching() && IsHost) Analytics::LogEvent(RematchEvent);
        std::fprintf(stderr, "RaceSession: series set up on levels %d-%d and %d-%d, deciding %d-%d\n", OwnLevel.X, OwnLevel.Y,
                     OpponentLevel.X, OpponentLevel.Y, DecidingLevel.X, DecidingLevel.Y);
        StartSeries();
        if (OnSetupDone) OnSetupDone();
        Countdown = 5.0f;
        Go(int32_t(S::CountingDown));
        OverlayVisible = false;
    }
}

void RaceSession::StepSynchronise(Quenby::Utilities::GameClock& clock) {
    if (IsHost && !SyncDone) {
        RacePacket ping = RacePacket::Of(RaceMessageType::Ping);
        ping.Float1 = float(clock.TotalSeconds());
        Send(ping, false);
        // Its round trip is timed on the link's clock, from now to when the link takes its echo.
        if (pingsOut.size() >= MaxPingsOut) pingsOut.pop_front();
        pingsOut.push_back({ping.Float1, GCMatchMaker::LinkSeconds()});
        if (PingCount > 60 || PingTimer > 4.0f) {
            // Nothing came back in time (no measurement), or too slow.
            if (lateEchoes > 0)
                std::fprintf(stderr, "RaceSession: %d pings came back after more than %.1f s (a stall) and were not counted\n",
                             int(lateEchoes), LongestPingSeconds);
            if (PingCount > 0) Latency = Latency / float(2 * PingCount);
            // The guest is told the latency either way: one too slow ends the match there for the same reason. Where
            // no echo counted, the round trip took longer than the measurement: half of that at least.
            RacePacket latency = RacePacket::Of(RaceMessageType::Latency);
            latency.Float1 = PingCount > 0 ? Latency : PingTimer / 2;
            Send(latency, true);
            if (PingCount == 0 || Latency >= SlowLatency) {
                LeaveFor(SlowConnectionReason, {Platform::Parting::Why::TooSlow});
                return;
            }
            SyncDone = true;
        }
        PingTimer += clock.ElapsedSeconds();
    }
    if (StartSignalled) Go(int32_t(S::WaitingStart));
}

// At the race's limit the racer still on the course is out: this side's own at its 180 s on this side's clock (its
// Failed goes to the other side, and the race screen takes it as a racer out of the race). The other's outcome is the
// one it sends at its own limit, on its own clock, which may lag this one's by as long as it was held still: it is
// waited for, and the other counted out here without it only where its own clock shows its limit passed (a sample past
// it) or, after this side's limit, once nothing of its race has come for the link's time-out (a game silent so long is
// let go by the link). The link is not called lost: the round is scored.
void RaceSession::StepRacing() {
    if (StateTimer >= RaceLimitSeconds && !LocalFailed && !LocalFinished) {
        std::fprintf(stderr, "RaceSession: round %d: the race's %.0f s are up: this racer is out\n", RoundsPlayed + 1,
                     double(RaceLimitSeconds));
        SendType8();
    }
    const auto outOfTime = [] {
        if (RemoteFailed || RemoteFinished) return false;
        return latestSampleTime > RaceLimitSeconds || (StateTimer >= RaceLimitSeconds && StateTimer - lastSampleHeardAt >= SilentRacerSeconds);
    };
    if (outOfTime()) {
        ReceiveQueued();  // what came before is taken first
        if (State != int32_t(S::Racing)) return;
        if (outOfTime()) {
            if (latestSampleTime > RaceLimitSeconds)
                std::fprintf(stderr, "RaceSession: round %d: the opponent's race clock is past the race's %.0f s and no outcome of it came: it counts as out\n",
                             RoundsPlayed + 1, double(RaceLimitSeconds));
            else
                std::fprintf(stderr, "RaceSession: round %d: the race's %.0f s are up and nothing of the opponent's race came for %.0f s: it counts as out\n",
                             RoundsPlayed + 1, double(RaceLimitSeconds), double(SilentRacerSeconds));
            CountOpponentOut();
        }
    }
    if ((LocalFailed || LocalFinished) && (RemoteFailed || RemoteFinished)) Go(int32_t(S::AwaitResults));
}

void RaceSession::CountOpponentOut() {
    RemoteTime = 0;
    RemoteFailed = true;
    if (OnOpponentFailed) OnOpponentFailed();
}

void RaceSession::ApplySeriesEnd(bool shown) {
    ResultsApplied = true;
    if (shown && OnSeriesOver) OnSeriesOver();
    ApplySeriesResult();
    if (SeriesCoins > 0) {
        const int32_t before = PlayerProgress::GetCoins();
        PlayerProgress::AddRaceCoins(SeriesCoins, CoinsTitle);
        SeriesCoinsCredited = PlayerProgress::GetCoins() - before;
    }
    std::fprintf(stderr, "RaceSession: series over: round wins %d-%d, rating change %d, coins %d\n", LocalRoundWins,
                 RemoteRoundWins, LastRatingChange, SeriesCoinsCredited);
}

// The round is scored and counted, and its screen told; a round scored before its screen came (the match ended as the
// race's end showed) pays the screen's prize here.
void RaceSession::ScoreRoundHere() {
    ScoreRound();
    ++RoundsPlayed;
    if (LocalNextReady) {
        if (RoundResultCallback) RoundResultCallback();
    } else if (GetLocalFlag(RoundsPlayed - 1)) {
        SeriesCoins = std::min(SeriesCoins + RoundPrize, MaxSeriesCoins);
    }
}

void RaceSession::ScoreRound() {
    const int i = std::clamp(RoundsPlayed, 0, 2);
    const bool local = LocalTime > 0, remote = RemoteTime > 0;
    LocalRoundWon[i] = RemoteRoundWon[i] = false;
    if (local && remote && LocalTime == RemoteTime) {
        ++LocalRoundWins;
        ++RemoteRoundWins;
        LocalRoundWon[i] = RemoteRoundWon[i] = true;
    } else if (local && (!remote || LocalTime < RemoteTime)) {
        ++LocalRoundWins;
        LocalRoundWon[i] = true;
    } else if (remote) {
        ++RemoteRoundWins;
        RemoteRoundWon[i] = true;
    }
    std::fprintf(stderr, "RaceSession: round %d scored: own time %.2f, opponent time %.2f, round wins %d-%d\n",
                 RoundsPlayed + 1, double(LocalTime), double(RemoteTime), LocalRoundWins, RemoteRoundWins);
}

void RaceSession::ApplySeriesResult() {
    const int32_t change = SeriesRules::RatingChange(PlayerProgress::VersusRating, OpponentRating);
    if (LocalRoundWins > RemoteRoundWins) {
        PlayerProgress::AddVersusRating(change, WinTitle);
        PlayerProgress::AddVersusWin();
        LocalWonSeries = true;
        LastRatingChange = change;
    } else if (IsSeriesTied()) {
        PlayerProgress::AddVersusRating(change / 2, TieTitle);
        LocalWonSeries = false;
        LastRatingChange = change / 2;
    } else {
        // Cut short by the other player's leaving, it is no loss of this player's, who stayed.
        if (OpponentLeftSeries)
            std::fprintf(stderr, "RaceSession: the other player left the series at round wins %d-%d: no loss is counted\n",
                         LocalRoundWins, RemoteRoundWins);
        else
            PlayerProgress::AddVersusLoss();
        LocalWonSeries = false;
        LastRatingChange = 0;
    }
}

void RaceSession::Update(Quenby::Utilities::GameClock& clock) {
    const int32_t before = State;
    Step(clock);
    if (State != before) {
        LeaveState(before);
        EnterState(State);
    }
    // A time-out ends the match once: the state is left, or waits for nothing more from the other side. What came
    // before it is taken first. The other side (held still meanwhile, it may be) is told that this one heard nothing
    // from it for the state's time. A race's limit puts its racers out instead (StepRacing).
    if (StateTimer > StateTimeLimit && State != int32_t(S::Racing)) {
        ReceiveQueued();
        LeaveFor(TimeoutReason, {Platform::Parting::Why::HeardNothing, int32_t(std::lround(StateTimeLimit))});
    }
    StateTimer += clock.ElapsedSeconds();
    ReceiveQueued();
    dropLogTimer += clock.ElapsedSeconds();
    if (droppedSinceLog > 0 && dropLogTimer >= DropLogSeconds) {
        std::fprintf(stderr, "RaceSession: %lld messages dropped (%lld in all)\n", (long long)droppedSinceLog,
                     (long long)droppedMessages);
        droppedSinceLog = 0;
        dropLogTimer = 0;
    }
}

// What arrived, in arrival order.
void RaceSession::ReceiveQueued() {
    while (GCMatchMaker::HasReceivedData()) {
        const auto entry = GCMatchMaker::DequeueReceived();
        receivedOnLink = entry.ReceivedAt;
        if (entry.PlayerId.empty() || entry.PlayerId != GCMatchMaker::RemotePlayerId) {
            Drop();
            continue;
        }
        const auto packet = RacePacket::Decode(entry.Bytes.data(), entry.Bytes.size());
        if (!packet) {
            Drop();
            continue;
        }
        Receive(*packet);
    }
}

void RaceSession::Receive(const RacePacket& p) {
    switch (p.MessageType()) {
        case RaceMessageType::Hello: ReceiveHello(p); break;
        case RaceMessageType::LevelOverride:
            if (!AcceptLevel(p.Int1, p.Int2)) return LeaveForBadPeer();
            OpponentLevel = Point(p.Int1, p.Int2);
            break;
        case RaceMessageType::Setup: ReceiveSetup(p); break;
        case RaceMessageType::Ready: RemoteReady = true; break;
        case RaceMessageType::Ping:
            if (IsHost) {
                // A ping of this side's, each once: the link's time from its going to its echo's coming.
                const auto sent = std::find_if(pingsOut.begin(), pingsOut.end(), [&](const auto& out) { return out.first == p.Float1; });
                if (State != int32_t(S::Synchronise) || SyncDone || sent == pingsOut.end()) return Drop();
                const double roundTrip = receivedOnLink - sent->second;
                pingsOut.erase(sent);
                if (!(roundTrip >= 0)) return Drop();
                if (roundTrip > LongestPingSeconds) {
                    ++lateEchoes;
                    return;
                }
                Latency += float(roundTrip);
                ++PingCount;
            } else {
                Send(p, false);
            }
            break;
        case RaceMessageType::Latency:
            if (IsHost || !In(State, {S::AwaitReady, S::Synchronise})) return Drop();
            if (!std::isfinite(p.Float1) || p.Float1 < 0 || p.Float1 >= SlowLatency) {
                LeaveFor(SlowConnectionReason, {Platform::Parting::Why::TooSlow});
                return;
            }
            Latency = p.Float1;
            Send(RacePacket::Of(RaceMessageType::LatencyAck), true);
            StartDelay = 2 * Latency;
            StartSignalled = true;
            break;
        case RaceMessageType::LatencyAck:
            if (!IsHost || State != int32_t(S::Synchronise) || !SyncDone) return Drop();
            StartDelay = Latency;
            StartSignalled = true;
            break;
        case RaceMessageType::Sample: ReceiveSample(p); break;
        case RaceMessageType::Failed:
        case RaceMessageType::Finished: ReceiveOutcome(p); break;
        case RaceMessageType::NextRound:
            if (!In(State, {S::Racing, S::AwaitResults})) return Drop();
            RemoteNextReady = true;
            break;
        case RaceMessageType::Rematch: ReceiveRematch(p); break;
    }
}

// The other player's request, or its taking back. Taken back once both had said yes, the rematch is not agreed: the
// result stays (where this side hosts and its setup is out, the other side let it go by). Taken back after the rematch
// started here, it is too late: the other side's echo of the setup had started it there too.
void RaceSession::ReceiveRematch(const RacePacket& p) {
    if (!In(State, {S::Intermission, S::SeriesOver}) && !Rematching()) return Drop();
    if (p.Int1 == RematchTakenBack) {
        if (!RematchReceived) return Drop();
        RematchReceived = false;
        if (State == int32_t(S::Negotiating)) ChangeState(int32_t(S::SeriesOver));
        return;
    }
    RematchReceived = true;
    ++RematchRequestsHeard;
    // The other player said yes again (its first yes was taken back there): the setup it let go by.
    if (Rematching() && IsHost && SetupSent && RematchSent) Send(sentSetup, true);
}

void RaceSession::ReceiveHello(const RacePacket& p) {
    if (!In(State, {S::SendHello, S::AwaitHello})) return Drop();
    if (p.Int1 != Version) {
        const bool opponentOld = p.Int1 < Version;
        Quenby::UI::Alerts::QBAlert::ShowSimple(nullptr, VersionTitle, opponentOld ? OpponentOldMessage : LocalOldMessage,
                                                AlertButton);
        Leave();
        return;
    }
    const std::string self = Services::GameCenterSession::PlayerId().empty() ? Platform::GameService::Shared().LocalPlayerId()
                                                                               : Services::GameCenterSession::PlayerId();
    IsHost = self < GCMatchMaker::RemotePlayerId;
    LoadOpponent(GCMatchMaker::RemotePlayerId);
    const auto lookA = LookNumber(p.Float1), lookB = LookNumber(p.Float2);
    OpponentLookA = lookA.value_or(0);
    OpponentLookB = lookB.value_or(0);
    if (!lookA || !lookB)
        std::fprintf(stderr, "RaceSession: the opponent's looks %g and %g are not all in the catalogue; look 0 instead\n",
                     double(p.Float1), double(p.Float2));
    OpponentLevel = Point(0, 0);
    if (!LocalMasksBuilt) BuildLocalMasks();
    BuildCommonGrid(LocalMasks[0], LocalMasks[1], p.Int2, p.Int3);
    HelloReceived = true;
}

// The opponent's name and its standing on the three boards, as they come.
void RaceSession::LoadOpponent(const std::string& peer) {
    Services::GameCenterSession::LoadDisplayName(peer, [peer](std::optional<std::string> alias) {
        if (alias && peer == GCMatchMaker::RemotePlayerId) OpponentName = *alias;
    });
    auto& service = Platform::GameService::Shared();
    const std::pair<const char*, int32_t*> boards[3] = {{ProgressKeys::VersusRatingBoard, &OpponentRating},
                                                        {ProgressKeys::VersusWinsBoard, &OpponentWins},
                                                        {ProgressKeys::VersusLossesBoard, &OpponentLosses}};
    for (const auto& entry : boards) {
        int32_t* field = entry.second;
        *field = 0;
        service.LoadScores(entry.first, {peer}, [field](std::optional<std::vector<int64_t>> scores) {
            if (scores && scores->size() == 1)
                *field = int32_t(std::clamp<int64_t>((*scores)[0], 0, std::numeric_limits<int32_t>::max()));
        });
    }
}

void RaceSession::ReceiveSetup(const RacePacket& p) {
    if (!In(State, {S::AwaitHello, S::Negotiating, S::SeriesOver})) return Drop();
    if (IsHost) {
        if (!SetupSent || !(p == sentSetup)) return LeaveForBadPeer();
        SetupConfirmed = true;
        return;
    }
    // A rematch's setup is taken only while this player's own request stands (a cancel is this side's alone); the
    // host sends it again when the request comes again.
    if ((State == int32_t(S::SeriesOver) || Rematching()) && !(RematchSent && RematchReceived)) return Drop();
    const auto w1 = CheckedWhole(p.Float1, 1, Worlds), l1 = CheckedWhole(p.Float2, 1, LevelsPerWorld);
    const auto w2 = CheckedWhole(p.Float3, 1, Worlds), l2 = CheckedWhole(p.Float4, 1, LevelsPerWorld);
    if (!w1 || !l1 || !w2 || !l2 || !AcceptLevel(*w1, *l1) || !AcceptLevel(*w2, *l2) || !AcceptLevel(p.Int1, p.Int2) ||
        (p.Int3 != 0 && p.Int3 != 1))
        return LeaveForBadPeer();
    OwnLevel = Point(*w2, *l2);
    OpponentLevel = Point(*w1, *l1);
    DecidingLevel = Point(p.Int1, p.Int2);
    OwnLevelFirst = p.Int3 != 0;
    Send(p, true);
    SetupConfirmed = true;
}

// The other racer's race is heard from the moment its start is agreed here on: it may start before this side's does
// (this game held still meanwhile), never before the start is agreed.
bool RaceSession::HearsOtherRace() {
    return In(State, {S::WaitingStart, S::Racing}) || (State == int32_t(S::Synchronise) && StartSignalled);
}

void RaceSession::ReceiveSample(const RacePacket& p) {
    if (!HearsOtherRace()) return Drop();
    if (!Finite({p.Float1, p.Float2, p.Float3, p.Float4, p.Float5})) return Drop();
    RemoteSample s;
    s.Time = p.Float1;
    s.Position = Corbel::Framework::Vector2(p.Float2, p.Float3);
    s.Velocity = Corbel::Framework::Vector2(p.Float4, p.Float5);
    s.StateBits = p.Int1;
    if (Samples.size() >= MaxSamples) Samples.pop_front();
    Samples.push_back(s);
    if (State == int32_t(S::Racing)) lastSampleHeardAt = StateTimer;
    // A sample before the sender's race clock runs shows no race.
    if (!(s.Time > 0)) return;
    latestSampleTime = std::max(latestSampleTime, s.Time);
    farthestSampleX = std::max(farthestSampleX, s.Position.X);
    nearestSampleX = std::min(nearestSampleX, s.Position.X);
}

// The other side's one outcome of the race, judged only by what both sides hold alike, never by this side's clock: the
// time it sent, on its own race clock from its own start, and its own samples, on the course both race. A finish time
// that is not finite and positive, beyond the race's limit, or that its samples never reached or had already passed,
// counts as a race not finished; so does one whose samples never showed its racer on both halves of the course (the
// finish line's half) where the course is known. A finish that fits counts, whenever it comes: before this side's race
// started, or long after this side's racer is home or out.
void RaceSession::ReceiveOutcome(const RacePacket& p) {
    if (!HearsOtherRace() || RemoteFailed || RemoteFinished) return Drop();
    if (p.MessageType() == RaceMessageType::Failed) return CountOpponentOut();
    const float t = p.Float1;
    const bool timeFits = std::isfinite(t) && t > 0 && t <= RaceLimitSeconds && latestSampleTime >= 0 &&
                          t <= latestSampleTime + SampleGapSeconds && t >= latestSampleTime - ClockSlackSeconds;
    const float halfway = course ? 0.5f * (course->StartX + course->FinishX) : 0.0f;
    const bool courseFits = !course || (nearestSampleX < halfway && farthestSampleX >= halfway);
    if (!timeFits || !courseFits) {
        Drop();
        std::fprintf(stderr,
                     "RaceSession: round %d: the opponent's finish in %g s cannot be its race's (its samples to %g s, from x %g to %g, "
                     "the finish line's half at x %g); it counts as out\n",
                     RoundsPlayed + 1, double(t), double(latestSampleTime), double(nearestSampleX), double(farthestSampleX),
                     double(halfway));
        return CountOpponentOut();
    }
    RemoteTime = RoundToHundredths(t);
    RemoteFinished = true;
    std::fprintf(stderr, "RaceSession: round %d: the opponent finished in %.2f s\n", RoundsPlayed + 1, double(RemoteTime));
    if (OnOpponentFinished) OnOpponentFinished();
}

void RaceSession::DrawOverlay(Corbel::Framework::Graphics::SpriteBatch& batch) {
    if (!OverlayVisible || !overlayTexture) return;
    using Corbel::Framework::Color;
    const int w = Quenby::Display::Screen::Width, h = Quenby::Display::Screen::Height;
    batch.Begin();
    batch.Draw(overlayTexture, Corbel::Framework::Rectangle(0, 0, w, h), Color(0, 0, 0, 191));
    OverlayAsset.Draw(batch);
    batch.End();
}

}  // namespace ZellCore::Multiplayer
