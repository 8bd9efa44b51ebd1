/*
 * Reads and changes the player's saved state through typed helpers over the key/value store. Load
 * must come first: it creates the entries that GetInt and AddInt require, since those throw on a
 * missing key, while per-level entries are created on first record and read as none before that.
 * Level results also move the world totals by the difference from the old result, so the two must
 * change together. Coins and ratings feed achievements and leaderboards through the current
 * RaceServices. The versus counters live in memory and are reported as full totals.
 */
#include "services/Progress/PlayerProgress.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "content/ContentNames.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/Saturating.h"
#include "engine/UI/Toast.h"
#include "engine/UI/ToastQueue.h"
#include "services/Race/RaceServices.h"
#include "services/Progress/ProgressKeys.h"

namespace ZellCore {

using Quenby::Storage::KeyValueStore;
using Quenby::Utilities::ClampToInt32;
using Quenby::Utilities::SaturatingAdd;
using Quenby::Utilities::SaturatingMultiply;
namespace Keys = ProgressKeys;

namespace {

Gameplay::RaceServices& ProgressServices() { return Gameplay::RaceServices::Current(); }

// A value of another kind (saved so by an older build) reads as 0; a missing key throws KeyNotFoundException.
int32_t GetInt(const std::string& key) {
    if (const int32_t* value = KeyValueStore::Find<int32_t>(key)) return *value;
    // Called only for its exception when the key is missing; the result is dropped, and a value of
    // another kind goes on to return 0.
    KeyValueStore::Get(key);
    return 0;
}
// For entries Load does not create, such as the score of a level not yet played.
int32_t GetIntOrZero(const std::string& key) { return KeyValueStore::GetOr<int32_t>(key, 0); }
void SetInt(const std::string& key, int32_t value) { KeyValueStore::Set(key, value); }
// The read comes first, so a missing key throws before anything is written.
void AddInt(const std::string& key, int32_t amount) { SetInt(key, SaturatingAdd(GetInt(key), amount)); }
void SetDefault(const std::string& key, Quenby::Storage::StoreValue value) {
    if (!KeyValueStore::ContainsKey(key)) KeyValueStore::Set(key, std::move(value));
}

void ShowCoinToast(const std::string& title, const std::string& text, float hold, const std::string& icon) {
    ZellCore::UI::ToastQueue::Show(std::make_shared<ZellCore::UI::AchievementToast>(title, text, hold, icon));
}

// Only counts the progress; unlike SpendCoins, the callers in this file leave submitting and
// saving to a later step.
void AdvanceCoinAchievements(int32_t amount) {
    for (const char* key : Keys::CoinAchievements) ProgressServices().AddAchievementProgress(key, amount);
}

// Ownership is the presence of the key, whatever its value, for slots 0 to ItemSlots - 1.
int32_t CountOwned(const char* prefix) {
    int32_t count = 0;
    for (int32_t i = 0; i < Keys::ItemSlots; ++i)
        if (KeyValueStore::ContainsKey(prefix + std::to_string(i))) ++count;
    return count;
}

// A score of a leaderboard load, when there is one; a value beyond 32 bits is held at the nearest end.
void TakeFirstScore(const std::optional<std::vector<int64_t>>& scores, int32_t& into) {
    // A failed or empty load leaves the counter as it was.
    if (!scores || scores->empty()) return;
    into = ClampToInt32(scores->front());
}

// A look the catalogue does not have (a store edited by hand, or written by another build) is worn as
// the default look.
int32_t CatalogueLook(int32_t stored) { return stored >= 0 && stored < ContentNames::LookCount ? stored : 0; }

}  // namespace

void PlayerProgress::Load() {
    WorldCount = 4;
    // Existing entries are kept, so loading again never resets progress. On a new store the
    // balance is 250 + 0 - 0 = 250.
    SetDefault(Keys::EarnedCoins, StartingCoins);
    // The explicit int32_t fixes the kind stored, which is the kind GetInt looks for.
    SetDefault(Keys::PurchasedCoins, int32_t(0));
    SetDefault(Keys::SpentCoins, int32_t(0));
    SetDefault(Keys::DoubleCoins, false);
    SetDefault(Keys::EquippedLookA, int32_t(0));
    SetDefault(Keys::EquippedLookB, int32_t(0));
    // The looks worn from the start are owned from the start.
    SetDefault(Keys::OwnedItemA(0), true);
    SetDefault(Keys::OwnedItemB(0), true);
    SetDefault(Keys::FinishedRaces, int32_t(0));
    SetDefault(Keys::WorldUnlocked(1), true);  // the first world is always open
    // The multiplier is not saved; it is derived from the stored item at each load.
    CoinMultiplier = HasDoubleCoins() ? 2 : 1;
    for (int32_t w = 1; w <= WorldCount; ++w) {
        SetDefault(Keys::WorldStart(w), int32_t(0));
        SetDefault(Keys::WorldRatingTotal(w), int32_t(0));
        SetDefault(Keys::WorldScoreTotal(w), int32_t(0));
    }
}

int32_t PlayerProgress::GetEarnedCoins() { return GetInt(Keys::EarnedCoins); }
int32_t PlayerProgress::GetPurchasedCoins() { return GetInt(Keys::PurchasedCoins); }
int32_t PlayerProgress::GetSpentCoins() { return GetInt(Keys::SpentCoins); }
int32_t PlayerProgress::GetCoins() {
    // Summed in 64 bits and clamped once at the end. With 2147483647 earned, 1000 purchased and
    // 5000 spent this gives 2147479647; stopping at the int limit after the first addition would
    // lose the 1000.
    return ClampToInt32(int64_t(GetEarnedCoins()) + GetPurchasedCoins() - int64_t(GetSpentCoins()));
}
bool PlayerProgress::HasDoubleCoins() { return KeyValueStore::GetOr(Keys::DoubleCoins, false); }

void PlayerProgress::EnableDoubleCoins() {
    KeyValueStore::Set(Keys::DoubleCoins, true);
    // Updates the cached multiplier too, so the next race coins are doubled without another Load.
    CoinMultiplier = 2;
    KeyValueStore::SaveOrLog("double coins");
}

int32_t PlayerProgress::GetFinishCount() { return GetInt(Keys::FinishedRaces); }
void PlayerProgress::IncrementFinishCount() { AddInt(Keys::FinishedRaces, 1); }
int32_t PlayerProgress::GetEquippedLookA() { return CatalogueLook(GetInt(Keys::EquippedLookA)); }
int32_t PlayerProgress::GetEquippedLookB() { return CatalogueLook(GetInt(Keys::EquippedLookB)); }
// Stored unchecked; the getter turns a look outside the catalogue into 0.
void PlayerProgress::SetEquippedLookA(int32_t item) { SetInt(Keys::EquippedLookA, item); }
void PlayerProgress::SetEquippedLookB(int32_t item) { SetInt(Keys::EquippedLookB, item); }
int32_t PlayerProgress::CountOwnedItemsA() { return CountOwned(Keys::ItemAPrefix); }
int32_t PlayerProgress::CountOwnedItemsB() { return CountOwned(Keys::ItemBPrefix); }
// As with owned items, the key's presence decides and its value is not read.
bool PlayerProgress::IsWorldUnlocked(int32_t world) { return KeyValueStore::ContainsKey(Keys::WorldUnlocked(world)); }

int32_t PlayerProgress::CountLevelsDone(int32_t world) {
    int32_t done = 0;
    for (int32_t level = 1; level <= LevelsPerWorld; ++level)
        if (GetBestTime(world, level)) ++done;
    return done;
}

std::optional<float> PlayerProgress::GetBestTime(int32_t world, int32_t level) {
    const float* time = KeyValueStore::Find<float>(Keys::LevelTime(world, level));
    // The finite test also removes NaN, which would pass the comparison with 0 and then block
    // every later time in RecordLevelTime.
    if (!time || !std::isfinite(*time) || *time <= 0.0f) return std::nullopt;
    return *time;
}

int32_t PlayerProgress::GetLevelScore(int32_t world, int32_t level) {
    return std::max(GetIntOrZero(Keys::LevelScore(world, level)), 0);
}

std::optional<int32_t> PlayerProgress::GetLevelRating(int32_t world, int32_t level) {
    const int32_t* rating = KeyValueStore::Find<int32_t>(Keys::LevelRating(world, level));
    if (!rating || *rating < 0 || *rating > MaxLevelRating) return std::nullopt;
    return *rating;
}

// Throws for a world whose total Load did not create, that is, outside 1 to WorldCount on a new
// store.
int32_t PlayerProgress::GetWorldScore(int32_t world) { return GetInt(Keys::WorldScoreTotal(world)); }

int32_t PlayerProgress::GetTotalScore() {
    int32_t total = 0;
    for (int32_t w = 1; w <= WorldCount; ++w) total = SaturatingAdd(total, GetWorldScore(w));
    return total;
}

void PlayerProgress::SpendCoins(int32_t amount) {
    // Spending raises a separate total and leaves the earned and purchased ones alone. The balance
    // is not checked here, so the caller has to do that first.
    AddInt(Keys::SpentCoins, amount);
    for (const char* key : Keys::SpendAchievements) ProgressServices().AddAchievementProgress(key, amount);
    // Submitted before the save, so the achievement progress that Submit puts in the store is
    // written together with the spent coins.
    ProgressServices().SubmitAchievements();
    KeyValueStore::SaveOrLog("spent coins");
}

void PlayerProgress::AddPurchasedCoins(int32_t amount, const std::string& title) {
    AddInt(Keys::PurchasedCoins, amount);
    // GetCoins runs after the addition, so the toast shows the new balance. Purchased coins do not
    // count towards the coin achievements.
    ShowCoinToast(title, PurchasedCoinsText(amount, GetCoins()), 2.5f, ContentNames::CoinIcon);
    KeyValueStore::SaveOrLog("purchased coins");
}

// The coin achievements count the coins credited: a reward is not doubled, so neither is its count.
void PlayerProgress::AddRewardCoins(int32_t amount, const std::string& title) {
    AddInt(Keys::EarnedCoins, amount);
    ShowCoinToast(title, RewardCoinsText(amount, GetCoins()), 1.5f, ContentNames::CoinIcon);
    AdvanceCoinAchievements(amount);
}

void PlayerProgress::AddRaceCoins(int32_t amount, const std::string& title) {
    // With the double-coins item, 30 coins credit 60; from a balance of 250 the toast reads "60
    // coins (doubled). You now have 310 coins!", and the achievements advance by 60.
    const int32_t credited = SaturatingMultiply(amount, CoinMultiplier);
    AddInt(Keys::EarnedCoins, credited);
    const bool doubled = HasDoubleCoins();
    ShowCoinToast(title, RaceCoinsText(doubled ? credited : amount, doubled, GetCoins()), 1.5f, ContentNames::CoinIcon);
    AdvanceCoinAchievements(credited);
}

void PlayerProgress::RecordLevelScore(int32_t score, int32_t world, int32_t level) {
    const std::string key = Keys::LevelScore(world, level);
    const int32_t old = GetLevelScore(world, level);
    // A missing score reads as 0, so a result of 0 is never recorded.
    if (old >= score) return;
    const std::string total = Keys::WorldScoreTotal(world);
    // Only the gain is added: a level going from 1 to 3 moves a world total of 20 to 22. This runs
    // before the level's score is written, so a world without a total throws here and leaves both
    // unchanged.
    SetInt(total, ClampToInt32(int64_t(GetInt(total)) + score - int64_t(old)));
    SetInt(key, score);
}

void PlayerProgress::RecordLevelTime(float time, int32_t world, int32_t level) {
    // No earlier time counts as infinity, so the first finite time is a best.
    const float old = GetBestTime(world, level).value_or(std::numeric_limits<float>::infinity());
    if (!(time < old)) return;  // an equal, larger or NaN time is no new best
    KeyValueStore::Set(Keys::LevelTime(world, level), time);
    const std::string ratingKey = Keys::LevelRating(world, level);
    const int32_t f = GetLevelRating(world, level).value_or(0);
    const int32_t g = RatingForTime ? RatingForTime(time) : 0;
    if (g > f) {
        const std::string totalKey = Keys::WorldRatingTotal(world);
        // The total grows by the difference: a rating going from 2 to 4 moves 30 to 32. The cap of
        // 60 is 15 levels at 4 each.
        const int32_t total = std::min(ClampToInt32(int64_t(GetInt(totalKey)) + g - int64_t(f)), MaxWorldRating);
        SetInt(totalKey, total);
        ProgressServices().ReportScore(total, Keys::WorldRatingBoard(world));
        // Counts when the rating crosses 3, so a rise from 2 to 4 counts here and below, while a
        // rise from 3 to 4 counts only below.
        if (g >= 3 && f < 3)
            ProgressServices().AddAchievement(world >= 1 && world <= 4 ? Keys::WorldAchievements[world - 1] : "");
        if (g == 4) ProgressServices().AddAchievement(Keys::TopRatingsAchievement);
    }
    SetInt(ratingKey, g);
}

void PlayerProgress::LoadVersusStats() {
    // Each answer replaces its counter when it arrives. The Add methods report counter plus change
    // as the new total, so the counters should be read back before a match result is added.
    ProgressServices().LoadScore(Keys::VersusRatingBoard, [](auto scores) { TakeFirstScore(scores, VersusRating); });
    ProgressServices().LoadScore(Keys::VersusWinsBoard, [](auto scores) { TakeFirstScore(scores, VersusWins); });
    ProgressServices().LoadScore(Keys::VersusLossesBoard, [](auto scores) { TakeFirstScore(scores, VersusLosses); });
}

void PlayerProgress::AddVersusRating(int32_t change, const std::string& title) {
    const int32_t rating = SaturatingAdd(VersusRating, change);
    ShowCoinToast(title, VersusRatingText(change, rating), 3.0f, "");
    VersusRating = rating;
    // The board receives the new rating, not the change: 98 with a change of 5 reports 103.
    ProgressServices().ReportScore(VersusRating, Keys::VersusRatingBoard);
}

void PlayerProgress::AddVersusWin() {
    VersusWins = SaturatingAdd(VersusWins, 1);
    ProgressServices().ReportScore(VersusWins, Keys::VersusWinsBoard);
}

void PlayerProgress::AddVersusLoss() {
    VersusLosses = SaturatingAdd(VersusLosses, 1);
    ProgressServices().ReportScore(VersusLosses, Keys::VersusLossesBoard);
}

// Tier 1 is up to 25, tier 2 is 26 to 100, and tier 3 starts at 101. GetMatchPlayerGroup puts the
// tier above the low 16 bits and adds 2, so tier 2 gives 131072 + 2 = 131074.
int32_t PlayerProgress::GetRatingTier() {
    if (VersusRating > 100) return 3;
    if (VersusRating < 26) return 1;
    return 2;
}

std::string PlayerProgress::PurchasedCoinsText(int32_t amount, int32_t balance) {
    return std::to_string(amount) + " coins added. You now have " + std::to_string(balance) + " coins!";
}

std::string PlayerProgress::RewardCoinsText(int32_t amount, int32_t balance) {
    return "You earned " + std::to_string(amount) + " coins. You now have " + std::to_string(balance) + " coins!";
}

std::string PlayerProgress::RaceCoinsText(int32_t shown, bool doubled, int32_t balance) {
    return std::to_string(shown) + (doubled ? " coins (doubled). You now have " : " coins. You now have ") +
           std::to_string(balance) + " coins!";
}

std::string PlayerProgress::VersusRatingText(int32_t change, int32_t rating) {
    // Both 1 and -1 take the singular; 0 takes the plural. A loss keeps its minus sign, as in "-1
    // rating point".
    const bool one = change == 1 || change == -1;
    return std::to_string(change) + (one ? " rating point. Your rating is " : " rating points. Your rating is ") +
           std::to_string(rating) + "!";
}

}  // namespace ZellCore
