/*
 * Passes the race's service calls on to static classes and keeps no data of its own. Constructing
 * it joins the achievement table to the game service in both directions: the percentages the table
 * submits go out as reports, and the service side can ask for the list of achievements. Progress
 * given to AddAchievementProgress stays in the table until SubmitAchievements.
 */
#include "services/GameServices.h"

#include <cstdio>

#include "framework/core/Exceptions.h"
#include "services/Cheats/CheatManager.h"
#include "services/GameKit/GCAchievements.h"
#include "services/GameKit/GCLeaderboard.h"
#include "services/GameKit/GCMatchMaker.h"
#include "services/GameKit/GameCenterSession.h"
#include "services/Progress/AchievementTable.h"

namespace ZellCore {

using Quenby::APIs::GameKit::GCAchievements;
using Quenby::APIs::GameKit::GCLeaderboard;
using Quenby::APIs::GameKit::GCMatchMaker;

GameServices::GameServices() {
    Progress::AchievementTable::Report = [](const std::string& id, const std::string& name, float percent) {
        GCAchievements::Report(id, name, percent);
    };
    // The list is built anew at each call, so it follows a table loaded after construction. Its
    // ids come from the same GameCenterId that Submit uses, so list and reports agree.
    GCAchievements::Catalogue = [] {
        std::vector<GCAchievements::Listed> listed;
        for (const auto& [key, info] : Progress::AchievementTable::Records())
            listed.push_back({Progress::AchievementTable::GameCenterId(key), info.Name});
        return listed;
    };
}

// Both hooks stay installed afterwards; their lambdas capture nothing, so they do not depend on
// this object.
GameServices::~GameServices() = default;

int32_t GameServices::ActiveCheat() const { return int32_t(Cheats::CheatManager::ActiveCheat()); }

bool GameServices::InMatch() const { return GCMatchMaker::InMatch; }

std::string GameServices::LocalPlayerName() const { return Services::GameCenterSession::DisplayName(); }

void GameServices::AddAchievementProgress(const std::string& key, int32_t amount) {
    try {
        Progress::AchievementTable::AddProgress(key, amount);
    } catch (const Corbel::Framework::KeyNotFoundException& e) {
        std::fprintf(stderr, "achievements: %s\n", e.what());
    }
}

void GameServices::SubmitAchievements() { Progress::AchievementTable::Submit(); }

void GameServices::ReportScore(int64_t value, const std::string& category) {
    GCLeaderboard::ReportScore(value, category, nullptr);
}

void GameServices::LoadScore(const std::string& category, ScoresCallback callback) {
    GCLeaderboard::LoadScore(category, std::move(callback));
}

void GameServices::SignIn(ServiceCallback callback) { Services::GameCenterSession::SignIn(std::move(callback)); }

bool GameServices::SignedIn() const { return Services::GameCenterSession::SignedIn(); }

}  // namespace ZellCore
