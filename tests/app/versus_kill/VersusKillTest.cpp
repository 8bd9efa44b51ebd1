#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/VersusNames.h"
#include "engine/Storage/KeyValueStore.h"
#include "game/Multiplayer/RaceSession.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/gameservice/GameService.h"
#include "platform/match/MatchNetwork.h"
#include "services/Progress/ProgressKeys.h"
#include "tests/app/HeadlessRun.h"
#include "tests/app/ShortCourse.h"
#include "tests/app/faultgame/MatchFault.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Quenby::Storage::KeyValueStore;
namespace Keys = ZellCore::ProgressKeys;

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A headless game run in the background, its standard error going to its log; killed when dropped.
class Game {
public:
    // more: further environment entries (a fault armed in its match link).
    Game(const std::vector<std::string>& options, const fs::path& log, const std::vector<std::string>& more = {}) {
        std::vector<std::string> args{ZELL_EXECUTABLE};
        args.insert(args.end(), options.begin(), options.end());
        // A small quarantine and short allocation stacks: a game of the test build then takes less memory and time,
        // and its checks are the same.
        std::vector<std::string> env{"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=32:malloc_context_size=10"};
        env.insert(env.end(), more.begin(), more.end());
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            if (entry.rfind("SDL_AUDIODRIVER=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0 &&
                entry.rfind("ZELL_MATCH_", 0) != 0)
                env.push_back(entry);
        }
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        for (auto& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, ZELL_EXECUTABLE, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Game() {
        if (!Running()) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool Started() const { return pid_ > 0; }
    bool Running() {
        if (pid_ <= 0 || exited_) return false;
        rusage usage{};
        if (::wait4(pid_, &status_, WNOHANG, &usage) == pid_) {
            exited_ = true;
            cpuSeconds_ = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
        }
        return !exited_;
    }
    // The processor time it took, once it has ended.
    double CpuSeconds() const { return cpuSeconds_; }
    void Signal(int signal) {
        if (Running()) ::kill(pid_, signal);
    }
    // How it ended: "exit N" or "signal N"; empty while it runs.
    std::string Ending() {
        if (Running() || pid_ <= 0) return {};
        return WIFEXITED(status_) ? "exit " + std::to_string(WEXITSTATUS(status_)) : "signal " + std::to_string(WTERMSIG(status_));
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    double cpuSeconds_ = 0;
};

// Script lines: a tap at (x, y) in points, down and up two frames later.
std::string Tap(int frame, int x, int y) {
    const std::string at = " 0 " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(frame) + " touch down" + at + std::to_string(frame + 2) + " touch up" + at;
}

// Where the screens' buttons are (points on the phone's 480 x 320): the title's two-player button, the two-player
// menu's quick match, the series result's rematch and leave.
constexpr int TwoPlayer[2] = {312, 248}, QuickMatch[2] = {96, 96}, Rematch[2] = {240, 128}, LeaveResult[2] = {240, 192};
// The start-up scene is cut short, the two-player menu opened and a quick match searched for; up to the search
// both players' scripts are the same.
constexpr int SearchFrame = 420;
std::string ToTheSearch() {
    return "260 key down Enter\n262 key up Enter\n" + Tap(330, TwoPlayer[0], TwoPlayer[1]) + Tap(SearchFrame, QuickMatch[0], QuickMatch[1]);
}
// The Up key thrusts for 20 frames every 90 from the frame on (the courses' hills need it), up to the last frame.
std::string Thrusts(int from, int last) {
    std::string lines;
    for (int f = from; f + 20 <= last; f += 90) lines += std::to_string(f) + " key down Up\n" + std::to_string(f + 20) + " key up Up\n";
    return lines;
}
// Taps at a button's place every 30 frames between the frames (in a race a tap only thrusts).
std::string Taps(const int (&at)[2], int from, int last, int offset = 0) {
    std::string lines;
    for (int f = from + offset; f + 2 <= last; f += 30) lines += Tap(f, at[0], at[1]);
    return lines;
}

// Where a run ends unless it is stopped or killed first: long past a series of three rounds with slow races (a
// racer can take over 30 s up a hilly course) and the longest wait of the game's own for a player gone (a race's
// 180 s), and long in wall time beside the link's time-out (30 s) however fast the frames go.
constexpr int LastFrame = 60000;

// The link lets a silent peer go after this (NetworkLink::TimeoutMs).
constexpr int TimeoutSeconds = Platform::NetworkLink::TimeoutMs / 1000;

// The survivor is a player of some standing: coins and an opened level it must keep.
constexpr int32_t SeedCoins = 500;
const std::string KeptLevel = Keys::LevelScore(2, 9);
constexpr int32_t KeptLevelScore = 7;

// The players' files of the test under way: a folder of its own for each test and run, under the run folder's runs/,
// so that two runs at once (a shard of the suite and a developer's run) never write each other's logs and Documents,
// and the logs a failure names stay where it says. No other run removes it; the test removes it as it ends, once it
// has passed.
struct RunFolders : ::testing::EmptyTestEventListener {
    std::map<const ::testing::TestInfo*, fs::path> made;
    void OnTestEnd(const ::testing::TestInfo& test) override {
        const auto found = made.find(&test);
        if (found == made.end()) return;
        std::error_code ec;
        if (test.result()->Passed()) fs::remove_all(found->second, ec);
        made.erase(found);
    }
    static RunFolders& Shared() {
        static RunFolders* folders = [] {
            auto* listener = new RunFolders;  // the listeners' list owns it
            ::testing::UnitTest::GetInstance()->listeners().Append(listener);
            return listener;
        }();
        return *folders;
    }
};
[[maybe_unused]] const RunFolders& registered = RunFolders::Shared();

const fs::path& PlayersFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    auto& made = RunFolders::Shared().made;
    if (const auto found = made.find(test); found != made.end()) return found->second;
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(name.begin(), name.end(), '/', '-');
    char started[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(started, sizeof started, "%Y%m%d-%H%M%S", std::localtime(&now));
    const fs::path dir = fs::path(ZELL_RUN_DIR) / "runs" / (name + "-" + started + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return made[test] = dir;
}

struct Player {
    std::string name;
    fs::path documents, log, script;

    std::string keptLevel = KeptLevel;

    // keptLevel: the opened level a seasoned player has (two players share none, so only the short courses are raced).
    Player(const std::string& playerName, bool seasoned, const std::string& level = KeptLevel) : name(playerName), keptLevel(level) {
        const fs::path& dir = PlayersFolder();
        documents = dir / ("documents_" + name);
        log = dir / (name + ".log");
        script = dir / (name + ".txt");
        fs::remove(log);
        AppTest::SeedDocuments(documents, [seasoned, level] {
            KeyValueStore::Set(ZellCore::Screens::TitleScreen::VersusNoticeKey, true);
            if (!seasoned) return;
            KeyValueStore::Set(Keys::EarnedCoins, SeedCoins);
            KeyValueStore::Set(level, KeptLevelScore);
        });
    }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::istringstream in(Read(log));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The quick matches the two-player menu started: its analytics events.
    int QuickMatches() const {
        std::istringstream in(Read(documents / Platform::AnalyticsClient::FileName));
        int count = 0;
        for (std::string line; std::getline(in, line);) {
            const auto event = nlohmann::json::parse(line, nullptr, false);
            if (!event.is_discarded() && event.value("event", "") == ZellCore::VersusNames::AutoMatchEvent) ++count;
        }
        return count;
    }
    // The local player's best score on a leaderboard; 0 without one.
    int64_t Score(const char* category) const {
        const auto doc = nlohmann::json::parse(Read(documents / Platform::GameService::FileName), nullptr, false);
        if (doc.is_discarded() || !doc.contains("leaderboards") || !doc["leaderboards"].contains(category)) return 0;
        const auto& best = doc["leaderboards"][category]["best"];
        const std::string self = doc.value("player", "");
        return best.contains(self) ? best[self].get<int64_t>() : 0;
    }
};

// The survivor's lines from the first that starts with the prefix on; empty when none does.
std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return {lines.begin() + long(i), lines.end()};
    return {};
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& line : lines)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

// The moments of the survivor's series at which the other game is killed. The kill is the other game's own, armed
// in its match link at a message of the moment: a kill sent from outside when a log shows the moment lands late
// on a busy machine, after the games raced on (a second round scored where the moment had one).
enum class Series { NotBegun, EndsHere, WasOver };
struct Moment {
    const char* name;
    // The other game's fault: the message at which it is killed.
    const char* fault;
    // The survivor's log line (its start) that shows it reached the moment; none: the match maker's line that the
    // other joined.
    const char* trigger;
    Series series;
    // The survivor asks for a rematch on its result screen, and the moment is the other's question about it (the
    // trigger is the other game's log line).
    bool asksRematch = false;
};

const Moment Moments[] = {
    {"in the two-player menu, the match just found", "kill sent 0 1", nullptr, Series::NotBegun},
    // The survivor's first sample came: it races. The other's finish never comes, so round 1 counts for neither.
    {"mid-race, before this side's finish", "kill received 7 1", "RaceSession: round 1 starts", Series::EndsHere},
    {"after this side's finish, before its continue", "kill received 9 1", "RaceSession: round 1 finished in", Series::EndsHere},
    // The other killed as this side's continue reaches it: in the intermission where the other had finished and
    // continued first; where it still raced, round 1 counts for neither.
    {"after this side's continue", "kill received 10 1", "RaceSession: round 1 finished in", Series::EndsHere},
    // This side asked for a rematch on its result screen and waits; the other game shows the question.
    {"on the result screen, during the rematch question", "kill received 11 1", "alert \"Rematch\"", Series::WasOver, true},
};

// One pair of games for a moment: the survivor and the game killed at the moment.
struct Pair {
    const Moment& moment;
    Player survivor, other;
    std::unique_ptr<Game> survivorGame, otherGame;
    std::string trigger;
    bool killed = false, stopped = false, done = false;
    std::string failure;
    // When this process saw the kill and the survivor's word of it, on the monotonic clock: the games' own times for
    // them can be no later.
    std::optional<double> killSeenAt, toldSeenAt;

    Pair(const Moment& m, int index, const fs::path& bundle)
        : moment(m), survivor("Stays" + std::to_string(index), true), other("Goes" + std::to_string(index), false),
          trigger(m.trigger ? m.trigger : "match: " + other.name + " joined the match") {
        const int port = AppTest::FreeLoopbackPort(SOCK_DGRAM);
        // The survivor answers the match-ended alert as it comes (the answer is kept until then). Where it does not
        // ask for a rematch, it leaves the result screen once it shows and searches once more, which a usable
        // two-player menu counts; one that asks taps the rematch button's place instead, which its waiting ignores.
        std::string stays = ToTheSearch() + Thrusts(600, LastFrame) + "1 alert 0\n";
        if (m.asksRematch)
            stays += Taps(Rematch, 1000, LastFrame);
        else
            stays += Taps(LeaveResult, SearchFrame + 30, LastFrame) + Taps(QuickMatch, SearchFrame + 30, LastFrame, 15);
        std::ofstream(survivor.script) << stays;
        // The other game thrusts on another beat and holds the rematch question open.
        std::ofstream(other.script) << ToTheSearch() + Thrusts(645, LastFrame);
        const auto run = [&](const Player& p, std::vector<std::string> env) {
            return std::make_unique<Game>(
                std::vector<std::string>{"--headless", "--frames", std::to_string(LastFrame), "--documents", p.documents.string(),
                                         "--input", p.script.string(), "--player", p.name, "--match-address",
                                         "127.0.0.1:" + std::to_string(port), "--content", bundle.string()},
                p.log, env);
        };
        survivorGame = run(survivor, {});
        otherGame = run(other, {std::string("ZELL_MATCH_FAULT=") + m.fault});
    }

    bool Settled() const {
        if (!moment.asksRematch) return survivor.QuickMatches() >= 2;
        return !Starting(survivor.LogLines(), "alert \"" + other.name + " disconnected\"").empty();
    }

    // One look at the logs: the kill at the moment, the survivor stopped once settled.
    void Step() {
        if (done) return;
        if (!killed) {
            if (!otherGame->Running() && !Starting(other.LogLines(), "match: fault: killed").empty()) {
                killed = true;
                killSeenAt = FaultGame::MatchFault::MonotonicSeconds();
                return;
            }
            if (!survivorGame->Running() || !otherGame->Running()) {
                failure = "a game ended before the moment came (survivor " + survivorGame->Ending() + ", other " +
                          otherGame->Ending() + ")";
                done = true;
            }
            return;
        }
        if (!toldSeenAt && !Starting(survivor.LogLines(), "match: " + other.name + " left the match: ").empty())
            toldSeenAt = FaultGame::MatchFault::MonotonicSeconds();
        if (!stopped && Settled()) {
            survivorGame->Signal(SIGTERM);
            stopped = true;
        }
        if (!survivorGame->Running()) {
            if (!stopped) failure = "the survivor ran to its last frame without settling (" + survivorGame->Ending() + ")";
            done = true;
        }
    }
};

// The monotonic clock's time (seconds) that the first line starting with the prefix gives as "(clock S s)"; or the game's
// own, as "game clock S s", with that clock's word.
std::optional<double> ClockOf(const std::vector<std::string>& lines, const std::string& prefix, const std::string& clock = "(clock ") {
    const auto found = Starting(lines, prefix);
    if (found.empty()) return std::nullopt;
    const size_t at = found[0].find(clock);
    if (at == std::string::npos) return std::nullopt;
    return std::strtod(found[0].c_str() + at + clock.size(), nullptr);
}

// Opens the player's saves and checks the seeded level is kept.
void ExpectTheLevelKept(const Player& p) {
    KeyValueStore::DocumentsPath = p.documents.string();
    KeyValueStore::Initialize();
    EXPECT_EQ(KeyValueStore::GetOr(p.keptLevel, int32_t(0)), KeptLevelScore) << p.documents;
}

// A match left before its series began: the seeded coins and progress kept, a first race maybe set going but
// none scored.
void ExpectNothingWasScored(const Player& p, const std::vector<std::string>& lines) {
    ExpectTheLevelKept(p);
    EXPECT_EQ(KeyValueStore::GetOr(Keys::EarnedCoins, int32_t(0)), SeedCoins);
    EXPECT_TRUE(Starting(lines, "RaceSession: series over: ").empty()) << p.log;
    EXPECT_TRUE(Starting(lines, "RaceSession: round 1 scored").empty()) << p.log;
    EXPECT_EQ(p.Score(Keys::VersusWinsBoard) + p.Score(Keys::VersusLossesBoard) + p.Score(Keys::VersusRatingBoard), 0);
}

// What a game's log tells of its first series: each round's own finish, the other player's finish as it came
// here, the round's scoring; and every series' end of the run.
struct RoundLog {
    double own = -1, heard = -1;  // -1: none
    bool scored = false;
    double scoredOwn = 0, scoredOpponent = 0;
};
struct SeriesEnd {
    int own = 0, theirs = 0, change = 0, coins = 0;
};
struct SeriesLog {
    std::map<int, RoundLog> rounds;
    std::vector<SeriesEnd> ends;
    bool refused = false;  // a finish of the other's was refused
};

SeriesLog ReadSeries(const Player& p) {
    SeriesLog log;
    const std::regex finished(R"(RaceSession: round (\d+) finished in ([0-9.]+) s)"),
        heard(R"(RaceSession: round (\d+): the opponent finished in ([0-9.]+) s)"),
        scored(R"(RaceSession: round (\d+) scored: own time ([0-9.]+), opponent time ([0-9.]+), .*)"),
        over(R"(RaceSession: series over: round wins (\d+)-(\d+), rating change (-?\d+), coins (-?\d+))");
    for (const auto& line : p.LogLines()) {
        std::smatch m;
        if (std::regex_match(line, m, over)) {
            log.ends.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])});
        } else if (!log.ends.empty()) {
            continue;  // a rematch's rounds
        } else if (std::regex_match(line, m, finished)) {
            log.rounds[std::stoi(m[1])].own = std::stod(m[2]);
        } else if (std::regex_match(line, m, heard)) {
            log.rounds[std::stoi(m[1])].heard = std::stod(m[2]);
        } else if (std::regex_match(line, m, scored)) {
            auto& r = log.rounds[std::stoi(m[1])];
            r.scored = true;
            r.scoredOwn = std::stod(m[2]);
            r.scoredOpponent = std::stod(m[3]);
        } else if (line.find("does not fit its race") != std::string::npos) {
            log.refused = true;
        }
    }
    return log;
}

