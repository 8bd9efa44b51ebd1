#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "content/VersusNames.h"
#include "engine/Storage/KeyValueStore.h"
#include "game/Multiplayer/RaceSession.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/gameservice/GameService.h"
#include "services/Progress/ProgressKeys.h"
#include "tests/app/HeadlessRun.h"
#include "tests/app/ShortCourse.h"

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
    Game(const std::vector<std::string>& options, const fs::path& log) {
        std::vector<std::string> args{ZELL_EXECUTABLE};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<std::string> env{"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            if (entry.rfind("SDL_AUDIODRIVER=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0) env.push_back(entry);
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
        if (::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
        return !exited_;
    }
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
// 180 s), and long in wall time beside the link's own time-out (up to 30 s) however fast the frames go.
constexpr int LastFrame = 60000;

// The survivor is a player of some standing: coins and an opened level it must keep.
constexpr int32_t SeedCoins = 500;
const std::string KeptLevel = Keys::LevelScore(2, 9);
constexpr int32_t KeptLevelScore = 7;

struct Player {
    std::string name;
    fs::path documents, log, script;

    Player(const std::string& playerName, bool seasoned) : name(playerName) {
        const fs::path dir(ZELL_RUN_DIR);
        documents = dir / ("documents_" + name);
        log = dir / (name + ".log");
        script = dir / (name + ".txt");
        fs::remove(log);
        AppTest::SeedDocuments(documents, [seasoned] {
            KeyValueStore::Set(ZellCore::Screens::TitleScreen::VersusNoticeKey, true);
            if (!seasoned) return;
            KeyValueStore::Set(Keys::EarnedCoins, SeedCoins);
            KeyValueStore::Set(KeptLevel, KeptLevelScore);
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

// The moments of the survivor's series at which the other game is killed.
enum class Series { NotBegun, EndsHere, WasOver };
struct Moment {
    const char* name;
    // The survivor's log line (its start) at which the other game is killed; none: the match maker's line that
    // the other joined.
    const char* trigger;
    Series series;
    // The survivor asks for a rematch on its result screen, and the moment is the other's question about it (the
    // trigger is the other game's log line).
    bool asksRematch = false;
};

const Moment Moments[] = {
    {"in the two-player menu, the match just found", nullptr, Series::NotBegun},
    {"mid-race, before this side's finish", "RaceSession: round 1 starts", Series::EndsHere},
    {"after this side's finish, before its continue", "RaceSession: round 1 finished in", Series::EndsHere},
    {"in the intermission", "RaceSession: round 1 scored", Series::EndsHere},
    // This side asked for a rematch on its result screen and waits; the other game shows the question.
    {"on the result screen, during the rematch question", "alert \"Rematch\"", Series::WasOver, true},
};

// One pair of games for a moment: the survivor and the game killed at the moment.
struct Pair {
    const Moment& moment;
    Player survivor, other;
    std::unique_ptr<Game> survivorGame, otherGame;
    std::string trigger;
    bool killed = false, stopped = false, done = false;
    std::string failure;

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
        const auto run = [&](const Player& p, int frames) {
            return std::make_unique<Game>(
                std::vector<std::string>{"--headless", "--frames", std::to_string(frames), "--documents", p.documents.string(),
                                         "--input", p.script.string(), "--player", p.name, "--match-address",
                                         "127.0.0.1:" + std::to_string(port), "--content", bundle.string()},
                p.log);
        };
        survivorGame = run(survivor, LastFrame);
        otherGame = run(other, LastFrame);
    }

    bool Settled() const {
        if (!moment.asksRematch) return survivor.QuickMatches() >= 2;
        return !Starting(survivor.LogLines(), "alert \"" + other.name + " disconnected\"").empty();
    }

    // One look at the logs: the kill at the moment, the survivor stopped once settled.
    void Step() {
        if (done) return;
        if (!killed) {
            for (const auto& line : (moment.asksRematch ? other : survivor).LogLines())
                if (line.rfind(trigger, 0) == 0) {
                    otherGame->Signal(SIGKILL);
                    killed = true;
                    return;
                }
            if (!survivorGame->Running() || !otherGame->Running()) {
                failure = "a game ended before the moment came (survivor " + survivorGame->Ending() + ", other " +
                          otherGame->Ending() + ")";
                done = true;
            }
            return;
        }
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

// Opens the player's saves and checks the seeded level is kept.
void ExpectTheLevelKept(const Player& p) {
    KeyValueStore::DocumentsPath = p.documents.string();
    KeyValueStore::Initialize();
    EXPECT_EQ(KeyValueStore::GetOr(KeptLevel, int32_t(0)), KeptLevelScore);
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
    // when the frames go fast): the match is over, and nothing is scored.
    const bool leftUnscored = !timeouts.empty() && Starting(lines, "RaceSession: round 1 scored").empty();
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
    // The other player gone while a round was raced counts as out of it (no time of its own): the round is this
    // side's. Where its finish time came before it went, the times decide.
    if (pair.moment.series == Series::EndsHere && pair.trigger.find("scored") == std::string::npos) {
        const auto scored = Starting(lines, "RaceSession: round 1 scored: ");
        ASSERT_EQ(scored.size(), 1u) << p.log;
        std::smatch t;
        ASSERT_TRUE(std::regex_match(scored[0], t, std::regex(R"(.*own time ([0-9.]+), opponent time ([0-9.]+),.*)"))) << scored[0];
        const double ownTime = std::stod(t[1]), theirTime = std::stod(t[2]);
        const bool ours = theirTime == 0 || ownTime < theirTime;
        EXPECT_EQ(own, ours ? 1 : 0) << scored[0];
        EXPECT_EQ(theirs, ours ? 0 : 1) << scored[0];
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

// Whatever the moment the other game is killed, this one ends up on a screen the player can use (its result
// screen's leave and the two-player menu's quick match answer), an alert says why, its log says the other
// left (or, the other killed as the match was found, the menu's wait ran out), and it keeps its coins and
// progress, a series that ends here or ended paying its coins once. Each moment has its own pair of games, all
// pairs running at once; the other game is killed as the survivor's log shows the moment, and the survivor is
// stopped once its menu searched again.
TEST(VersusKillTest, TheOtherGameKilledAtEachMomentLeavesThisOneOnAUsableScreenSayingWhyWithItsCoins) {
    const fs::path bundle = fs::path(ZELL_RUN_DIR) / ("bundle-" + std::to_string(::getpid()));
    fs::remove_all(bundle);
    AppTest::LinkOver(ZELL_GENERATED_CONTENT, ZELL_SHORT_COURSE, bundle);

    std::vector<std::unique_ptr<Pair>> pairs;
    for (size_t i = 0; i < std::size(Moments); ++i) pairs.push_back(std::make_unique<Pair>(Moments[i], int(i), bundle));
    for (const auto& pair : pairs) ASSERT_TRUE(pair->survivorGame->Started() && pair->otherGame->Started());

    // Woken by the logs and the survivors' Documents changing; bounded in wall time.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ::inotify_add_watch(watch, ZELL_RUN_DIR, IN_MODIFY);
    for (const auto& pair : pairs) ::inotify_add_watch(watch, pair->survivor.documents.c_str(), IN_MODIFY | IN_CREATE);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(12);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        bool all = true;
        for (const auto& pair : pairs) {
            pair->Step();
            all = all && pair->done;
        }
        if (all || std::chrono::steady_clock::now() > deadline) break;
        pollfd fd{watch, POLLIN, 0};
        if (::poll(&fd, 1, 200) > 0) {
            char events[4096];
            while (::read(watch, events, sizeof events) > 0) {
            }
        }
    }
    ::close(watch);
    std::printf("the pairs took %.0f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair->moment.name);
        EXPECT_TRUE(pair->done) << "still running at the deadline; survivor's log: " << pair->survivor.log;
        EXPECT_EQ(pair->failure, "") << "survivor's log: " << pair->survivor.log << ", the other's: " << pair->other.log;
        if (!pair->failure.empty() || !pair->done) continue;
        EXPECT_EQ(pair->survivorGame->Ending(), "exit 0");
        ExpectTheSurvivorCarriedOn(*pair);
    }
    fs::remove_all(bundle);
}

}  // namespace
