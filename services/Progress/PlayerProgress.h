#pragma once
// Everything the player has earned, over the save store: coins (earned plus purchased minus spent), the
// double-coins item, per-level best scores, times and ratings, per-world totals, owned and equipped looks,
// the finished-races count, and the two-player statistics (kept only on the leaderboards, read back after
// sign-in). Only EnableDoubleCoins, SpendCoins and AddPurchasedCoins save at once; every other change is
// written at the next save of the store. Keys are those of ProgressKeys. Counters and the balance stay inside
// the int range: a sum that would pass an end stops there.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/Utilities/Saturating.h"

namespace ZellCore {

class PlayerProgress {
public:
    static inline int32_t WorldCount = 4;
    static inline int32_t CoinMultiplier = 1;
    static inline int32_t VersusRating = 0;
    static inline int32_t VersusWins = 0;
    static inline int32_t VersusLosses = 0;

    static constexpr int32_t StartingCoins = 250;
    static constexpr int32_t LevelsPerWorld = 15;
    static constexpr int32_t MaxWorldRating = 60;
    static constexpr int32_t ItemsPerLevel = 3;
    static constexpr int32_t MaxLevelRating = 4;

    // The rating (0 to 4) of a finishing time on the current level; the race screen installs the level's
    // thresholds. Until then every time rates 0.
    static inline std::function<int32_t(float)> RatingForTime;

    // Creates every missing fixed and per-world entry; saves nothing.
    static void Load();

    static int32_t GetEarnedCoins();
    static int32_t GetPurchasedCoins();
    static int32_t GetSpentCoins();
    static int32_t GetCoins();
    static bool HasDoubleCoins();
    static void EnableDoubleCoins();
    static int32_t GetFinishCount();
    static void IncrementFinishCount();
    // The equipped looks; a stored look the catalogue does not have reads as the default look, 0.
    static int32_t GetEquippedLookA();
    static int32_t GetEquippedLookB();
    static void SetEquippedLookA(int32_t item);
    static void SetEquippedLookB(int32_t item);
    static int32_t CountOwnedItemsA();
    static int32_t CountOwnedItemsB();
    static bool IsWorldUnlocked(int32_t world);
    // Levels of the world with a best time.
    static int32_t CountLevelsDone(int32_t world);
    // The level's best time; a stored time no race can take (not above 0, or not finite) reads as none.
    static std::optional<float> GetBestTime(int32_t world, int32_t level);
    // The level's best count of items and its rating (0 to MaxLevelRating); a stored count below 0 or a rating
    // outside its range reads as none. An edited level may hold more than ItemsPerLevel items.
    static int32_t GetLevelScore(int32_t world, int32_t level);
    static std::optional<int32_t> GetLevelRating(int32_t world, int32_t level);
    static int32_t GetWorldScore(int32_t world);
    static int32_t GetTotalScore();

    static void SpendCoins(int32_t amount);
    static void AddPurchasedCoins(int32_t amount, const std::string& title);
    static void AddRewardCoins(int32_t amount, const std::string& title);
    static void AddRaceCoins(int32_t amount, const std::string& title);
    static void RecordLevelScore(int32_t score, int32_t world, int32_t level);
    static void RecordLevelTime(float time, int32_t world, int32_t level);

    static void LoadVersusStats();
    static void AddVersusRating(int32_t change, const std::string& title);
    static void AddVersusWin();
    static void AddVersusLoss();
    static int32_t GetVersusMatchCount() { return Quenby::Utilities::SaturatingAdd(VersusWins, VersusLosses); }
    static int32_t GetRatingTier();
    static int32_t GetMatchPlayerGroup() { return (GetRatingTier() << 16) + 2; }

    // The texts of the coin and rating toasts (the balance is the one after the change).
    static std::string PurchasedCoinsText(int32_t amount, int32_t balance);
    static std::string RewardCoinsText(int32_t amount, int32_t balance);
    static std::string RaceCoinsText(int32_t shown, bool doubled, int32_t balance);
    static std::string VersusRatingText(int32_t change, int32_t rating);
};

}  // namespace ZellCore