// One game's scoring against the other game's own log of its finishes: each round takes this game's own time and
// the other's time as the other logged it when it came here, and out (0) when none came.
void ExpectScoredByTheOthersFinishes(const Player& self, const SeriesLog& mine, const SeriesLog& theirs) {
    SCOPED_TRACE(self.log.string());
    EXPECT_FALSE(mine.refused);
    for (const auto& [n, r] : mine.rounds) {
        if (!r.scored) continue;
        SCOPED_TRACE("round " + std::to_string(n));
        EXPECT_EQ(r.scoredOwn, std::max(r.own, 0.0));
        const auto other = theirs.rounds.find(n);
        const double otherOwn = other == theirs.rounds.end() ? -1 : other->second.own;
        if (r.heard >= 0) { EXPECT_EQ(r.heard, otherOwn) << "the other game logged no such finish"; }
        EXPECT_EQ(r.scoredOpponent, std::max(r.heard, 0.0));
    }
}

// Each game heard every finish the other logged in the rounds either scored, and both scored the same rounds.
bool BothHeardEachOther(const SeriesLog& a, const SeriesLog& b) {
    for (const auto* side : {&a, &b}) {
        const SeriesLog& other = side == &a ? b : a;
        for (const auto& [n, r] : side->rounds) {
            if (!r.scored) continue;
            const auto o = other.rounds.find(n);
            if (o == other.rounds.end() || !o->second.scored) return false;
            if ((r.heard >= 0) != (o->second.own >= 0)) return false;
        }
    }
    return true;
}

// What the series' ends credit: coins, rating, won and lost series.
struct Credit {
    int coins = 0, rating = 0, wins = 0, losses = 0;
};
Credit CreditOf(const SeriesLog& log) {
    Credit c;
    for (const auto& end : log.ends) {
        c.coins += end.coins;
        c.rating += end.change;
        if (end.own > end.theirs) ++c.wins;
        else if (!(end.own == end.theirs && end.own >= 1)) ++c.losses;
    }
    return c;
}
// The leaderboards show what the series' ends reported (the game service takes a report a moment later).
bool Reported(const Player& p, const SeriesLog& log) {
    const Credit c = CreditOf(log);
    return p.Score(Keys::VersusRatingBoard) == c.rating && p.Score(Keys::VersusWinsBoard) == c.wins &&
           p.Score(Keys::VersusLossesBoard) == c.losses;
}

// Coins credited once per series' end, the rating changed once, wins and losses counted once, the seeded
// Documents kept.
void ExpectCreditedOnce(const Player& p, const SeriesLog& log) {
    SCOPED_TRACE(p.log.string());
    ExpectTheLevelKept(p);
    const Credit c = CreditOf(log);
    EXPECT_EQ(KeyValueStore::GetOr(Keys::EarnedCoins, int32_t(0)), SeedCoins + c.coins);
    EXPECT_EQ(p.Score(Keys::VersusRatingBoard), c.rating);
    EXPECT_EQ(p.Score(Keys::VersusWinsBoard), c.wins);
    EXPECT_EQ(p.Score(Keys::VersusLossesBoard), c.losses);
}

