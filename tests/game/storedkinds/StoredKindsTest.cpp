// The game launched headless over a save store in which every key the game reads holds a value of one
// other kind (an older build's, or a damaged store): it starts, goes through the world list, races world 1
// level 1 to its results, goes on to the level list and the shop, and saves at each screen change. A value read by
// its kind reads as missing, with one line logged for its key; a key read for its presence alone is set
// whatever its kind.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/ContentNames.h"
#include "engine/Audio/AudioManager.h"
#include "engine/Storage/KeyValueStore.h"
#include "framework/core/DateTime.h"
#include "game/ScreenNames.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "game/Screens/Shop/ShopPage.h"
#include "game/Screens/Shop/ShopPages.h"
#include "services/Cheats/CheatManager.h"
#include "services/GameKit/GCAchievements.h"
#include "services/GameKit/GCLeaderboard.h"
#include "services/Progress/AchievementTable.h"
#include "services/Progress/ProgressKeys.h"
#include "services/Social/RatePrompt.h"
#include "tests/game/DrivenGameFixture.h"
#include "tests/game/storedkinds/OfferKeys.h"

namespace {

using Quenby::Storage::KeyValueStore;
using Quenby::Storage::StoreValue;
using Quenby::Storage::StoreValueKind;
using ZellCore::Screens::GameplayScreen;
namespace Keys_ = ZellCore::ProgressKeys;
namespace Names = ZellCore::ScreenNames;

constexpr StoreValueKind AllKinds[] = {
    StoreValueKind::Boolean, StoreValueKind::Int32,    StoreValueKind::Int64, StoreValueKind::Single,
    StoreValueKind::Double,  StoreValueKind::String,   StoreValueKind::DateTime, StoreValueKind::Enum,
    StoreValueKind::Null,    StoreValueKind::Int64StringQueue, StoreValueKind::StringSingleQueue};

const char* KindName(StoreValueKind kind) {
    static constexpr const char* names[] = {"Boolean", "Int32", "Int64", "Single", "Double", "String",
                                            "DateTime", "Enum", "Null", "Int64StringQueue", "StringSingleQueue"};
    return names[size_t(kind)];
}

StoreValue OfKind(StoreValueKind kind) {
    switch (kind) {
        case StoreValueKind::Boolean: return true;
        case StoreValueKind::Int32: return int32_t(3);
        case StoreValueKind::Int64: return int64_t(1) << 40;
        case StoreValueKind::Single: return 2.5f;
        case StoreValueKind::Double: return 2.5;
        case StoreValueKind::String: return "3";
        case StoreValueKind::DateTime: return Corbel::Framework::DateTime(2012, 3, 4, 5, 6, 7);
        case StoreValueKind::Enum: return Quenby::Storage::EnumValue("Older.Build.Setting", 1);
        case StoreValueKind::Null: return StoreValue::Null();
        case StoreValueKind::Int64StringQueue: {
            Quenby::Storage::Int64StringQueue q;
            q.Enqueue(12, "board");
            return q;
        }
        case StoreValueKind::StringSingleQueue: {
            Quenby::Storage::StringSingleQueue q;
            q.Enqueue("medal", 50.0f);
            return q;
        }
    }
    return StoreValue::Null();
}

// How the game reads a key: by its value (of one kind), or for its presence alone; the cool-down stamps are
// read only when an offer is claimed, which this path does not do.
enum class Read { Value, Presence, OnClaim };

struct GameKey {
    std::string Key;
    StoreValueKind Kind;
    Read How;
};

// Every key the game reads from the save store. Families of keys are listed for the world and levels this
// path visits.
std::vector<GameKey> GameKeys() {
    using K = StoreValueKind;
    std::vector<GameKey> keys = {
        {Quenby::Audio::AudioManager::MusicMutedKey, K::Boolean, Read::Value},
        {Quenby::Audio::AudioManager::SoundsMutedKey, K::Boolean, Read::Value},
        {Keys_::EarnedCoins, K::Int32, Read::Value},
        {Keys_::PurchasedCoins, K::Int32, Read::Value},
        {Keys_::SpentCoins, K::Int32, Read::Value},
        {Keys_::DoubleCoins, K::Boolean, Read::Value},
        {Keys_::EquippedLookA, K::Int32, Read::Value},
        {Keys_::EquippedLookB, K::Int32, Read::Value},
        {Keys_::FinishedRaces, K::Int32, Read::Value},
        {Keys_::LevelTime(1, 1), K::Single, Read::Value},
        {ZellCore::Cheats::CheatManager::ActiveCheatKey, K::Enum, Read::Value},
        {ZellCore::Shop::ShopPage::ReturnKey, K::String, Read::Value},
        {Quenby::APIs::GameKit::GCLeaderboard::PendingScoresKey, K::Int64StringQueue, Read::Value},
        {Quenby::APIs::GameKit::GCAchievements::PendingAchievementsKey, K::StringSingleQueue, Read::Value},
        {ZellCore::Cheats::CheatManager::HelpShownKey, K::Boolean, Read::Presence},
        {ZellCore::Social::RatePrompt::RatedKey, K::Boolean, Read::Presence},
        {ZellCore::Screens::TitleScreen::FirstPlayKey, K::Boolean, Read::Presence},
        {ZellCore::Screens::TitleScreen::VersusNoticeKey, K::Boolean, Read::Presence},
        {Keys_::OwnedItemA(0), K::Boolean, Read::Presence},
        {Keys_::OwnedItemB(0), K::Boolean, Read::Presence},
        {Keys_::OwnedItemA(1), K::Boolean, Read::Presence},
        {ZellCore::ContentNames::LevelPath(1, 1) + ZellCore::ContentNames::StepsSeenSuffix, K::Boolean, Read::Presence},
    };
    for (const std::string& key : StoredKinds::OfferStampKeys()) keys.push_back({key, K::DateTime, Read::OnClaim});
    for (const std::string& key : StoredKinds::OfferClaimedKeys()) keys.push_back({key, K::Boolean, Read::Presence});
    keys.push_back({Keys_::WorldRatingTotal(1), K::Int32, Read::Value});
    keys.push_back({Keys_::WorldScoreTotal(1), K::Int32, Read::Value});
    for (int world = 1; world <= 4; ++world) keys.push_back({Keys_::WorldUnlocked(world), K::Boolean, Read::Presence});
    for (int level = 1; level <= 15; ++level) {
        keys.push_back({Keys_::LevelScore(1, level), K::Int32, Read::Value});
        keys.push_back({Keys_::LevelRating(1, level), K::Int32, Read::Value});
    }
    for (int cheat = 1; cheat <= 4; ++cheat)
        keys.push_back({ZellCore::Cheats::CheatManager::UnlockedKey(cheat), K::Boolean, Read::Presence});
    for (const auto& [key, info] : ZellCore::Progress::AchievementTable::Records()) {
        keys.push_back({key + ZellCore::Progress::AchievementTable::StoreSuffix, K::Int32, Read::Value});
        keys.push_back({ZellCore::Progress::AchievementTable::GameCenterId(key), K::Boolean, Read::Presence});
    }
    return keys;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class StoredKindsTest : public ZellCore::Testing::DrivenGameTest, public testing::WithParamInterface<StoreValueKind> {};

TEST_P(StoredKindsTest, TheGameStartsRacesAndSavesWithEveryKeyOfAnotherKind) {
    const StoreValueKind kind = GetParam();
    OpenHost(std::string("stored_kinds_") + KindName(kind));
    ZellCore::Progress::AchievementTable::Load(ZellCore::Progress::AchievementTable::FileName,
                                               ZellCore::Progress::AchievementTable::IdPrefix);
    const std::vector<GameKey> keys = GameKeys();
    ASSERT_GT(keys.size(), 60u);
    KeyValueStore::Initialize();
    for (const GameKey& k : keys)
        if (k.Kind != kind) KeyValueStore::Set(k.Key, OfKind(kind));
    KeyValueStore::Save();

    testing::internal::CaptureStderr();
    LaunchToTitle();
    Go(Names::WorldSelect, std::string("1"));
    auto* race = RaceToResults();
    ASSERT_TRUE(race && race->GetState() == GameplayScreen::Results);
    Go(Names::LevelSelect, std::string("1"));
    Go(Names::ShopHub, std::nullopt);
    auto* hub = dynamic_cast<ZellCore::Shop::UpgradePage*>(game->CurrentScreen());
    ASSERT_NE(hub, nullptr);
    hub->OnBack();
    for (int i = 0; i < 200 && game->CurrentScreen() == hub; ++i) Fire();
    ASSERT_NE(dynamic_cast<ZellCore::Screens::TitleScreen*>(game->CurrentScreen()), nullptr) << "the shop's way back";
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(log.find("KeyValueStore: saving"), std::string::npos) << "every save was made";
    for (const GameKey& k : keys) {
        if (k.Kind == kind) continue;
        const size_t lines = Count(log, "the value of '" + k.Key + "' is not of the kind expected");
        EXPECT_EQ(lines, k.How == Read::Value ? 1u : 0u) << k.Key;
    }
    // The race's results replaced the level's best time and rating, and the save kept them.
    KeyValueStore::Initialize();
    EXPECT_TRUE(KeyValueStore::Get(Keys_::LevelTime(1, 1)).Is<float>());
    EXPECT_TRUE(KeyValueStore::Get(Keys_::LevelRating(1, 1)).Is<int32_t>());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, StoredKindsTest, testing::ValuesIn(AllKinds),
                         [](const testing::TestParamInfo<StoreValueKind>& info) { return std::string(KindName(info.param)); });

}  // namespace
