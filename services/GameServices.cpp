#include "services/GameServices.h"

#include <cstdio>

#include "framework/core/Exceptions.h"
#include "services/Cheats/CheatManager.h"
#include "services/Progress/AchievementTable.h"

namespace ZellCore {

int32_t GameServices::ActiveCheat() const { return int32_t(Cheats::CheatManager::ActiveCheat()); }

void GameServices::AddAchievementProgress(const std::string& key, int32_t amount) {
    try {
        Progress::AchievementTable::AddProgress(key, amount);
    } catch (const Corbel::Framework::KeyNotFoundException& e) {
        std::fprintf(stderr, "achievements: %s\n", e.what());
    }
}

void GameServices::SubmitAchievements() { Progress::AchievementTable::Submit(); }

void GameServices::ReportScore(int64_t value, const std::string& category) {
    std::fprintf(stderr, "score %s: %lld\n", category.c_str(), static_cast<long long>(value));
}

}  // namespace ZellCore