// What the survivor shows and keeps after the other game is gone.
void ExpectTheSurvivorCarriedOn(const Pair& pair) {
    const Player& p = pair.survivor;
    const auto lines = p.LogLines();
    const auto after = From(lines, pair.trigger);
    ASSERT_EQ(after.empty(), pair.moment.asksRematch) << p.log;  // that moment is the other game's line
    // The other game is gone: the match maker says it left (the link timed out), or the state waiting for it ran
    // out of its limit first, as the session says with the state's time. Then one alert says why.
    const std::string left = "match: " + pair.other.name + " left the match: ", timedOut = "RaceSession: the match ends in state ";
    const auto leftLines = Starting(lines, left), timeouts = Starting(lines, timedOut);
    if (pair.moment.series == Series::NotBegun && leftLines.empty() && timeouts.empty()) {
        // Killed as the match was found, the other may let the two-player menu's wait for the race to begin (14 s)
        // run out first: the menu's alert says so, and no other comes.
        namespace V = ZellCore::VersusNames;
        const auto alerts = Starting(lines, "alert \"");
        ASSERT_EQ(alerts.size(), 1u) << p.log;
        EXPECT_EQ(alerts[0], std::string("alert \"") + V::ConnectTimeoutTitle + "\": " + V::ConnectTimeoutMessage + " [" +
                                 V::Button + "]");
        ExpectNothingWasScored(p, lines);
        return;
    }
    ASSERT_EQ(leftLines.size() + timeouts.size(), 1u) << p.log;
    if (!leftLines.empty()) {
        EXPECT_EQ(leftLines[0].substr(left.size()), "the connection timed out");
    } else {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(timeouts[0], m, std::regex(R"(.*in state (\d+) after ([0-9.]+) s: The connection timed out\.)")))
            << timeouts[0];
        // Any state but the race (180 s) and the awaited results (20 s) has 15 s; the intermission's 60 s never
        // runs out, since the intermission itself lasts 5 s.
        const int state = std::stoi(m[1]);
        const double limit = state == 8 ? 180 : state == 9 ? 20 : 15;
        EXPECT_LE(std::stod(m[2]), limit + 0.1) << timeouts[0];
    }
    // The session's own time-out before a round was scored leaves the match (the other's link may outlast it,
    // when the frames go fast), and so does the other gone in round 1 before its end came here: the round under way
    // counts for neither player (this side's own end can no longer reach the other). The match is over, and nothing
    // is scored. A round whose both ends were known here is scored.
    const bool leftUnscored = Starting(lines, "RaceSession: round 1 scored").empty();
    if (pair.moment.series == Series::EndsHere) {
        EXPECT_EQ(!leftUnscored, !Starting(lines, "RaceSession: round 1: the opponent finished in").empty()) << p.log;
    }
    const auto gone = From(lines, leftLines.empty() ? timeouts[0] : leftLines[0]);
    // Killed as it joined, the other may be gone before its name came: the alert names the default opponent.
    std::string name = pair.other.name;
    if (pair.moment.series == Series::NotBegun && Starting(gone, "alert \"" + name).empty())
        name = ZellCore::Multiplayer::RaceSession::DefaultOpponentName;
    const auto alerts = Starting(gone, "alert \"" + name + " disconnected\"");
    ASSERT_EQ(alerts.size(), 1u) << p.log;
    const bool over = pair.moment.series != Series::EndsHere || leftUnscored;
    EXPECT_EQ(alerts[0], "alert \"" + name + " disconnected\": The connection timed out. " +
                             (over ? "The match is over." : "The series ends here.") + " [OK]");
    EXPECT_EQ(Starting(lines, "alert \"").size(), 1u) << p.log;  // no other alert came up

    // Coins and progress: the seeded ones kept, a series' coins credited once where one ended.
    if (pair.moment.series == Series::NotBegun || leftUnscored) {
        ExpectNothingWasScored(p, lines);
        return;
    }
    ExpectTheLevelKept(p);
    const int32_t coins = KeyValueStore::GetOr(Keys::EarnedCoins, int32_t(0));
    const auto seriesOver = Starting(lines, "RaceSession: series over: ");
    const auto wins = p.Score(Keys::VersusWinsBoard), losses = p.Score(Keys::VersusLossesBoard),
               rating = p.Score(Keys::VersusRatingBoard);
    ASSERT_EQ(seriesOver.size(), 1u) << p.log;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(seriesOver[0], m, std::regex(R"(.*round wins (\d+)-(\d+), rating change (-?\d+), coins (\d+))")))
        << seriesOver[0];
    const int own = std::stoi(m[1]), theirs = std::stoi(m[2]), change = std::stoi(m[3]), credited = std::stoi(m[4]);
    EXPECT_EQ(coins, SeedCoins + credited);
    // Each time the survivor scored is its own, and the other's as the other game logged it, where it came.
    ExpectScoredByTheOthersFinishes(p, ReadSeries(p), ReadSeries(pair.other));
    // The series that ends here with round 1 scored it by the two times (the other's came before it went): the faster
    // won it.
    if (pair.moment.series == Series::EndsHere) {
        const auto scored = Starting(lines, "RaceSession: round 1 scored: ");
        ASSERT_EQ(scored.size(), 1u) << p.log;
        std::smatch t;
        ASSERT_TRUE(std::regex_match(scored[0], t, std::regex(R"(.*own time ([0-9.]+), opponent time ([0-9.]+),.*)"))) << scored[0];
        const double ownTime = std::stod(t[1]), theirTime = std::stod(t[2]);
        if (ownTime > 0 && theirTime > 0 && ownTime != theirTime) {
            const bool ours = ownTime < theirTime;
            EXPECT_EQ(own, ours ? 1 : 0) << scored[0];
            EXPECT_EQ(theirs, ours ? 0 : 1) << scored[0];
        }
    }
    if (own > theirs) {
        EXPECT_GT(credited, 0);
        EXPECT_EQ(wins, 1);
        EXPECT_EQ(losses, 0);
        EXPECT_EQ(rating, change);
        EXPECT_EQ(change, 6);
    } else if (own == theirs && own >= 1) {
        EXPECT_EQ(wins + losses, 0);
        EXPECT_EQ(rating, change);
        EXPECT_EQ(change, 3);
    } else {
        EXPECT_EQ(wins, 0);
        EXPECT_EQ(losses, 1);
        EXPECT_EQ(rating, 0);
    }
}

// Runs one round of the pairs' steps (true: all done) until done or the deadline, woken by the players' logs
// (and the given folders) changing, at least every wakeMs; returns the wall seconds it took.
template <typename StepAll>
double WatchUntilDone(const std::vector<fs::path>& folders, std::chrono::minutes limit, int wakeMs, StepAll stepAll) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(watch, PlayersFolder().c_str(), IN_MODIFY);
    for (const auto& folder : folders) ::inotify_add_watch(watch, folder.c_str(), IN_MODIFY | IN_CREATE);
    const auto start = std::chrono::steady_clock::now();
    while (!stepAll() && std::chrono::steady_clock::now() < start + limit) {
        pollfd fd{watch, POLLIN, 0};
        if (::poll(&fd, 1, wakeMs) > 0) {
            char events[4096];
            while (::read(watch, events, sizeof events) > 0) {
            }
        }
    }
    ::close(watch);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Whatever the moment the other game is killed, this one ends up on a screen the player can use (its result
// screen's leave and the two-player menu's quick match answer), an alert says why, its log says the other
// left (or, the other killed as the match was found, the menu's wait ran out), and it keeps its coins and
// progress, a series that ends here or ended paying its coins once. Each moment has its own pair of games, all
// pairs running at once; the other game is killed at a message of the moment, and the survivor is stopped once its
// menu searched again.
TEST(VersusKillTest, TheOtherGameKilledAtEachMomentLeavesThisOneOnAUsableScreenSayingWhyWithItsCoins) {
    // The short courses over the game's bundle, in the test's folder.
    const fs::path bundle = PlayersFolder() / "bundle";
    AppTest::MakeShortCourseBundle(bundle);

    std::vector<std::unique_ptr<Pair>> pairs;
    for (size_t i = 0; i < std::size(Moments); ++i) pairs.push_back(std::make_unique<Pair>(Moments[i], int(i), bundle));
    for (const auto& pair : pairs) ASSERT_TRUE(pair->survivorGame->Started() && pair->otherGame->Started());

    // Woken by the logs and the survivors' Documents changing; bounded in wall time.
    std::vector<fs::path> folders;
    for (const auto& pair : pairs) folders.push_back(pair->survivor.documents);
    const double took = WatchUntilDone(folders, std::chrono::minutes(12), 200, [&] {
        bool all = true;
        for (const auto& pair : pairs) {
            pair->Step();
            all = all && pair->done;
        }
        return all;
    });
    std::printf("the pairs took %.0f s\n", took);

    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair->moment.name);
        EXPECT_TRUE(pair->done) << "still running at the deadline; survivor's log: " << pair->survivor.log;
        EXPECT_EQ(pair->failure, "") << "survivor's log: " << pair->survivor.log << ", the other's: " << pair->other.log;
        if (!pair->failure.empty() || !pair->done) continue;
        EXPECT_EQ(pair->survivorGame->Ending(), "exit 0");
        ExpectTheSurvivorCarriedOn(*pair);
        // The link's time-out ran out on the survivor, which was told then, within a second (and not before: a stall
        // shorter than it would have ended the match). Both times are the games' own, on the machine's monotonic clock:
        // the kill as it fired, the survivor's link as it told its game (not when this process saw either, which a
        // loaded machine delays). The logs write that clock to its nanosecond, unrounded, so a time written is never
        // later than this process's reading of the clock once it saw the line.
        const auto killedAt = ClockOf(pair->other.LogLines(), "match: fault: killed");
        const auto toldAt = ClockOf(pair->survivor.LogLines(), "match: link: the peer is gone");
        ASSERT_TRUE(killedAt) << pair->other.log;
        if (!Starting(pair->survivor.LogLines(), "match: " + pair->other.name + " left the match: ").empty()) {
            ASSERT_TRUE(toldAt) << pair->survivor.log;
            EXPECT_LE(*killedAt, *pair->killSeenAt) << "the kill's logged time " << 1000 * (*killedAt - *pair->killSeenAt)
                                                     << " ms after this process saw it";
            ASSERT_TRUE(pair->toldSeenAt);
            EXPECT_LE(*toldAt, *pair->toldSeenAt) << "the survivor's logged time " << 1000 * (*toldAt - *pair->toldSeenAt)
                                                   << " ms after this process saw the line";
            const double told = *toldAt - *killedAt;
            std::printf("%s: the survivor was told %.2f s after the kill (its log line seen %.3f ms later)\n", pair->moment.name,
                        told, 1000 * (*pair->toldSeenAt - *toldAt));
            EXPECT_GE(told, TimeoutSeconds - 1.0);
            EXPECT_LE(told, TimeoutSeconds + 1.0);
        }
    }
}

// ---- the fault matrix: every message of the series, at both its ends, under each fault

using MessageType = ZellCore::Multiplayer::RaceMessageType;

// The two games of a fault pair. The asker is the host (its player id sorts first). Both thrust all through their
// races, so each race is the same on both, to the hundredth: the first two rounds are won by both, and both fall out
// of the third, the deciding level, whose course ends in a pit; a clean series is always three rounds (1-1, 2-2, the
// deciding level with no winner), a tie. On the result screen the asker asks for a rematch and the
// holder says yes; a pair whose match goes on ends once both set the rematch's series up (before any message of that
// series but its setup).
enum class Side { Asker, Holder };
const char* SideName(Side s) { return s == Side::Asker ? "asker" : "holder"; }
constexpr int SeriesRounds = 3;

