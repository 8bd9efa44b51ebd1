#pragma once
// The game service stand-in: one local player, leaderboards and achievements kept in "gameservice.json"
// in the Documents folder. The player's name is the host's --player (the login name without it); the
// player's id is made once and kept in the same file, so it stays the same across launches. Every write is
// crash-safe (temporary file, fsync, rename, folder fsync). Completions never run inside the call: they are
// delivered later on the main run loop, as a real service answers. While unreachable every request fails.
// A leaderboard keeps each player's highest score; an achievement keeps its highest percent.
// What it does not do: there is no server, so only players met in a match are known besides the local
// one, and their scores are not known here; there are no friends, invitations or time scopes.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

class GameService {
public:
    static constexpr const char* FileName = "gameservice.json";
    // A board's best of each player and an achievement's percent: a hundred bytes a player. Past this the file is
    // no service file of this game's (it would be a hundred thousand players on one board).
    static constexpr std::uint64_t MaxFileBytes = 16 << 20;
    // How long after a request its completion arrives (100 ns ticks; 0.1 s).
    static constexpr int64_t ReplyDelayTicks = 1'000'000;

    using Done = std::function<void(bool ok)>;
    using ScoresDone = std::function<void(std::optional<std::vector<int64_t>> scores)>;
    using AliasDone = std::function<void(std::optional<std::string> alias)>;

    // The service of the Documents folder (Folders::Documents()), made on first use.
    static GameService& Shared();
    // Drops the shared service (a restart, for tests); pending completions of it are not delivered.
    static void ResetShared();
    // The local player's display name (--player); empty: the login name.
    static void SetPlayerName(const std::string& name);
    static std::string PlayerName();

    // Whether text is a service file the reader takes (one it does not set aside as damaged).
    static bool Takes(const std::string& text);

    // Reads (or starts) the service file in the folder.
    GameService(std::string folder, std::string playerName);
    ~GameService();
    GameService(const GameService&) = delete;
    GameService& operator=(const GameService&) = delete;

    void SetReachable(bool on) { reachable_ = on; }
    bool IsReachable() const { return reachable_; }

    // Signs the local player in; fails while unreachable.
    void Authenticate(Done done);
    bool IsAuthenticated() const { return authenticated_; }
    const std::string& LocalPlayerId() const { return playerId_; }
    const std::string& LocalPlayerAlias() const { return alias_; }

    // Fail unless signed in and reachable; a success is kept in the file before it is reported.
    void ReportScore(const std::string& category, int64_t value, Done done);
    void ReportAchievement(const std::string& id, double percent, Done done);
    // The players' scores on the category, in the order given, for those who have one.
    void LoadScores(const std::string& category, const std::vector<std::string>& playerIds, ScoresDone done);
    // A known player's display name: the local player or one met in a match.
    void LoadAlias(const std::string& playerId, AliasDone done);
    void RememberPlayer(const std::string& playerId, const std::string& alias);

    // What the service holds, read at once (for the game's own views and for tests).
    std::optional<int64_t> Score(const std::string& category, const std::string& playerId) const;
    std::optional<double> AchievementPercent(const std::string& id) const;
    // How many reports the service accepted for a category or an achievement.
    int64_t ScoreReports(const std::string& category) const;
    int64_t AchievementReports(const std::string& id) const;
    std::map<std::string, double> Achievements() const;
    std::map<std::string, int64_t> LocalScores() const;
    std::string Path() const;

private:
    struct Board {
        std::map<std::string, int64_t> Best;  // player id -> highest score
        int64_t Reports = 0;
    };
    struct Achievement {
        double Percent = 0;
        int64_t Reports = 0;
    };
    // The service file's text read into the three; false (with why) for text that is not one.
    static bool Parse(const std::string& text, std::string& playerId, std::map<std::string, Board>& boards,
                      std::map<std::string, Achievement>& achievements, std::string* why);
    void Read();
    bool Write() const;
    void Later(std::function<void()> call);

    std::string folder_;
    std::string playerId_;
    std::string alias_;
    std::map<std::string, Board> boards_;
    std::map<std::string, Achievement> achievements_;
    std::map<std::string, std::string> knownPlayers_;
    bool reachable_ = true;
    bool authenticated_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Platform
