/*
 * Runs a local game service whose state lives in memory and is saved whole to one JSON file after
 * each accepted report. Construction loads that file or creates a player id. Requests pass through
 * Later, which runs them on the main run loop; there they check reachability, use or change the
 * maps, and call the completion last. The plain getters read the same maps at once. Nothing here
 * locks, so calls from other threads would race with those replies.
 */
#include "platform/gameservice/GameService.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Identifiers.h"
#include "platform/host/Folders.h"
#include "platform/host/RunLoop.h"

namespace Platform {
namespace {

// A function-local static is built on first use, so it does not depend on the order in which other
// files' statics are initialised.
std::unique_ptr<GameService>& SharedSlot() {
    static std::unique_ptr<GameService> shared;
    return shared;
}

std::string& PlayerNameSlot() {
    static std::string name;
    return name;
}

std::string LoginName() {
    // getpwuid returns storage that a later call may overwrite, so the name is copied into a
    // string straight away.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name && *entry->pw_name) return entry->pw_name;
    if (const char* user = std::getenv("USER"); user && *user) return user;
    return "Player";
}

}  // namespace

GameService& GameService::Shared() {
    auto& shared = SharedSlot();
    // Folder and name are taken only at creation, so SetPlayerName must come before the first
    // call, or before the next one after ResetShared, to have an effect here.
    if (!shared) shared = std::make_unique<GameService>(Folders::Documents(), PlayerName());
    return *shared;
}

void GameService::ResetShared() { SharedSlot().reset(); }

void GameService::SetPlayerName(const std::string& name) { PlayerNameSlot() = name; }

std::string GameService::PlayerName() { return PlayerNameSlot().empty() ? LoginName() : PlayerNameSlot(); }

GameService::GameService(std::string folder, std::string playerName)
    : folder_(std::move(folder)), alias_(std::move(playerName)) {
    if (alias_.empty()) alias_ = LoginName();
    Read();
    // The id is still empty when no file could be used. Writing the new one at once lets the next
    // launch find it.
    if (playerId_.empty()) {
        playerId_ = "G:" + Uuid::NewString();
        Write();
    }
}

// Queued replies hold this flag weakly and check it before touching the service. Clearing the
// value also covers a reply that is still running and keeps the flag itself alive.
GameService::~GameService() { *alive_ = false; }

std::string GameService::Path() const { return folder_ + Folders::DirectorySeparator + FileName; }

// Missing keys and wrong types throw inside the JSON library and end as false here. The maps may
// be partly filled by then, so callers pass temporaries and drop them on failure; playerId is
// assigned only once everything has passed.
bool GameService::Parse(const std::string& text, std::string& playerId, std::map<std::string, Board>& boards,
                        std::map<std::string, Achievement>& achievements, std::string* why) {
    try {
        const auto doc = nlohmann::json::parse(text);
        const std::string id = doc.at("player").get<std::string>();
        for (const auto& [category, board] : doc.at("leaderboards").items()) {
            Board b;
            b.Reports = board.at("reports").get<int64_t>();
            for (const auto& [player, best] : board.at("best").items()) b.Best[player] = best.get<int64_t>();
            boards[category] = std::move(b);
        }
        for (const auto& [key, entry] : doc.at("achievements").items()) {
            Achievement a{entry.at("percent").get<double>(), entry.at("reports").get<int64_t>()};
            if (!std::isfinite(a.Percent)) throw std::runtime_error("a percent is not a number");
            achievements[key] = a;
        }
        if (id.empty()) throw std::runtime_error("no player id");
        playerId = id;
        return true;
    } catch (const std::exception& e) {
        if (why) *why = e.what();
        return false;
    }
}

// Uses the same parser as Read with throwaway results, so the two cannot disagree.
bool GameService::Takes(const std::string& text) {
    std::string id;
    std::map<std::string, Board> boards;
    std::map<std::string, Achievement> achievements;
    return Parse(text, id, boards, achievements, nullptr);
}

void GameService::Read() {
    const auto bytes = AtomicFile::ReadKeptOrLog("gameservice", Path(), MaxFileBytes);
    if (!bytes) return;
    // Parsed into locals first, so a file that fails halfway leaves the members untouched.
    std::string id, why;
    std::map<std::string, Board> boards;
    std::map<std::string, Achievement> achievements;
    if (!Parse(*bytes, id, boards, achievements, &why)) {
        // A damaged file is kept aside; the service starts empty with a new player id.
        AtomicFile::SetAsideOrLog("gameservice", Path(), why);
        return;
    }
    playerId_ = id;
    boards_ = std::move(boards);
    achievements_ = std::move(achievements);
}

bool GameService::Write() const {
    // An explicit object is written as {} when there are no boards; a default JSON value would be
    // written as null.
    nlohmann::json boards = nlohmann::json::object();
    for (const auto& [category, board] : boards_) boards[category] = {{"best", board.Best}, {"reports", board.Reports}};
    nlohmann::json achievements = nlohmann::json::object();
    for (const auto& [key, a] : achievements_) achievements[key] = {{"percent", a.Percent}, {"reports", a.Reports}};
    const nlohmann::json doc = {{"player", playerId_}, {"leaderboards", boards}, {"achievements", achievements}};
    // Text that is not valid UTF-8 would make dump throw; with this handler the bad bytes become
    // replacement characters.
    return AtomicFile::WriteOrLog("gameservice", Path(), doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

void GameService::Later(std::function<void()> call) {
    // The queued call captures the flag and not just the service, since the service may be gone
    // when the delay ends.
    std::weak_ptr<bool> alive = alive_;
    RunLoop::Main().PerformAfter(ReplyDelayTicks, [alive, call = std::move(call)] {
        if (auto flag = alive.lock(); flag && *flag) call();
    });
}

void GameService::Authenticate(Done done) {
    Later([this, done = std::move(done)] {
        // Reachability is judged when the reply is due, not when the request was made. A failed
        // attempt also ends an earlier sign-in.
        authenticated_ = reachable_;
        if (done) done(authenticated_);
    });
}

void GameService::ReportScore(const std::string& category, int64_t value, Done done) {
    Later([this, category, value, done = std::move(done)] {
        bool ok = reachable_ && authenticated_;
        if (ok) {
            Board& board = boards_[category];
            // emplace stores a value only if the player has none, so a first score counts even
            // when negative. Reports of 50, 30 and 70 leave a best of 50, 50 and 70, and Reports
            // at 3.
            auto [it, added] = board.Best.emplace(playerId_, value);
            if (!added && value > it->second) it->second = value;
            ++board.Reports;
            // Success is reported only if the file was written too.
            ok = Write();
        }
        if (done) done(ok);
    });
}

void GameService::ReportAchievement(const std::string& id, double percent, Done done) {
    Later([this, id, percent, done = std::move(done)] {
        // NaN and infinities are refused before they can reach the stored percent.
        bool ok = reachable_ && authenticated_ && std::isfinite(percent);
        if (ok) {
            Achievement& a = achievements_[id];
            // A new entry starts at 0 and progress never falls: with 40 stored, a report of 120 is
            // clamped to 100, and a later 60 leaves it at 100.
            a.Percent = std::max(a.Percent, std::clamp(percent, 0.0, 100.0));
            ++a.Reports;
            ok = Write();
        }
        if (done) done(ok);
    });
}

void GameService::LoadScores(const std::string& category, const std::vector<std::string>& playerIds, ScoresDone done) {
    Later([this, category, playerIds, done = std::move(done)] {
        if (!reachable_ || !authenticated_) {
            if (done) done(std::nullopt);
            return;
        }
        // Players without a score are skipped, so positions need not match playerIds: three ids
        // with one unknown give two scores. An empty list is still a success; only nullopt means
        // failure.
        std::vector<int64_t> scores;
        for (const auto& player : playerIds)
            if (auto score = Score(category, player)) scores.push_back(*score);
        if (done) done(std::move(scores));
    });
}

void GameService::LoadAlias(const std::string& playerId, AliasDone done) {
    Later([this, playerId, done = std::move(done)] {
        std::optional<std::string> alias;
        // Sign-in is not required here. An unknown player and an unreachable service both give
        // nullopt.
        if (reachable_) {
            if (playerId == playerId_) alias = alias_;
            else if (auto it = knownPlayers_.find(playerId); it != knownPlayers_.end()) alias = it->second;
        }
        if (done) done(alias);
    });
}

void GameService::RememberPlayer(const std::string& playerId, const std::string& alias) {
    // The local player's alias is kept separately, so that id is ignored. Remembered names replace
    // earlier ones and are not saved to the file.
    if (!playerId.empty() && playerId != playerId_) knownPlayers_[playerId] = alias;
}

std::optional<int64_t> GameService::Score(const std::string& category, const std::string& playerId) const {
    // find leaves the map alone, where operator[] would add an empty board for an unknown
    // category.
    auto board = boards_.find(category);
    if (board == boards_.end()) return std::nullopt;
    auto it = board->second.Best.find(playerId);
    if (it == board->second.Best.end()) return std::nullopt;
    return it->second;
}

std::optional<double> GameService::AchievementPercent(const std::string& id) const {
    auto it = achievements_.find(id);
    if (it == achievements_.end()) return std::nullopt;
    return it->second.Percent;
}

int64_t GameService::ScoreReports(const std::string& category) const {
    auto it = boards_.find(category);
    return it == boards_.end() ? 0 : it->second.Reports;
}

int64_t GameService::AchievementReports(const std::string& id) const {
    auto it = achievements_.find(id);
    return it == achievements_.end() ? 0 : it->second.Reports;
}

std::map<std::string, double> GameService::Achievements() const {
    std::map<std::string, double> out;
    for (const auto& [key, a] : achievements_) out[key] = a.Percent;
    return out;
}

std::map<std::string, int64_t> GameService::LocalScores() const {
    std::map<std::string, int64_t> out;
    // Boards where the local player has no score are left out rather than listed as 0.
    for (const auto& [category, board] : boards_)
        if (auto it = board.Best.find(playerId_); it != board.Best.end()) out[category] = it->second;
    return out;
}

}  // namespace Platform