// Each kind of message one game sends in that series, with the moment of the series it marks. count: how many a
// clean pair sends (its links log them by type at their end, and the clean case checks them); for the kinds sent
// every frame of a state (samples while racing, the host's pings and the guest's echoes while synchronising) the
// fewest it can send, since the round trips vary: the host pings until 61 echoes came, each round; the three races
// last some 1050 frames. Their last one of the series is known only by what follows it: the same game's last
// message endsBefore goes out at once after it (the last race's last sample a frame before its racer is out of it,
// the last ping in the frame the latency is; the guest's last echo goes out as that last ping comes in, just
// before the latency behind it, which it acknowledges), so a fault as that message is about to go out is one just
// after the last one went. At the other game the message behind it comes in with it: the receiver's fault there is
// that message's own.
constexpr int MinPings = 61 * SeriesRounds, MinSamples = 1000;
struct Flow {
    MessageType type;
    Side from;
    int count;
    const char* moment;
    std::optional<MessageType> endsBefore = std::nullopt;
};
const Flow Flows[] = {
    {MessageType::Hello, Side::Asker, 1, "the match found"},
    {MessageType::Hello, Side::Holder, 1, "the match found"},
    {MessageType::Setup, Side::Asker, 2, "the levels set, the countdown (2: the rematch's)"},
    {MessageType::Setup, Side::Holder, 2, "the levels taken, the countdown (2: the rematch's)"},
    {MessageType::Ready, Side::Asker, SeriesRounds, "the race loaded (2, 3: the level changed)"},
    {MessageType::Ready, Side::Holder, SeriesRounds, "the race loaded (2, 3: the level changed)"},
    {MessageType::Ping, Side::Asker, MinPings, "synchronising", MessageType::Latency},
    {MessageType::Ping, Side::Holder, MinPings, "synchronising", MessageType::LatencyAck},
    {MessageType::Latency, Side::Asker, SeriesRounds, "the start's delay told"},
    {MessageType::LatencyAck, Side::Holder, SeriesRounds, "the start's delay taken"},
    {MessageType::Sample, Side::Asker, MinSamples, "racing", MessageType::Failed},
    {MessageType::Sample, Side::Holder, MinSamples, "racing", MessageType::Failed},
    {MessageType::Finished, Side::Asker, SeriesRounds - 1, "a side's finish"},
    {MessageType::Finished, Side::Holder, SeriesRounds - 1, "a side's finish"},
    {MessageType::Failed, Side::Asker, 1, "a side out of its race"},
    {MessageType::Failed, Side::Holder, 1, "a side out of its race"},
    {MessageType::NextRound, Side::Asker, SeriesRounds, "the round's result, the intermission"},
    {MessageType::NextRound, Side::Holder, SeriesRounds, "the round's result, the intermission"},
    {MessageType::Rematch, Side::Asker, 1, "the rematch question"},
    {MessageType::Rematch, Side::Holder, 1, "the rematch's answer"},
};
// Not in the series: LevelOverride, which the game never sends.

// What is done to the faulty game: killed, or held still 3 s or 15 s (shorter than the link's time-out: the match goes
// on) or 45 s (longer: each game lets the other go). The time-out is the link's (NetworkLink::TimeoutMs).
constexpr int ShortStop = 3, LongStops[] = {15, 45};
// Stalls of one game in the middle of the first race, each shorter than the time-out: the match goes on, and the
// round is scored by the times.
constexpr int MidRaceStalls[] = {5, 10, 15, 25};
constexpr const char* MidRace = "sent 7 150";

struct FaultCase {
    std::string name;
    std::string faults[2];  // ZELL_MATCH_FAULT of the asker and of the holder; empty: none
    int armed[2] = {0, 0};  // the faults in each
    bool kills = false;
    int stop = 0;  // seconds of each stop; 0: none
    std::string loss;  // ZELL_MATCH_LOSS of both; empty: none
    std::string delay;  // ZELL_MATCH_DELAY of both; empty: none
    std::string frameSeconds;  // ZELL_FRAME_SECONDS of both; empty: none
    bool unstepped = false;  // both games' frames run at their own pace, as in windows (ZELL_MATCH_LOCKSTEP=off)
    std::string timeoutMs;  // ZELL_MATCH_TIMEOUT_MS of both; empty: none
    int lastFrame = LastFrame;  // where both games' runs end
};

// Where a fault is placed: at which game, and at which message.
struct Placement {
    Side faulty;
    std::string where;  // "WAY TYPE N"
    std::string name;
    bool middle;
    size_t flow;  // its index in Flows
};

// How many of a kind one game sends in the series.
int LastOf(MessageType type, Side from) {
    for (const Flow& f : Flows)
        if (f.type == type && f.from == from) return f.count;
    return 0;
}

// Every flow at its first, a middle (where it has more than two) and its last message, at the game that sends it
// (just after it went out) and at the one that takes it (as it came in).
std::vector<Placement> Placements() {
    std::vector<Placement> out;
    std::set<std::string> placed;
    for (size_t flow = 0; flow < std::size(Flows); ++flow) {
        const Flow& f = Flows[flow];
        const std::set<int> ordinals{1, (f.count + 1) / 2, f.count};
        for (const int n : ordinals) {
            const bool anchored = f.endsBefore && n == f.count;
            for (const bool atSender : {true, false}) {
                if (anchored && !atSender) continue;
                const Side faulty = atSender ? f.from : f.from == Side::Asker ? Side::Holder : Side::Asker;
                const std::string where =
                    anchored ? "sending " + std::to_string(int(*f.endsBefore)) + " " + std::to_string(LastOf(*f.endsBefore, f.from))
                             : std::string(atSender ? "sent " : "received ") + std::to_string(int(f.type)) + " " + std::to_string(n);
                if (!placed.insert(std::string(SideName(faulty)) + " " + where).second) continue;
                const bool middle = n != 1 && n != f.count;
                const std::string which = n == 1 ? "the first" : middle ? "a middle" : "the last";
                out.push_back({faulty, where,
                               std::string(f.moment) + ": " + which + " " + std::to_string(int(f.type)) + " of the " + SideName(f.from) +
                                   " at the " + SideName(faulty),
                               middle, flow});
            }
        }
    }
    return out;
}

// The first and last placements of a flow.
size_t CountOf(const std::vector<Placement>& placements, size_t flow) {
    return size_t(std::count_if(placements.begin(), placements.end(), [flow](const Placement& p) { return p.flow == flow && !p.middle; }));
}

// Short stops a pair takes one after the other: each leaves the match going, and each must fire in the series.
constexpr size_t StopsAPair = 12;

// The cores this process may run on.
size_t UsableCores() {
    cpu_set_t cores;
    return ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? size_t(CPU_COUNT(&cores)) : 1;
}

// The cases the run takes. All: every placement killed and stopped long (261 pairs, some 8 CPU-s and 40 s each:
// about seven minutes on twelve cores); full: the first and last placements only (189 pairs); sample: one
// placement of each flow. ZELL_FAULT_MATRIX names one; unset, a machine of eight cores or more runs them all and a
// smaller one the sample (all of them take about 25 minutes on two cores).
enum class Tier { Sample, Full, All };
constexpr size_t CoresForAll = 8;
Tier MatrixTier() {
    const char* tier = std::getenv("ZELL_FAULT_MATRIX");
    const std::string wanted = tier ? tier : "";
    if (wanted == "all") return Tier::All;
    if (wanted == "full") return Tier::Full;
    if (wanted == "sample") return Tier::Sample;
    return UsableCores() >= CoresForAll ? Tier::All : Tier::Sample;
}
const char* TierName(Tier t) { return t == Tier::All ? "all" : t == Tier::Full ? "full" : "sample"; }

// The cases: a clean pair; a pair whose games lose most of what they send from the first race on; a series whose
// every datagram is held 100 to 150 ms; a series at 5 frames a second; a game stopped mid-race 5, 10, 15 and 25 s;
// every placement stopped 3 s, StopsAPair of them in a pair; and kills and long stops, one pair each. The sample takes
// one placement of each flow for those, in turn its first or last message at its sender or its receiver, killed,
// stopped 15 s or stopped 45 s in turn, so that every moment meets a kill or a long stop.
std::vector<FaultCase> Matrix() {
    const Tier tier = MatrixTier();
    const bool all = tier == Tier::All, full = all || tier == Tier::Full;
    std::vector<FaultCase> cases(2);
    cases[0].name = "clean";
    cases[1].name = "packet loss 60 % from round 1 on";
    cases[1].loss = "0.6 7 1";
    FaultCase jitter;
    jitter.name = "every datagram held 100 to 150 ms from the first";
    jitter.delay = "100 150";
    cases.push_back(jitter);
    FaultCase slow;
    slow.name = "both games at 5 frames a second";
    slow.frameSeconds = "0.2";
    cases.push_back(slow);
    for (const int seconds : MidRaceStalls) {
        FaultCase c;
        c.name = "mid-race: the holder stopped " + std::to_string(seconds) + " s";
        c.faults[1] = "stop " + std::to_string(seconds) + " " + MidRace;
        c.armed[1] = 1;
        c.stop = seconds;
        cases.push_back(c);
    }
    const auto placements = Placements();
    const auto add = [&cases](const Placement& p, int seconds) {
        const int side = p.faulty == Side::Asker ? 0 : 1;
        FaultCase c;
        if (seconds == 0) {
            c.name = p.name + ", killed";
            c.faults[side] = "kill " + p.where;
            c.kills = true;
        } else {
            c.name = p.name + ", stopped " + std::to_string(seconds) + " s";
            c.faults[side] = "stop " + std::to_string(seconds) + " " + p.where;
            c.stop = seconds;
        }
        c.armed[side] = 1;
        cases.push_back(c);
    };
    const int actions[] = {0, LongStops[0], LongStops[1]};
    std::vector<size_t> seen(std::size(Flows), 0);
    for (const Placement& p : placements) {
        if (p.middle && !all) continue;
        if (full) {
            for (const int seconds : actions) add(p, seconds);
            continue;
        }
        // One placement a flow, the flow's turn among its placements moving on with the flow.
        const size_t turn = seen[p.flow]++;
        if (turn == p.flow % 4 || (turn == 0 && p.flow % 4 >= CountOf(placements, p.flow))) add(p, actions[p.flow % 3]);
    }
    for (size_t from = 0; from < placements.size(); from += StopsAPair) {
        FaultCase group;
        group.stop = ShortStop;
        group.name = "stopped 3 s at each of";
        for (size_t i = from; i < std::min(placements.size(), from + StopsAPair); ++i) {
            const int side = placements[i].faulty == Side::Asker ? 0 : 1;
            std::string& faults = group.faults[side];
            faults += (faults.empty() ? "" : "; ") + ("stop " + std::to_string(ShortStop) + " " + placements[i].where);
            ++group.armed[side];
            group.name += (i == from ? " " : "; ") + placements[i].name;
        }
        cases.push_back(group);
    }
    return cases;
}

// The shards (ctest tests) the matrix is split into, each running its share of the pairs side by side.
constexpr int MatrixShards = 4;

// A pair holds some of the machine's pair slots while it runs (most pairs one): lock files that every shard of the test shares, so
// that the pairs at once stay within the machine's cores and memory (a game of the test build takes about a third
// of a gigabyte) whatever else ctest runs beside them.
class PairSlot {
public:
    // Three pairs a core: a pair of the fault matrix waits most of its time (on a stopped game, on the link's
    // time-out, a game held still once done).
    static constexpr size_t PairsACore = 3;
    static size_t OnThisMachine() {
        const size_t count = UsableCores();
        std::ifstream in("/proc/meminfo");
        int64_t totalKb = 0;
        for (std::string key; in >> key && key != "MemTotal:";) in.ignore(1 << 10, '\n');
        in >> totalKb;
        // A game takes about a third of a gigabyte.
        const size_t byCores = count * PairsACore, byMemory = size_t(std::max<int64_t>(totalKb / 1'000'000, 1));
        return std::clamp<size_t>(std::min(byCores, byMemory), 1, 32);
    }
    // Whether the pair holds count slots. One that runs flat out from its start takes a core's worth: it keeps those it
    // has taken while it waits for the rest, which pairs of one slot would otherwise take as each comes free (so at
    // most one such pair of a run waits at a time).
    bool Take(size_t count = 1) {
        count = std::min(count, OnThisMachine());
        for (size_t k = 0; k < OnThisMachine() && fds_.size() < count; ++k) {
            const fs::path file = fs::path(ZELL_RUN_DIR) / ("pair-slot-" + std::to_string(k));
            const int fd = ::open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) fds_.push_back(fd);
            else if (fd >= 0) ::close(fd);
        }
        return fds_.size() >= count;
    }
    void Release() {
        for (const int fd : fds_) ::close(fd);
        fds_.clear();
    }
    ~PairSlot() { Release(); }

