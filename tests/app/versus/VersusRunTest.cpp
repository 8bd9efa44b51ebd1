#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Storage/KeyValueStore.h"
#include "services/Progress/ProgressKeys.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "tests/app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using Quenby::Storage::KeyValueStore;

// A UDP port on the loopback that nothing holds now, so that no other game on this machine answers.
int FreePort() { return AppTest::FreeLoopbackPort(SOCK_DGRAM); }

// One of the two players: its Documents folder (a player who has played before and seen the two-player
// notice) and its log.
struct Player {
    std::string name;
    fs::path documents, log;

    Player(const std::string& playerName) : name(playerName) {
        documents = fs::path(ZELL_RUN_DIR) / ("documents_" + name);
        log = fs::path(ZELL_RUN_DIR) / (name + ".log");
        fs::remove_all(documents);
        fs::create_directories(documents);
        fs::remove(log);
        KeyValueStore::DocumentsPath = documents.string();
        KeyValueStore::Initialize();
        KeyValueStore::Set(ZellCore::Screens::TitleScreen::FirstPlayKey, true);
        KeyValueStore::Set(ZellCore::Screens::TitleScreen::VersusNoticeKey, true);
        KeyValueStore::Save();
    }

    // more: further host options (screenshots on the way).
    std::string Command(const std::string& address, int frames, const fs::path& script = SeriesScript(),
                        const std::string& more = "") const {
        return std::string("SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \"") + ZELL_EXECUTABLE +
               "\" --headless --frames " + std::to_string(frames) + " --documents \"" + documents.string() +
               "\" --input \"" + script.string() + "\" --player " + name + " --match-address " + address + " " + more +
               " 2>\"" + log.string() + "\"";
    }
    static fs::path SeriesScript() { return fs::path(ZELL_FIXTURES_DIR) / "app" / "versus-series.txt"; }

    // The lines of the log that start with the prefix, without it.
    std::vector<std::string> Lines(const std::string& prefix = "RaceSession: ") const {
        std::ifstream in(log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
        return lines;
    }
    std::vector<std::string> SessionLines() const { return Lines(); }

    // Best scores on the service's leaderboards: category -> value (the local player's).
    std::map<std::string, int64_t> Scores() const {
        std::ifstream in(documents / "gameservice.json");
        std::map<std::string, int64_t> scores;
        const auto doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded()) return scores;
        const std::string self = doc.value("player", "");
        for (const auto& [category, board] : doc.at("leaderboards").items())
            if (board.at("best").contains(self)) scores[category] = board.at("best").at(self).get<int64_t>();
        return scores;
    }
};

struct Round {
    int number = 0;
    std::string level;
    double own = 0, opponent = 0;
    int ownWins = 0, opponentWins = 0;
    bool scored = false;
};

std::vector<Round> Rounds(const std::vector<std::string>& lines) {
    std::vector<Round> rounds;
    const std::regex start(R"(round (\d+) on level (\d+-\d+))");
    const std::regex scored(R"(round (\d+) scored: own time ([0-9.]+), opponent time ([0-9.]+), round wins (\d+)-(\d+))");
    for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_match(line, m, start)) {
            rounds.push_back(Round{});
            rounds.back().number = std::stoi(m[1]);
            rounds.back().level = m[2];
        } else if (std::regex_match(line, m, scored) && !rounds.empty()) {
            EXPECT_EQ(std::stoi(m[1]), rounds.back().number) << line;
            rounds.back().own = std::stod(m[2]);
            rounds.back().opponent = std::stod(m[3]);
            rounds.back().ownWins = std::stoi(m[4]);
            rounds.back().opponentWins = std::stoi(m[5]);
            rounds.back().scored = true;
        }
    }
    return rounds;
}

// Runs both games at once to their frame counts; true when both ended with status 0.
bool RunBoth(const std::string& first, const std::string& second) {
    const std::string both = "( " + first + " ) & a=$!; ( " + second + " ) & b=$!; wait $a; sa=$?; wait $b; sb=$?; [ $sa -eq 0 ] && [ $sb -eq 0 ]";
    return std::system(("sh -c '" + std::regex_replace(both, std::regex("'"), "'\\''") + "'").c_str()) == 0;
}

int64_t Score(const std::map<std::string, int64_t>& scores, const char* category) {
    const auto found = scores.find(category);
    return found == scores.end() ? 0 : found->second;
}

