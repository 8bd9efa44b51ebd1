#pragma once
// The save-store keys of the player's progress, the leaderboard categories and the achievement keys that
// go with them. Every reader and writer of these entries (progress, the race screen, the selection
// screens, the shop) names them from here. World numbers and level numbers count from 1, item indices
// from 0; numbers are written in plain decimal.
#include <cstdint>
#include <string>

namespace ZellCore::ProgressKeys {

inline constexpr const char* EarnedCoins = "CoinsEarned";
inline constexpr const char* PurchasedCoins = "CoinsPurchased";
inline constexpr const char* SpentCoins = "CoinsSpent";
inline constexpr const char* DoubleCoins = "DoubleCoins";
inline constexpr const char* EquippedLookA = "EquippedLookA";
inline constexpr const char* EquippedLookB = "EquippedLookB";
inline constexpr const char* FinishedRaces = "FinishedRaces";

inline constexpr const char* LevelScorePrefix = "Score";
inline constexpr const char* LevelTimePrefix = "Time";
inline constexpr const char* LevelRatingPrefix = "Rating";
inline constexpr const char* LevelSeparator = "_";
inline constexpr const char* WorldStartSuffix = "_S";
inline constexpr const char* WorldPrefix = "World";
inline constexpr const char* WorldRatingSuffix = "RatingTotal";
inline constexpr const char* WorldScoreSuffix = "ScoreTotal";
inline constexpr const char* WorldUnlockSuffix = "Unlocked";
inline constexpr const char* ItemAPrefix = "OwnedLookA";
inline constexpr const char* ItemBPrefix = "OwnedLookB";
inline constexpr int32_t ItemSlots = 50;

// A level counts as opened once its best-score entry exists.
inline std::string LevelScore(int32_t world, int32_t level) {
    return LevelScorePrefix + std::to_string(world) + LevelSeparator + std::to_string(level);
}
inline std::string LevelTime(int32_t world, int32_t level) {
    return LevelTimePrefix + std::to_string(world) + LevelSeparator + std::to_string(level);
}
inline std::string LevelRating(int32_t world, int32_t level) {
    return LevelRatingPrefix + std::to_string(world) + LevelSeparator + std::to_string(level);
}
inline std::string WorldStart(int32_t world) { return LevelScorePrefix + std::to_string(world) + WorldStartSuffix; }
inline std::string WorldRatingTotal(int32_t world) { return WorldPrefix + std::to_string(world) + WorldRatingSuffix; }
inline std::string WorldScoreTotal(int32_t world) { return WorldPrefix + std::to_string(world) + WorldScoreSuffix; }
inline std::string WorldUnlocked(int32_t world) { return WorldPrefix + std::to_string(world) + WorldUnlockSuffix; }
inline std::string OwnedItemA(int32_t index) { return ItemAPrefix + std::to_string(index); }
inline std::string OwnedItemB(int32_t index) { return ItemBPrefix + std::to_string(index); }

// Leaderboard categories.
inline constexpr const char* WorldRatingBoardPrefix = "zell.world.rating";
inline constexpr const char* VersusRatingBoard = "zell.versus.rating";
inline constexpr const char* VersusWinsBoard = "zell.versus.wins";
inline constexpr const char* VersusLossesBoard = "zell.versus.losses";
inline std::string WorldRatingBoard(int32_t world) { return WorldRatingBoardPrefix + std::to_string(world); }

// Achievement keys of progress, in the order they are advanced.
inline constexpr const char* CoinAchievements[3] = {"coins1", "coins2", "coins3"};
inline constexpr const char* SpendAchievements[2] = {"spend1", "spend2"};
// One step for each level of the world brought to gold or better (rating 3 or 4).
inline constexpr const char* WorldAchievements[4] = {"world1", "world2", "world3", "world4"};
// Worlds 2 to 4 reached: one step each time the world's level list opens.
inline constexpr const char* WorldReachedAchievements[3] = {"reach2", "reach3", "reach4"};
inline constexpr const char* TopRatingsAchievement = "toprating";

// Achievement keys of the level objects.
inline constexpr const char* DirectionAchievement = "arrows";
inline constexpr const char* ForceFieldAchievement = "fields";
inline constexpr const char* SmashAchievement = "smash";
inline constexpr const char* BumperAchievement = "bumpers";
inline constexpr const char* FloatingBlockAchievement = "floaters";
inline constexpr const char* AirVentAchievement = "vents";

}  // namespace ZellCore::ProgressKeys