private:
    std::vector<int> fds_;
};
// A shard starts a pair at most this often: a game takes its memory and much of a core in its first seconds.
constexpr auto StartSpacing = std::chrono::seconds(2);

// When the shard last started a pair, on the machine's clock.
class SpacedStarts {
public:
    bool Due() const { return !last_ || std::chrono::steady_clock::now() - *last_ >= StartSpacing; }
    std::chrono::steady_clock::time_point Mark() { return *(last_ = std::chrono::steady_clock::now()); }

private:
    std::optional<std::chrono::steady_clock::time_point> last_;
};

struct FaultPair {
    const FaultCase& c;
    Player asker, holder;
    std::unique_ptr<Game> askerGame, holderGame;
    bool done = false, terminating = false;
    // A game's match ended (an alert said so) and it settled; and held still since.
    bool matchEnded[2] = {false, false}, heldStill[2] = {false, false};
    PairSlot slot;
    std::string failure;
    std::optional<std::chrono::steady_clock::time_point> alerted[2], settledAt, terminatedAt;

    int index;
    FaultPair(const FaultCase& fc, int i)
        : c(fc), asker("Asks" + std::to_string(i), true), holder("Holds" + std::to_string(i), true, Keys::LevelScore(3, 7)), index(i) {
        // The player ids (made afresh by a game on new Documents) sort the asker first: it is the host.
        for (const Player* p : {&asker, &holder}) {
            const nlohmann::json service = {
                {"player", "G:" + std::string(p == &asker ? "1" : "2") + "-" + p->name}, {"leaderboards", nlohmann::json::object()},
                {"achievements", nlohmann::json::object()}};
            std::ofstream(p->documents / Platform::GameService::FileName) << service.dump() << "\n";
        }
    }

    void Start(const fs::path& bundle) {
        const int port = AppTest::FreeLoopbackPort(SOCK_DGRAM);
        // Alerts are answered as they come: the match-ended one with its one button (an answer kept from before it
        // came up), the holder's rematch question with yes (its first answer, kept until then; a one-button alert
        // refuses it and takes a later one).
        std::string answers;
        for (int f = 2; f < LastFrame; f += 30) answers += std::to_string(f) + " alert 0\n";
        // Up is held from before the first race on.
        std::ofstream(asker.script) << ToTheSearch() + "600 key down Up\n" + Taps(Rematch, 1000, LastFrame) + "1 alert 0\n" + answers;
        std::ofstream(holder.script) << ToTheSearch() + "600 key down Up\n1 alert 1\n" + answers;
        const auto run = [&](const Player& p, int side) {
            std::vector<std::string> env;
            if (!c.faults[side].empty()) env.push_back("ZELL_MATCH_FAULT=" + c.faults[side]);
            if (!c.loss.empty()) env.push_back("ZELL_MATCH_LOSS=" + c.loss);
            if (!c.delay.empty()) env.push_back("ZELL_MATCH_DELAY=" + c.delay);
            if (!c.frameSeconds.empty()) env.push_back("ZELL_FRAME_SECONDS=" + c.frameSeconds);
            if (c.unstepped) env.push_back("ZELL_MATCH_LOCKSTEP=off");
            if (!c.timeoutMs.empty()) env.push_back("ZELL_MATCH_TIMEOUT_MS=" + c.timeoutMs);
            env.push_back("ZELL_MATCH_SEED=" + std::to_string(2 * index + side + 1));
            return std::make_unique<Game>(
                std::vector<std::string>{"--headless", "--frames", std::to_string(c.lastFrame), "--documents", p.documents.string(),
                                         "--input", p.script.string(), "--player", p.name, "--match-address",
                                         "127.0.0.1:" + std::to_string(port), "--content", bundle.string()},
                p.log, env);
        };
        askerGame = run(asker, 0);
        holderGame = run(holder, 1);
    }
    // Each game's faults that fired; none missing: empty.
    std::string Unfired() const {
        std::string missing;
        for (int side = 0; side < 2; ++side) {
            const auto lines = (side == 0 ? asker : holder).LogLines();
            const size_t fired = Starting(lines, "match: fault: killed").size() + Starting(lines, "match: fault: stopped").size() +
                                 Starting(lines, "match: fault: lost").size();
            if (fired < size_t(c.armed[side]))
                missing += std::string(side == 0 ? "the asker's " : "the holder's ") + std::to_string(c.armed[side] - int(fired)) +
                           " of " + c.faults[side] + "; ";
        }
        return missing;
    }
    // Nothing that ends the match: no fault, or stalls shorter than the link's time-out.
    bool MatchGoesOn() const { return c.loss.empty() && !c.kills && c.stop < TimeoutSeconds; }

    // Done with a game: it is gone; or its match went on to the rematch's series set up (over a lossy link, to its
    // first series' end); or its match ended (an alert says so) and the series under way ended with it.
    bool Settled(int side) {
        Game& game = side == 0 ? *askerGame : *holderGame;
        if (!game.Running()) return true;
        const auto lines = (side == 0 ? asker : holder).LogLines();
        if (Starting(lines, "match: fault: stopped").size() > Starting(lines, "match: fault: resumed").size()) return false;
        const bool over = !Starting(lines, "RaceSession: series over: ").empty();
        if (Starting(lines, "RaceSession: series set up").size() >= 2 || (!c.loss.empty() && over)) return true;
        bool alert = false;
        for (const auto& line : Starting(lines, "alert \""))
            alert = alert || line.rfind(std::string("alert \"") + ZellCore::VersusNames::RematchTitle + "\"", 0) != 0;
        if (!alert) return false;
        const auto now = std::chrono::steady_clock::now();
        if (!alerted[side]) alerted[side] = now;
        // Nothing of the match goes on after its alert; a game whose series did not end with it (left before a round was
        // scored, or a race under way) is watched a while longer, so that a race that went on to a result would show.
        matchEnded[side] = over || Starting(lines, "RaceSession: round 1 starts").empty() || now - *alerted[side] > std::chrono::seconds(30);
        return matchEnded[side];
    }
    // A game whose match has ended and whose series' end shows on its leaderboards waits for the other game held
    // still (SIGSTOP): its frames would spin on a menu meanwhile, taking a core from the pairs beside it. Its link
    // is closed, so the other game finds nothing changed.
    void HoldStillOnceDone(int side) {
        Game& game = side == 0 ? *askerGame : *holderGame;
        const Player& p = side == 0 ? asker : holder;
        if (heldStill[side] || !Settled(side) || !matchEnded[side] || !game.Running() || !Reported(p, ReadSeries(p))) return;
        game.Signal(SIGSTOP);
        heldStill[side] = true;
    }

    bool Started() const { return askerGame != nullptr; }
    void Step() {
        if (done || !Started()) return;
        const auto now = std::chrono::steady_clock::now();
        if (terminating) {
            done = (!askerGame->Running() && !holderGame->Running()) || now - *terminatedAt > std::chrono::seconds(30);
            if (done) slot.Release();
            return;
        }
        HoldStillOnceDone(0);
        HoldStillOnceDone(1);
        if (!Settled(0) || !Settled(1)) return;
        // The games that run on report their series' ends to the service a moment later.
        if (!settledAt) settledAt = now;
        const bool reported = (!askerGame->Running() || Reported(asker, ReadSeries(asker))) &&
                              (!holderGame->Running() || Reported(holder, ReadSeries(holder)));
        if (!reported && now - *settledAt < std::chrono::seconds(20)) return;
        if (const std::string missing = Unfired(); !missing.empty()) failure = "faults never fired, their moments did not come: " + missing;
        for (Game* game : {askerGame.get(), holderGame.get()}) {
            game->Signal(SIGTERM);
            game->Signal(SIGCONT);  // one held still takes it now
        }
        terminating = true;
        terminatedAt = now;
    }
};

// The messages a game's link counted by type, from its last line saying so: "sent" and "received".
std::map<std::string, std::map<int, int>> MessageCounts(const Player& p) {
    std::map<std::string, std::map<int, int>> counts;
    const std::string prefix = "match: messages by type ";
    const auto lines = Starting(p.LogLines(), prefix);
    if (lines.empty()) return counts;
    std::istringstream in(lines.back().substr(prefix.size()));
    std::string way = "sent";
    for (std::string word; in >> word;) {
        if (word == "sent" || word == "received") way = word;
        else if (const size_t colon = word.find(':'); colon != std::string::npos)
            counts[way][std::stoi(word.substr(0, colon))] = std::stoi(word.substr(colon + 1));
    }
    return counts;
}

// The clean pair: each flow's messages were all sent and all came, as many as the matrix counts on (the kinds sent
// every frame at least that many), and no other kind went.
void ExpectTheCountsTheMatrixTakes(const FaultPair& pair) {
    const Player* players[2] = {&pair.asker, &pair.holder};
    std::map<int, int> sent[2], received[2];
    for (int i = 0; i < 2; ++i) {
        auto counts = MessageCounts(*players[i]);
        sent[i] = counts["sent"];
        received[i] = counts["received"];
        std::printf("the clean pair's %s sent", i == 0 ? "asker" : "holder");
        for (const auto& [t, n] : sent[i]) std::printf(" %d:%d", t, n);
        std::printf("\n");
    }
    for (const Flow& f : Flows) {
        const int from = f.from == Side::Asker ? 0 : 1;
        SCOPED_TRACE(std::string(SideName(f.from)) + " type " + std::to_string(int(f.type)));
        const int n = sent[from][int(f.type)];
        if (f.endsBefore) EXPECT_GE(n, f.count);
        else EXPECT_EQ(n, f.count);
        EXPECT_EQ(received[1 - from][int(f.type)], n);
    }
    for (int i = 0; i < 2; ++i)
        for (const auto& [type, n] : sent[i]) {
            const int t = type;
            EXPECT_TRUE(std::any_of(std::begin(Flows), std::end(Flows),
                                    [&](const Flow& f) { return int(f.type) == t && (f.from == Side::Asker) == (i == 0); }))
                << "type " << t << " sent " << n << " times, in no flow";
        }
}

// Starts the pair once its turn has come and a slot of the machine is free; false when a game of it could not start.
bool StartWhenFree(FaultPair& pair, SpacedStarts& starts, const fs::path& bundle) {
    if (pair.Started() || !starts.Due() || !pair.slot.Take()) return true;
    starts.Mark();
    pair.Start(bundle);
    return pair.askerGame->Started() && pair.holderGame->Started();
}