// The series' script with more lines, written beside the logs.
fs::path SeriesScriptWith(const std::string& name, const std::string& more) {
    const fs::path script = fs::path(ZELL_RUN_DIR) / (name + ".txt");
    std::ifstream in(Player::SeriesScript());
    std::ofstream out(script);
    out << in.rdbuf() << more;
    return script;
}

// The series' own checks, on each side's session lines up to the first series' end: both sides agree on every
// round and on the result, the series ends as the rules say, and both services keep the result.
void ExpectTheSeriesAgrees(const Player& ann, const Player& bob) {
    const auto firstSeries = [](const Player& p) {
        std::vector<std::string> lines;
        for (const auto& line : p.SessionLines()) {
            lines.push_back(line);
            if (line.rfind("series over", 0) == 0) break;
        }
        return lines;
    };
    const auto a = Rounds(firstSeries(ann)), b = Rounds(firstSeries(bob));
    ASSERT_GE(a.size(), 1u) << "Ann's log: " << ann.log;
    ASSERT_TRUE(a[0].scored) << "Ann's log: " << ann.log;
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE("round " + std::to_string(i + 1));
        EXPECT_EQ(a[i].scored, b[i].scored);
        EXPECT_EQ(a[i].number, int(i + 1));
        EXPECT_EQ(a[i].level, b[i].level);
        EXPECT_DOUBLE_EQ(a[i].own, b[i].opponent);
        EXPECT_DOUBLE_EQ(a[i].opponent, b[i].own);
        EXPECT_EQ(a[i].ownWins, b[i].opponentWins);
        EXPECT_EQ(a[i].opponentWins, b[i].ownWins);
    }
    const auto endLines = [&firstSeries](const Player& p) {
        std::vector<std::string> over;
        for (const auto& line : firstSeries(p))
            if (line.rfind("series over", 0) == 0) over.push_back(line);
        return over;
    };
    // Where the run was long enough for the whole series: it ended as the rules say (after two rounds
    // unless they were tied at one or more each), on both sides.
    ASSERT_EQ(endLines(ann).size(), endLines(bob).size());
    if (endLines(ann).empty()) return;
    ASSERT_TRUE(a.back().scored);
    const Round& last = a.back();
    if (a.size() == 2) {
        EXPECT_FALSE(a[1].ownWins == a[1].opponentWins && a[1].ownWins >= 1);
    }

    // Both services keep the result: a win and its rating on one side, a loss on the other; a tie gives
    // both half the rating change of equal ratings (6 / 2); nobody winning a round is a loss for both.
    const auto sa = ann.Scores(), sb = bob.Scores();
    using namespace ZellCore::ProgressKeys;
    if (last.ownWins > last.opponentWins || last.opponentWins > last.ownWins) {
        const bool annWon = last.ownWins > last.opponentWins;
        const auto& winner = annWon ? sa : sb;
        const auto& loser = annWon ? sb : sa;
        EXPECT_EQ(Score(winner, VersusWinsBoard), 1);
        EXPECT_EQ(Score(winner, VersusRatingBoard), 6);
        EXPECT_EQ(Score(winner, VersusLossesBoard), 0);
        EXPECT_EQ(Score(loser, VersusLossesBoard), 1);
        EXPECT_EQ(Score(loser, VersusWinsBoard), 0);
        EXPECT_EQ(Score(loser, VersusRatingBoard), 0);
    } else if (last.ownWins >= 1) {
        for (const auto* s : {&sa, &sb}) {
            EXPECT_EQ(Score(*s, VersusRatingBoard), 3);
            EXPECT_EQ(Score(*s, VersusWinsBoard) + Score(*s, VersusLossesBoard), 0);
        }
    } else {
        for (const auto* s : {&sa, &sb}) {
            EXPECT_EQ(Score(*s, VersusLossesBoard), 1);
            EXPECT_EQ(Score(*s, VersusRatingBoard), 0);
        }
    }
}