// Runs the pairs side by side until all are done or the time is up, each started as a slot of the machine is free (and
// one at most every StartSpacing); false when a game could not start. took: the wall seconds it took.
bool RunPairs(const std::vector<std::unique_ptr<FaultPair>>& pairs, const fs::path& bundle, std::chrono::minutes limit, double& took) {
    bool started = true;
    SpacedStarts starts;
    took = WatchUntilDone({}, limit, 500, [&] {
        bool all = true;
        for (const auto& pair : pairs) {
            started = StartWhenFree(*pair, starts, bundle) && started;
            pair->Step();
            all = all && pair->done;
        }
        return all || !started;
    });
    return started;
}

// Whatever became of the link, the two games never both won the first series: not in their logs, not on their wins
// boards.
void ExpectNeverTwoWinners(const FaultPair& pair) {
    const SeriesLog a = ReadSeries(pair.asker), h = ReadSeries(pair.holder);
    const auto won = [](const SeriesLog& log) { return !log.ends.empty() && log.ends[0].own > log.ends[0].theirs; };
    EXPECT_FALSE(won(a) && won(h)) << "two winners: " << pair.asker.log << ", " << pair.holder.log;
    EXPECT_FALSE(pair.asker.Score(Keys::VersusWinsBoard) > 0 && pair.holder.Score(Keys::VersusWinsBoard) > 0)
        << "both saved a win: " << pair.asker.documents << ", " << pair.holder.documents;
}

class FaultMatrix : public ::testing::TestWithParam<int> {};

// At every moment a series passes through, one game of a pair is killed or held still, at the first, a middle and
// the last message of each kind either game sends, where it goes out and where it comes in. Each game's scoring is
// judged by the other game's own log of its finishes: a round takes each time that came, the two games score the
// same rounds and series when each heard the other, a stall shorter than the link's time-out leaves the match going
// to one result on both, and each game credits its coins, rating and series count once, its seeded Documents kept.
// A shard's pairs run side by side.
TEST_P(FaultMatrix, AGameKilledOrStalledAtAMessageOfTheSeriesLeavesBothScoringByTheTimesThatCame) {
    const int shard = GetParam();
    // The short courses over the game's bundle, in the test's folder.
    const fs::path bundle = PlayersFolder() / "bundle";
    AppTest::MakeShortCourseBundle(bundle);

    static const std::vector<FaultCase> cases = Matrix();
    std::vector<std::unique_ptr<FaultPair>> pairs;
    for (size_t i = size_t(shard); i < cases.size(); i += MatrixShards) pairs.push_back(std::make_unique<FaultPair>(cases[i], int(i)));
    // A developer's look at some cases: those whose names hold one of the '|'-split texts.
    if (const char* only = std::getenv("ZELL_MATRIX_ONLY"))
        std::erase_if(pairs, [only](const auto& p) {
            std::istringstream texts(only);
            for (std::string text; std::getline(texts, text, '|');)
                if (p->c.name.find(text) != std::string::npos) return false;
            return true;
        });

    double took = 0;
    ASSERT_TRUE(RunPairs(pairs, bundle, std::chrono::minutes(40), took));
    double cpu = 0;
    for (const auto& pair : pairs)
        if (pair->Started()) cpu += pair->askerGame->CpuSeconds() + pair->holderGame->CpuSeconds();
    std::printf("shard %d of the matrix's %zu cases (%s): %zu pairs took %.0f s, their games %.0f CPU-s\n", shard, cases.size(),
                TierName(MatrixTier()), pairs.size(), took, cpu);

    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair->c.name + " (asker: " + pair->c.faults[0] + ", holder: " + pair->c.faults[1] + pair->c.loss + ")");
        EXPECT_TRUE(pair->done) << "still running at the deadline: " << pair->asker.log << ", " << pair->holder.log;
        EXPECT_EQ(pair->failure, "") << pair->asker.log << ", " << pair->holder.log;
        if (!pair->done || !pair->failure.empty()) continue;
        const SeriesLog a = ReadSeries(pair->asker), h = ReadSeries(pair->holder);
        ExpectScoredByTheOthersFinishes(pair->asker, a, h);
        ExpectScoredByTheOthersFinishes(pair->holder, h, a);
        if (BothHeardEachOther(a, h) && !a.ends.empty() && !h.ends.empty()) {
            EXPECT_EQ(a.ends[0].own, h.ends[0].theirs) << pair->asker.log << ", " << pair->holder.log;
            EXPECT_EQ(a.ends[0].theirs, h.ends[0].own) << pair->asker.log << ", " << pair->holder.log;
        }
        ExpectNeverTwoWinners(*pair);
        if (pair->MatchGoesOn()) {
            // Nobody left: one series, one result on both, and the rematch agreed.
            ASSERT_FALSE(a.ends.empty()) << pair->asker.log;
            ASSERT_FALSE(h.ends.empty()) << pair->holder.log;
            EXPECT_TRUE(BothHeardEachOther(a, h)) << pair->asker.log << ", " << pair->holder.log;
            for (const Player* p : {&pair->asker, &pair->holder})
                EXPECT_EQ(Starting(p->LogLines(), "RaceSession: series set up").size(), 2u) << p->log;
        }
        if (pair->c.name == "clean") {
            EXPECT_EQ(a.rounds.size(), size_t(SeriesRounds)) << pair->asker.log;
            ExpectTheCountsTheMatrixTakes(*pair);
        }
        ExpectCreditedOnce(pair->asker, a);
        ExpectCreditedOnce(pair->holder, h);
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, FaultMatrix, ::testing::Range(0, MatrixShards));

// A link lost in the middle of a round: the holder held still past the link's time-out mid-race in round 1 and in
// round 2 (31 s, as a SIGSTOP would; round 1 lasts some 300 frames, each sending a sample), and at round 2's load (40 s
// after its Ready). The round under way counts for neither game: both end the match with one result (in round 1 none,
// nothing saved; in round 2 round 1's, won by both: a tie), never both winning, each saving it once. Before, each game
// counted the other out of the round it did not see end, and both won the series (mid-race, once the link was lost,
// each raced on to its finish).
TEST(VersusKillTest, ALinkLostMidRoundGivesBothGamesOneResultAndNeverTwoWinners) {
    // The short courses over the game's bundle, in the test's folder.
    const fs::path bundle = PlayersFolder() / "bundle";
    AppTest::MakeShortCourseBundle(bundle);
    const std::string sample = std::to_string(int(MessageType::Sample)), ready = std::to_string(int(MessageType::Ready));
    const struct {
        const char* name;
        std::string fault;
        int stop;
        int round;
        bool midRace;
    } losses[] = {
        {"mid-race in round 1", "stop 31 sent " + sample + " 150", 31, 1, true},
        {"mid-race in round 2", "stop 31 sent " + sample + " 450", 31, 2, true},
        {"at round 2's load", "stop 40 sent " + ready + " 2", 40, 2, false},
    };
    std::vector<FaultCase> cases;
    for (const auto& loss : losses) {
        FaultCase c;
        c.name = std::string("the holder held ") + loss.name;
        c.faults[1] = loss.fault;
        c.armed[1] = 1;
        c.stop = loss.stop;
        cases.push_back(c);
    }
    std::vector<std::unique_ptr<FaultPair>> pairs;
    for (size_t i = 0; i < cases.size(); ++i) pairs.push_back(std::make_unique<FaultPair>(cases[i], 3000 + int(i)));
    double took = 0;
    ASSERT_TRUE(RunPairs(pairs, bundle, std::chrono::minutes(12), took));
    for (size_t i = 0; i < pairs.size(); ++i) {
        const FaultPair& pair = *pairs[i];
        SCOPED_TRACE(pair.c.name + ": " + pair.asker.log.string() + ", " + pair.holder.log.string());
        EXPECT_TRUE(pair.done) << "still running at the deadline";
        EXPECT_EQ(pair.failure, "");
        if (!pair.done || !pair.failure.empty()) continue;
        const SeriesLog a = ReadSeries(pair.asker), h = ReadSeries(pair.holder);
        // The holder was held in the round asked for: mid-race, between its start and its end.
        const auto held = From(pair.holder.LogLines(), "match: fault: stopped");
        const std::string round = "RaceSession: round " + std::to_string(losses[i].round);
        ASSERT_FALSE(held.empty());
        EXPECT_FALSE(Starting(From(pair.holder.LogLines(), round + " on level"), "match: fault: stopped").empty());
        if (losses[i].midRace) {
            EXPECT_FALSE(Starting(From(pair.holder.LogLines(), round + " starts"), "match: fault: stopped").empty());
            EXPECT_TRUE(Starting(held, round + " finished").empty());
            EXPECT_TRUE(Starting(held, round + " out of").empty());
        }
        // Each game says the match ended, once.
        for (const Player* p : {&pair.asker, &pair.holder}) {
            size_t ended = 0;
            for (const auto& line : Starting(p->LogLines(), "alert \""))
                ended += line.find(" disconnected\": ") != std::string::npos && line.ends_with("]");
            EXPECT_EQ(ended, 1u) << p->log;
        }
        ExpectScoredByTheOthersFinishes(pair.asker, a, h);
        ExpectScoredByTheOthersFinishes(pair.holder, h, a);
        ExpectNeverTwoWinners(pair);
        ExpectCreditedOnce(pair.asker, a);
        ExpectCreditedOnce(pair.holder, h);
        if (losses[i].round == 1) {
            EXPECT_TRUE(a.ends.empty());
            EXPECT_TRUE(h.ends.empty());
            continue;
        }
        ASSERT_EQ(a.ends.size(), 1u);
        ASSERT_EQ(h.ends.size(), 1u);
        EXPECT_EQ(a.ends[0].own, h.ends[0].theirs);
        EXPECT_EQ(a.ends[0].theirs, h.ends[0].own);
        EXPECT_EQ(a.ends[0].own + a.ends[0].theirs, 2) << "round 1 alone, won by both";
        EXPECT_EQ(a.ends[0].change, h.ends[0].change);
    }
}

// A game closed mid-series (SIGTERM, as closing its window does) as round 2 is set going, at 0-0 (in round 1 neither racer got
// home: neither thrusts, and each stalls on the course until the race's limit puts it out) and at 0-1 (only the other,
// which thrusts, got home): the closed game ends at once (status 0) with the series saved as its loss, as its next start
// shows on its game service; the game that stayed hears it leave, says so, and is given what a series the other player
// left gives: at 0-0 nothing (never a loss for having stayed), ahead 1-0 the win. Round 1 is scored alike on both
// sides, and no alert says the link was lost. Before, the closed game's loss was counted nowhere and the stayer was
// charged one at 0-0; and a racer that never got home ended the match at 180 s as a lost link on both sides.
TEST(VersusKillTest, AGameClosedMidSeriesIsTheQuittersLossAndNeverTheStayers) {
    const fs::path bundle = PlayersFolder() / "bundle";
    AppTest::MakeShortCourseBundle(bundle);
    struct Close {
        const char* name;
        bool stayerThrusts;  // the stayer gets home in round 1
        Player stayer, quitter;
        std::unique_ptr<Game> stayerGame, quitterGame, restart;
        bool closed = false, stayerStopped = false, done = false;
        std::string failure;
        Close(const char* n, bool thrusts, int i)
            : name(n), stayerThrusts(thrusts), stayer("Stays" + std::to_string(i), true), quitter("Quits" + std::to_string(i), true) {}
    };
    std::vector<std::unique_ptr<Close>> pairs;
    pairs.push_back(std::make_unique<Close>("closed at 0-0", false, 0));
    pairs.push_back(std::make_unique<Close>("closed at 0-1", true, 1));
    const auto run = [&](const Player& p, int port, int frames) {
        return std::make_unique<Game>(std::vector<std::string>{"--headless", "--frames", std::to_string(frames), "--documents",
                                                               p.documents.string(), "--input", p.script.string(), "--player", p.name,
                                                               "--match-address", "127.0.0.1:" + std::to_string(port), "--content",
                                                               bundle.string()},
                                      p.log);
    };
    for (auto& pair : pairs) {
        const int port = AppTest::FreeLoopbackPort(SOCK_DGRAM);
        // The stayer answers the match-ended alert as it comes.
        std::ofstream(pair->stayer.script) << ToTheSearch() + (pair->stayerThrusts ? Thrusts(600, LastFrame) : "") + "1 alert 0\n";
        std::ofstream(pair->quitter.script) << ToTheSearch();
        pair->stayerGame = run(pair->stayer, port, LastFrame);
        pair->quitterGame = run(pair->quitter, port, LastFrame);
        ASSERT_TRUE(pair->stayerGame->Started() && pair->quitterGame->Started());
    }
    const std::string round2 = "RaceSession: round 2 on level";
    const double took = WatchUntilDone({}, std::chrono::minutes(15), 500, [&] {
        bool all = true;
        for (auto& pair : pairs) {
            Close& c = *pair;
            if (!c.closed && !Starting(c.quitter.LogLines(), round2).empty()) {
                c.quitterGame->Signal(SIGTERM);  // the window closed
                c.closed = true;
            }
            if (!c.closed && !c.done && (!c.quitterGame->Running() || !c.stayerGame->Running())) {
                c.failure = "a game ended before round 2 was set going (stayer " + c.stayerGame->Ending() + ", quitter " +
                            c.quitterGame->Ending() + ")";
                c.done = true;
            }
            const bool gone = c.closed && !c.quitterGame->Running();
            // The stayer told of it, its series over (a win taken by its game service a moment later), or ended.
            const auto stayerLines = c.stayer.LogLines();
            const bool settled = !Starting(stayerLines, "alert \"" + c.quitter.name + " disconnected\"").empty() &&
                                 !Starting(stayerLines, "RaceSession: series over: ").empty() &&
                                 (!c.stayerThrusts || c.stayer.Score(Keys::VersusWinsBoard) > 0);
            if (gone && !c.stayerStopped && (settled || !c.stayerGame->Running())) {
                c.stayerGame->Signal(SIGTERM);
                c.stayerStopped = true;
            }
            // The closed game starts again (the start-up scene cut short) and signs in to its game service.
            if (c.stayerStopped && !c.stayerGame->Running() && !c.restart) {
                std::ofstream(c.quitter.script) << "260 key down Enter\n262 key up Enter\n";
                const fs::path firstLog = c.quitter.log;
                fs::rename(firstLog, c.quitter.log.string() + ".closed");
                c.restart = run(c.quitter, AppTest::FreeLoopbackPort(SOCK_DGRAM), 900);
            }
            c.done = c.done || (c.restart && !c.restart->Running());
            all = all && (c.done || !c.stayerGame->Started());
        }
        return all;
    });
    std::printf("the pairs took %.0f s\n", took);
    for (auto& pair : pairs) {
        Close& c = *pair;
        SCOPED_TRACE(std::string(c.name) + ": " + c.stayer.log.string() + ", " + c.quitter.log.string() + ".closed");
        ASSERT_TRUE(c.done) << "still running at the deadline";
        ASSERT_EQ(c.failure, "");
        EXPECT_EQ(c.quitterGame->Ending(), "exit 0");
        EXPECT_EQ(c.restart->Ending(), "exit 0");
        Player closedRun = c.quitter;
        closedRun.log = c.quitter.log.string() + ".closed";
        const auto stayerLines = c.stayer.LogLines(), quitterLines = closedRun.LogLines();
        // Round 1 on both sides alike: the stayer's own time (home or out) against the quitter's out, both scored.
        const SeriesLog s = ReadSeries(c.stayer), q = ReadSeries(closedRun);
        ASSERT_TRUE(s.rounds.count(1) && s.rounds.at(1).scored);
        ASSERT_TRUE(q.rounds.count(1) && q.rounds.at(1).scored);
        EXPECT_EQ(s.rounds.at(1).scoredOwn, q.rounds.at(1).scoredOpponent);
        EXPECT_EQ(s.rounds.at(1).scoredOpponent, 0.0);
        EXPECT_EQ(q.rounds.at(1).scoredOwn, 0.0);
        EXPECT_EQ(s.rounds.at(1).scoredOwn > 0, c.stayerThrusts);
        EXPECT_FALSE(Starting(quitterLines, "RaceSession: round 1: the race's 180 s are up: this racer is out").empty());
        for (const auto* lines : {&stayerLines, &quitterLines}) {
            EXPECT_TRUE(Starting(*lines, "RaceSession: the match ends").empty());
            for (const auto& alert : Starting(*lines, "alert \"")) {
                EXPECT_EQ(alert.find("timed out"), std::string::npos) << alert;
                EXPECT_EQ(alert.find("heard nothing"), std::string::npos) << alert;
            }
        }
        const std::string score = c.stayerThrusts ? "0-1" : "0-0";
        // The closed game: its series left as lost, and its game service has the loss once it started again.
        EXPECT_EQ(Starting(quitterLines, "RaceSession: the series is left at round wins " + score + ": it counts as lost").size(), 1u);
        EXPECT_EQ(c.quitter.Score(Keys::VersusLossesBoard), 1);
        EXPECT_EQ(c.quitter.Score(Keys::VersusWinsBoard), 0);
        EXPECT_EQ(c.quitter.Score(Keys::VersusRatingBoard), 0);
        // The stayer: told the other left, and given the win ahead, nothing at 0-0.
        const auto told = Starting(stayerLines, "alert \"" + c.quitter.name + " disconnected\"");
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], "alert \"" + c.quitter.name + " disconnected\": The peer left. The series ends here. [OK]");
        ASSERT_EQ(s.ends.size(), 1u);
        EXPECT_EQ(s.ends[0].own, c.stayerThrusts ? 1 : 0);
        EXPECT_EQ(s.ends[0].theirs, 0);
        EXPECT_EQ(c.stayer.Score(Keys::VersusWinsBoard), c.stayerThrusts ? 1 : 0);
        EXPECT_EQ(c.stayer.Score(Keys::VersusLossesBoard), 0);
        EXPECT_EQ(c.stayer.Score(Keys::VersusRatingBoard), c.stayerThrusts ? 6 : 0);
        ExpectTheLevelKept(c.stayer);
        ExpectTheLevelKept(c.quitter);
    }
}

// A pair whose match one game ends, and what each game's alert then says: the asker's and the holder's reasons.
struct EndCase {
    FaultCase c;
    std::string askerTold, holderTold;
    // The game that ends the match (it logs why; the other is told): 0 the asker, 1 the holder, 2 both, -1 neither (the
    // link ended it).
    int ending = 0;
    // The holder, held still and continued, is told within a few of its frames (its own clock's, which stands still while
    // it is held).
    bool holderToldAtOnce = false;
};


// Runs the pairs side by side until both games of each show the alert that their match ended (or both end). A game
// held by a "hold" fault is continued once the other game's alert is up (or it ended): what the other sent meanwhile waits for it,
// as for a stopped process. Then each game showed one alert, its reason the one given, the match over (or the series
// ending here) on both, and the game that ended the match logged why.
void ExpectEachGameTellsItsOwnReason(const std::vector<EndCase>& cases) {
    // The short courses over the game's bundle, in the test's folder.
    const fs::path bundle = PlayersFolder() / "bundle";
    AppTest::MakeShortCourseBundle(bundle);
    std::vector<std::unique_ptr<FaultPair>> pairs;
    for (size_t i = 0; i < cases.size(); ++i) pairs.push_back(std::make_unique<FaultPair>(cases[i].c, 2000 + int(i)));
    const auto shown = [](const Player& p) {
        std::vector<std::string> alerts;  // those that came up (not the answers they refused), but the rematch question
        for (const auto& line : Starting(p.LogLines(), "alert \""))
            if (line.ends_with("]") && line.rfind(std::string("alert \"") + ZellCore::VersusNames::RematchTitle + "\"", 0) != 0)
                alerts.push_back(line);
        return alerts;
    };
    SpacedStarts starts;
    WatchUntilDone({}, std::chrono::minutes(10), 500, [&] {
        bool all = true;
        for (const auto& pair : pairs) {
            StartWhenFree(*pair, starts, bundle);
            if (!pair->Started()) {
                all = false;
                continue;
            }
            const Player* players[2] = {&pair->asker, &pair->holder};
            Game* games[2] = {pair->askerGame.get(), pair->holderGame.get()};
            for (int side = 0; side < 2; ++side) {
                const auto lines = players[side]->LogLines();
                const bool held = !Starting(lines, "match: fault: stopped until continued").empty() &&
                                  Starting(lines, "match: fault: resumed").empty();
                if (held && (!shown(*players[1 - side]).empty() || !games[1 - side]->Running())) games[side]->Signal(SIGCONT);
            }
            // A game's frames may run out soon after its alert (each at its own pace): the other, held, runs on once
            // continued.
            all = all && ((!shown(pair->asker).empty() && !shown(pair->holder).empty()) || (!games[0]->Running() && !games[1]->Running()));
        }
        return all;
    });
    for (size_t i = 0; i < pairs.size(); ++i) {
        FaultPair& pair = *pairs[i];
        SCOPED_TRACE(cases[i].c.name);
        if (!pair.Started()) {
            ADD_FAILURE() << "never started";
            continue;
        }
        pair.askerGame.reset();
        pair.holderGame.reset();
        EXPECT_EQ(pair.Unfired(), "");
        std::string endings[2];
        const auto expectTold = [&](int side) {
            const Player& self = side == 0 ? pair.asker : pair.holder;
            const Player& other = side == 0 ? pair.holder : pair.asker;
            const std::string& told = side == 0 ? cases[i].askerTold : cases[i].holderTold;
            SCOPED_TRACE(self.log.string());
            const auto alerts = shown(self);
            ASSERT_EQ(alerts.size(), 1u);
            const std::string head = "alert \"" + other.name + " disconnected\": " + told + " ";
            ASSERT_EQ(alerts[0].substr(0, head.size()), head);
            endings[side] = alerts[0].substr(head.size());
            EXPECT_TRUE(endings[side] == "The match is over. [OK]" || endings[side] == "The series ends here. [OK]") << alerts[0];
            const auto ended = Starting(self.LogLines(), "RaceSession: the match ends in state ");
            const bool ends = cases[i].ending == 2 || cases[i].ending == side;
            ASSERT_EQ(ended.size(), ends ? 1u : 0u);
            if (ends) {
                EXPECT_TRUE(ended[0].ends_with(": " + told)) << ended[0];
            }
        };
        expectTold(0);
        expectTold(1);
        EXPECT_EQ(endings[0], endings[1]);
        if (cases[i].holderToldAtOnce) {
            const auto lines = pair.holder.LogLines();
            const auto resumed = ClockOf(lines, "match: fault: resumed", "game clock "),
                       told = ClockOf(lines, "match: link: the peer is gone", "game clock ");
            ASSERT_TRUE(resumed && told) << pair.holder.log;
            EXPECT_LE(*told - *resumed, 0.1) << "the held game ran on that long, in its own time, before it was told";
            std::printf("%s: the held game told %.3f s after it was continued, in its own time\n", cases[i].c.name.c_str(), *told - *resumed);
        }
    }
}