// Both games start together with the same script: the title's two-player button, then the quick match.
// The first to search waits at the address, the other connects; from there the race session runs the
// series (notice, race, between rounds) by itself while the racers drive on their own, and the two sides
// agree on every round and the series' result.
// After the series Ann asks for a rematch and takes it back: she taps the rematch button's place and then the
// cancel button's every half second from the first race on until frame 8,000 (in a race a tap only thrusts; on the
// result screen the first asks, the next takes it back, and the button is gone). Bob's game is told: its question about
// Ann's request goes (where it came up at all). From frame 8,600 Bob taps his rematch button's place; Ann's game asks
// her, and she holds the question over a minute (4,200 frames) before she accepts. The match stays up all that time:
// both start the rematch, and Ann, who stops first, never sees Bob leave. Were Bob's frames to run on without serving
// the link, his run would get ahead of hers by the alert's length and end while hers still races. One run of the two
// games serves all these checks.
TEST(VersusRunTest, TwoGamesRaceASeriesAgreeOnItAndARematchRequestTakenBackGoesAndOneAnsweredAfterAMinuteStartsOnBothSides) {
    const int port = FreePort();
    ASSERT_GT(port, 0);
    const std::string address = "127.0.0.1:" + std::to_string(port);
    const Player ann("AnnAsks"), bob("BobHolds");
    const int bobAsks = 8600, annAnswers = bobAsks + 4200, annFrames = annAnswers + 600, bobFrames = annFrames + 300;
    const auto tap = [](int frame, int x, int y) {
        const std::string at = " 0 " + std::to_string(x) + " " + std::to_string(y) + "\n";
        return std::to_string(frame) + " touch down" + at + std::to_string(frame + 2) + " touch up" + at;
    };
    std::string annTaps, bobTaps;
    for (int frame = 3000; frame < 8000; frame += 30) annTaps += tap(frame, 240, 128) + tap(frame + 15, 240, 236);
    for (int frame = bobAsks; frame < bobAsks + 400; frame += 30) bobTaps += tap(frame, 240, 128);
    const auto annScript = SeriesScriptWith("rematch-ask", "# the rematch button, then the cancel button, again and again\n" + annTaps +
                                                               std::to_string(annAnswers) + " alert 1  # accepts Bob's rematch\n");
    const auto bobScript = SeriesScriptWith("rematch-hold", "# the rematch button\n" + bobTaps);
    // Pictures on the way, for a look when it fails: Bob's result screen once Ann has taken hers back, Ann's while she
    // holds Bob's question, and both at their runs' ends.
    const auto shot = [](const Player& p, int frame) {
        return "--screenshot-at " + std::to_string(frame) + ":" + (fs::path(ZELL_RUN_DIR) / (p.name + "-" + std::to_string(frame) + ".png")).string();
    };
    ASSERT_TRUE(RunBoth(ann.Command(address, annFrames, annScript, shot(ann, annAnswers - 10) + " " + shot(ann, annFrames - 1)),
                        bob.Command(address, bobFrames, bobScript, shot(bob, bobAsks - 10) + " " + shot(bob, annFrames - 1))));

    ExpectTheSeriesAgrees(ann, bob);
    if (HasFatalFailure()) return;

    // Nobody left or timed out, and Bob's frames kept counting to Ann's run the whole time.
    for (const auto& line : ann.Lines("match: ")) {
        EXPECT_EQ(line.find("left the match"), std::string::npos) << line;
        EXPECT_EQ(line.find("no longer hold"), std::string::npos) << line;
    }
    for (const Player* p : {&ann, &bob})
        for (const auto& line : p->SessionLines()) EXPECT_EQ(line.find("the match ends"), std::string::npos) << p->name << ": " << line;
    const auto starts = [](const Player& p) {
        std::vector<std::string> levels;
        const std::regex first(R"(round 1 on level (\d+-\d+))");
        for (const auto& line : p.SessionLines()) {
            std::smatch m;
            if (std::regex_match(line, m, first)) levels.push_back(m[1]);
        }
        return levels;
    };
    const auto a = starts(ann), b = starts(bob);
    ASSERT_EQ(a.size(), 2u) << "Ann's log: " << ann.log;
    EXPECT_EQ(a, b) << "Bob's log: " << bob.log;
    // Bob's question about Ann's request went with her taking it back, wherever it came up; Ann was asked once, about
    // Bob's.
    const std::string question = "\"Rematch\": ";
    std::vector<std::string> bobs = bob.Lines("alert " + question), anns = ann.Lines("alert " + question);
    for (size_t i = 0; i < bobs.size(); i += 2) {
        EXPECT_EQ(bobs[i].rfind("AnnAsks wants a rematch", 0), 0u) << bobs[i];
        ASSERT_LT(i + 1, bobs.size()) << "Bob's question stayed up: " << bob.log;
        EXPECT_EQ(bobs[i + 1], "taken down");
    }
    ASSERT_EQ(anns.size(), 1u) << ann.log;
    EXPECT_EQ(anns[0].rfind("BobHolds wants a rematch", 0), 0u) << anns[0];
}

}  // namespace