// The host finds the link too slow for a race (none of the guest's echoes of its pings comes back) and leaves: both
// games say so, the guest told it by the latency the host measured (also when the guest was held still as the host
// measured and left, in windows' frames, each game at its own pace: what the host sent before its parting comes first),
// or by the host's leaving itself where that message is lost, not that the other player left.
TEST(VersusKillTest, ALinkTooSlowForARaceIsTheReasonOnBothSides) {
    const std::string why = ZellCore::Multiplayer::RaceSession::SlowConnectionReason;
    const std::string ping = std::to_string(int(MessageType::Ping)), latency = std::to_string(int(MessageType::Latency));
    std::vector<EndCase> cases(3);
    cases[0].c.name = "the guest's echoes lost";
    cases[0].c.faults[1] = "lose sending " + ping + " 1";
    cases[0].ending = 2;
    cases[1].c.name = "the guest's echoes lost, and the host's latency";
    cases[1].c.faults[0] = "lose sending " + latency + " 1";
    cases[1].c.faults[1] = "lose sending " + ping + " 1";
    cases[2].c.name = "the guest held from the first ping until the host has left";
    cases[2].c.faults[1] = "hold received " + ping + " 1";
    cases[2].c.unstepped = true;
    cases[2].ending = 2;
    for (auto& c : cases) {
        for (int side = 0; side < 2; ++side) c.c.armed[side] = c.c.faults[side].empty() ? 0 : 1;
        c.askerTold = c.holderTold = why;
    }
    ExpectEachGameTellsItsOwnReason(cases);
}

// One game held still (as a stopped process) while the other waits for its word in the series, in windows' frames
// (each game at its own pace) and with the link's time-out longer than the series' waits: the waiting game lets it go
// once its state's 15 s have passed and says the connection timed out; the held game, continued, is told that the
// other heard nothing from it for that long, not that the other player left. Held just after round 1 (its round
// screen has sent its word) and at round 1's level load.
TEST(VersusKillTest, AGameHeldStillIsToldTheOtherHeardNothingFromIt) {
    const std::string waited = ZellCore::Multiplayer::RaceSession::TimeoutReason;
    const std::string told = "The other game heard nothing from this one for 15 s and let it go.";
    std::vector<EndCase> cases(2);
    cases[0].c.name = "the holder held just after round 1, its word sent";
    cases[0].c.faults[1] = "hold sent " + std::to_string(int(MessageType::NextRound)) + " 1";
    cases[1].c.name = "the holder held at round 1's level load, its ready about to go";
    cases[1].c.faults[1] = "hold sending " + std::to_string(int(MessageType::Ready)) + " 1";
    for (auto& c : cases) {
        c.c.armed[1] = 1;
        c.c.unstepped = true;
        c.c.timeoutMs = "120000";
        c.askerTold = waited;
        c.holderTold = told;
    }
    // Held mid-race past the link's time-out (5 s here), in step and in windows' frames: the other game's link lets it
    // go; the held game, continued, finds that at once and says so in its own words, not that the other timed out.
    for (const bool unstepped : {false, true}) {
        EndCase c;
        c.c.name = std::string("the holder held mid-race past the other's time-out") + (unstepped ? ", in windows' frames" : "");
        c.c.faults[1] = std::string("hold ") + MidRace;
        c.c.armed[1] = 1;
        c.c.unstepped = unstepped;
        c.c.timeoutMs = "5000";
        c.askerTold = waited;
        c.holderTold = "The other game heard nothing from this one for 5 s and let it go.";
        c.ending = -1;
        c.holderToldAtOnce = true;
        cases.push_back(c);
    }
    ExpectEachGameTellsItsOwnReason(cases);
}

// The game's own clock (seconds) at its last line giving it (the fault program's link gives it every few seconds of
// the game's time, from the search on); -1: none yet.
double GameClock(const Player& p) {
    const std::string prefix = "match: game clock ";
    const auto lines = Starting(p.LogLines(), prefix);
    return lines.empty() ? -1 : std::strtod(lines.back().c_str() + prefix.size(), nullptr);
}

// Match starts over a poor link from its first datagram on: each game loses a fifth of the datagrams it sends, or holds
// each 100 to 150 ms (so they overtake each other). In every pair both games meet, set the series up and start its
// first race (each level's load holds the other game still meanwhile), neither ending the match (it would say so in an
// alert: the other sent what cannot be raced, did not answer in time); a pair ends there. A pair is judged by its games'
// own clocks, not by the machine's, which a busy machine gives them little of: each game runs StartFrames frames, long
// past every wait of the game's own before a race (the search's, the two-player menu's for the race to begin, each
// set-up state's 15 s), any of which ends in an alert; a start that was lost leaves a game on its menu, and it runs on
// to its last frame without a race. A pair runs flat out from its games' start to their race (a pair of the fault
// matrix mostly waits), so it takes a core's worth of the machine's pair slots: a busy machine slows its games' frames
// less, and a level's load, a frame in which a game cannot answer its link, stays well within the link's 30 s of
// silence (twelve such games on two busy cores took over 30 s for a load of under a second, and the match was lost).
// ZELL_START_PAIRS: how many pairs of each (4 unset).
TEST(VersusKillTest, MatchesStartOverALossyOrJitteryLinkFromTheFirstDatagram) {
    // The short courses over the game's bundle, in the test's folder.
    const fs::path bundle = PlayersFolder() / "bundle";
    AppTest::MakeShortCourseBundle(bundle);
    const char* wanted = std::getenv("ZELL_START_PAIRS");
    const int count = wanted ? std::max(1, std::atoi(wanted)) : 4;
    constexpr int StartSeconds = 120, StartFrames = SearchFrame + StartSeconds * 60;
    std::vector<FaultCase> cases;
    for (int i = 0; i < count; ++i) {
        FaultCase lossy, jittery;
        lossy.name = "20 % of the datagrams lost, start " + std::to_string(i + 1);
        lossy.loss = "0.2";
        jittery.name = "each datagram held 100 to 150 ms, start " + std::to_string(i + 1);
        jittery.delay = "100 150";
        for (FaultCase* c : {&lossy, &jittery}) c->lastFrame = StartFrames;
        cases.push_back(lossy);
        cases.push_back(jittery);
    }
    std::vector<std::unique_ptr<FaultPair>> pairs;
    for (size_t i = 0; i < cases.size(); ++i) pairs.push_back(std::make_unique<FaultPair>(cases[i], 1000 + int(i)));
    // When each pair started on the machine's clock, and how long its start took on it and on its games' own.
    std::map<FaultPair*, std::chrono::steady_clock::time_point> startedAt;
    std::map<FaultPair*, std::string> took;
    SpacedStarts starts;
    bool started = true;
    const double all = WatchUntilDone({}, std::chrono::minutes(30), 500, [&] {
        bool done = true, waiting = false;
        for (const auto& pair : pairs) {
            // One pair at a time gathers its slots; the next waits its turn.
            if (!pair->done && !pair->Started() && !waiting && starts.Due()) {
                waiting = !pair->slot.Take(PairSlot::PairsACore);
                if (!waiting) {
                    startedAt[pair.get()] = starts.Mark();
                    pair->Start(bundle);
                    started = started && pair->askerGame->Started() && pair->holderGame->Started();
                }
            }
            if (pair->Started() && !pair->done) {
                bool setUp = true;
                for (const Player* p : {&pair->asker, &pair->holder}) {
                    const auto lines = p->LogLines();
                    setUp = setUp && !Starting(lines, "RaceSession: round 1 starts").empty();
                    if (const auto alerts = Starting(lines, "alert \""); !alerts.empty()) pair->failure = p->name + ": " + alerts[0];
                }
                for (const auto& [game, p] : {std::pair{pair->askerGame.get(), &pair->asker}, std::pair{pair->holderGame.get(), &pair->holder}})
                    if (!setUp && pair->failure.empty() && !game->Running())
                        pair->failure = p->name + " ended (" + game->Ending() + ") with no race started, its own clock at " +
                                        std::to_string(GameClock(*p)) + " s (it runs " + std::to_string(StartFrames) + " frames)";
                if (setUp || !pair->failure.empty()) {
                    took[pair.get()] = std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt[pair.get()]).count()) +
                                       " s of the machine's time, the games' own clocks at " + std::to_string(GameClock(pair->asker)) +
                                       " and " + std::to_string(GameClock(pair->holder)) + " s";
                    pair->done = true;
                    pair->askerGame.reset();
                    pair->holderGame.reset();
                    pair->slot.Release();
                }
            }
            done = done && pair->done;
        }
        return done || !started;
    });
    ASSERT_TRUE(started);
    int lossyStarts = 0, jitteryStarts = 0;
    for (const auto& pair : pairs) {
        EXPECT_TRUE(pair->done) << pair->c.name << ": still starting at the deadline: " << pair->asker.log << ", " << pair->holder.log;
        EXPECT_EQ(pair->failure, "") << pair->c.name << ": " << pair->asker.log << ", " << pair->holder.log;
        if (pair->done) std::printf("%s: %s after %s\n", pair->c.name.c_str(), pair->failure.empty() ? "started" : "failed", took[pair.get()].c_str());
        if (pair->done && pair->failure.empty()) ++(pair->c.loss.empty() ? jitteryStarts : lossyStarts);
    }
    std::printf("match starts in %.0f s: %d of %d with a fifth of the datagrams lost, %d of %d with each held 100 to 150 ms\n", all,
                lossyStarts, count, jitteryStarts, count);
}

}  // namespace
