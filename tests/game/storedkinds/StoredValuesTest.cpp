// The game launched headless over a save store holding values of the right kind that no play can have
// stored (a look the catalogues do not have, a best time no race can take, counters at the ends of the int
// range): it opens the shop and races as it does over a sound store, reads such a look as the default look
// and such a best time as none, and keeps every coin sum inside the int range.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "content/ContentNames.h"
#include "engine/Content/ContentCache.h"
#include "engine/Storage/KeyValueStore.h"
#include "framework/graphics/Texture2D.h"
#include "game/Gameplay/TimeCounter.h"
#include "game/Actors/PreviewRacer.h"
#include "game/Screens/Frontend/SecondaryScreen.h"
#include "game/Screens/Shop/ShopPages.h"
#include "game/Shop/ShopItem.h"
#include "game/UI/HudPanelB.h"
#include "game/UI/HudTextBlock.h"
#include "platform/alerts/AlertView.h"
#include "platform/store/PaymentQueue.h"
#include "platform/store/StoreProducts.h"
#include "services/Progress/AchievementTable.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "services/Store/StoreManager.h"
#include "tests/game/DrivenGameFixture.h"
#include "tests/game/storedkinds/OfferKeys.h"

namespace {

using Platform::AlertView;
using Quenby::Storage::KeyValueStore;
using ZellCore::PlayerProgress;
using ZellCore::Screens::GameplayScreen;
namespace CN = ZellCore::ContentNames;
namespace Keys_ = ZellCore::ProgressKeys;
namespace Names = ZellCore::ScreenNames;

class StoredValuesTest : public ZellCore::Testing::DrivenGameTest {
protected:
    void TearDown() override {
        DrivenGameTest::TearDown();
        ZellCore::Store::StoreManager::Shutdown();
        Platform::PaymentQueue::Reset();
    }
    // Opens the host over a store that already holds the given value.
    void OpenWith(const std::string& name, const std::string& key, Quenby::Storage::StoreValue value) {
        OpenHost(name);
        KeyValueStore::Initialize();
        KeyValueStore::Set(key, std::move(value));
        KeyValueStore::Save();
    }
    std::shared_ptr<Corbel::Framework::Graphics::Texture2D> Wheel(int look) {
        return game->ContentCache->Load<Corbel::Framework::Graphics::Texture2D>(CN::RacerWheelPrefix + std::to_string(look),
                                                                               Quenby::Content::CachePriority::Shared);
    }
    // The racer wears wheel 0 and thruster 0.
    void ExpectDefaultLooks(ZellCore::Characters::CharacterBase& racer) {
        EXPECT_EQ(racer.WheelTexture, Wheel(0));
        EXPECT_EQ(racer.ThrustEmitter->GetTextureName(), CN::RacerThrustPrefix + std::string("0"));
    }
    // Of a look page's rows, only the first (look 0) is equipped.
    void ExpectFirstRowEquipped() {
        auto* page = dynamic_cast<ZellCore::Shop::ListPage*>(game->CurrentScreen());
        ASSERT_NE(page, nullptr);
        const auto& rows = page->List().Items();
        ASSERT_EQ(rows.size(), size_t(CN::LookCount));
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(dynamic_cast<ZellCore::Shop::BuyItem&>(*rows[i]).Equipped, i == 0) << "row " << i;
    }
    ZellCore::Shop::ListPage& Page() { return dynamic_cast<ZellCore::Shop::ListPage&>(*game->CurrentScreen()); }
    // Presses the row's buy button and answers the alert it shows, which has the given title.
    void Buy(ZellCore::Shop::BuyItem& row, const char* title, int button) {
        row.OnBuyPressed();
        ASSERT_TRUE(AlertView::IsShown());
        EXPECT_EQ(AlertView::Current().Title, title);
        ASSERT_TRUE(AlertView::Answer(button));
    }
};

// A look the catalogues do not have is worn as the default look wherever the game reads one: the shop's
// hub and both look pages open with look 0 worn and equipped, and the race puts it on the racer. The first
// pair is in the store the game launches with; the shop is opened from the launch's first screen.
TEST_F(StoredValuesTest, ALookTheCataloguesDoNotHaveIsWornAsTheDefaultLook) {
    const std::pair<int32_t, int32_t> looks[] = {{9999, 500}, {-1, -3}, {INT_MIN, CN::LookCount}};
    OpenWith("stored_looks", Keys_::EquippedLookA, looks[0].first);
    KeyValueStore::Set(Keys_::EquippedLookB, looks[0].second);
    KeyValueStore::Save();
    Launch();
    for (const auto& [a, b] : looks) {
        SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
        KeyValueStore::Set(Keys_::EquippedLookA, a);
        KeyValueStore::Set(Keys_::EquippedLookB, b);
        testing::internal::CaptureStderr();
        Go(Names::ShopHub, std::nullopt);
        auto* hub = dynamic_cast<ZellCore::Shop::UpgradePage*>(game->CurrentScreen());
        ASSERT_NE(hub, nullptr);
        ExpectDefaultLooks(hub->Racer());
        const bool first = a == looks[0].first;
        if (first) {
            Fire(25);  // faded in
            Screenshot("stored-look-hub");
        }
        Go(Names::LookShopA, std::nullopt);
        ExpectFirstRowEquipped();
        if (first) {
            Fire(25);
            Screenshot("stored-look-wheels");
        }
        Go(Names::LookShopB, std::nullopt);
        ExpectFirstRowEquipped();
        if (first) {
            Go(Names::Race, std::string("1 1"));
            auto* race = dynamic_cast<GameplayScreen*>(game->CurrentScreen());
            ASSERT_NE(race, nullptr);
            ExpectDefaultLooks(race->Racer());
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("Could not find"), std::string::npos) << log;
        EXPECT_EQ(KeyValueStore::GetAs<int32_t>(Keys_::EquippedLookA), a) << "reading changes nothing";
    }
}

// A race over a store of values no play can leave: a best time no race can take for the level raced (and
// for two others), coin counters near the top of the int range, and counters and totals at its ends. The
// banner shows no best, the finish beats the stored time and the results show the new best rather than
// "BEST s"; only real best times count as levels done. The race's coins, a link offer's reward and a coin
// pack stop at the top of the range, a purchase still spends, and a balance at the bottom still refuses.
TEST_F(StoredValuesTest, ARaceAndTheShopOverValuesNoPlayCanLeave) {
    OpenWith("stored_values", Keys_::LevelTime(1, 1), std::numeric_limits<float>::quiet_NaN());
    KeyValueStore::Set(Keys_::LevelTime(1, 2), 0.0f);
    KeyValueStore::Set(Keys_::LevelTime(1, 3), -1.0f);
    KeyValueStore::Set(Keys_::LevelRating(1, 1), int32_t(99));
    KeyValueStore::Set(Keys_::LevelScore(1, 1), int32_t(INT_MIN));
    KeyValueStore::Set(Keys_::LevelRating(1, 2), int32_t(INT_MIN));
    KeyValueStore::Set(Keys_::LevelScore(1, 2), int32_t(1000));
    KeyValueStore::Set(Keys_::WorldScoreTotal(1), int32_t(INT_MAX));
    KeyValueStore::Set(Keys_::EarnedCoins, int32_t(INT_MAX - 5));
    KeyValueStore::Set(Keys_::PurchasedCoins, int32_t(INT_MAX - 5));
    KeyValueStore::Set(Keys_::FinishedRaces, int32_t(INT_MAX));
    KeyValueStore::Set(std::string(Keys_::CoinAchievements[0]) + ZellCore::Progress::AchievementTable::StoreSuffix,
                       int32_t(INT_MAX - 1));
    KeyValueStore::Save();
    // The store stand-in sells the bundle's products; the launch's start-up asks for them.
    ZellCore::Store::StoreManager::Shutdown();
    Platform::PaymentQueue::SetCatalogueFile(std::string(ZELL_GENERATED_CONTENT) + "/" + Platform::StoreCatalogue::DefaultFile);
    LaunchToTitle();
    // The level list shows no rating no race can give, no stars for a count below 0 and at most a level's three
    // for a larger one.
    Go(Names::LevelSelect, std::string("1"));
    auto* list = dynamic_cast<ZellCore::Screens::SecondaryScreen*>(game->CurrentScreen());
    ASSERT_NE(list, nullptr);
    for (int level : {1, 2}) {
        EXPECT_EQ(list->LevelButton(level).StarCount(), level == 1 ? 0 : PlayerProgress::ItemsPerLevel) << level;
        EXPECT_EQ(list->LevelButton(level).IconIndex(), -1) << level;
    }
    Go(Names::Race, std::string("1 1"));
    auto* race = dynamic_cast<GameplayScreen*>(game->CurrentScreen());
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->IntroBanner().BestRating(), 0) << "no best to show";
    DriveToResults(*race);
    ASSERT_EQ(race->GetState(), GameplayScreen::Results);
    const float final = race->RaceScore().GetTime();
    EXPECT_EQ(KeyValueStore::GetAs<float>(Keys_::LevelTime(1, 1)), final) << "beaten";
    EXPECT_EQ(race->ResultsPanel().BestTimeShown(), final);
    EXPECT_EQ(race->ResultsPanel().PreviousRating(), 0) << "the new best shows, not the stored one";
    EXPECT_EQ(KeyValueStore::GetOr<int32_t>(Keys_::WorldRatingTotal(1), 0), race->ResultsPanel().Rating())
        << "the race's rating counts, the stored one did not";
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>(Keys_::LevelScore(1, 1)),
              int32_t(ZellCore::Characters::PlayerCharacter::GetSparklesCollected()));
    EXPECT_EQ(PlayerProgress::CountLevelsDone(1), 1);
    EXPECT_EQ(ZellCore::Progress::AchievementTable::Get("w1levels").Progress, 1);
    ASSERT_GT(race->RaceScore().GetPoints(), 5);
    EXPECT_EQ(PlayerProgress::GetEarnedCoins(), INT_MAX);
    EXPECT_EQ(PlayerProgress::GetCoins(), INT_MAX);
    EXPECT_EQ(PlayerProgress::GetFinishCount(), INT_MAX);
    EXPECT_EQ(PlayerProgress::GetTotalScore(), INT_MAX);
    EXPECT_EQ(ZellCore::Progress::AchievementTable::Get(Keys_::CoinAchievements[0]).Progress, INT_MAX);
    // Once the panel has faded in, a tap shows the whole count at once.
    Fire(30);
    Tap(240, 160);
    EXPECT_TRUE(race->ResultsPanel().RatingShown());
    Screenshot("stored-best-time-results");

    Go(Names::CoinsShop, std::nullopt);
    auto* link = StoredKinds::LinkOfferRow(Page());
    ASSERT_NE(link, nullptr);
    link->OnBuyPressed();
    EXPECT_EQ(PlayerProgress::GetEarnedCoins(), INT_MAX);
    auto* pack = StoredKinds::CoinPackRow(Page());
    ASSERT_NE(pack, nullptr);
    pack->OnBuyPressed();
    ASSERT_TRUE(AlertView::IsShown());
    ASSERT_TRUE(AlertView::Answer(1));  // the store's confirmation: buy
    Fire(10);
    EXPECT_EQ(PlayerProgress::GetPurchasedCoins(), INT_MAX);

    Go(Names::LookShopA, std::nullopt);
    KeyValueStore::Set(Keys_::SpentCoins, int32_t(INT_MAX - 100));
    auto& rows = Page().List().Items();
    ASSERT_GE(rows.size(), 3u);
    auto& goldie = dynamic_cast<ZellCore::Shop::BuyItem&>(*rows[1]);
    ASSERT_NO_FATAL_FAILURE(Buy(goldie, ZellCore::Shop::BuyItem::ConfirmTitle, 1));
    EXPECT_TRUE(goldie.Owned);
    EXPECT_EQ(PlayerProgress::GetSpentCoins(), INT_MAX);
    EXPECT_EQ(PlayerProgress::GetCoins(), INT_MAX) << "earned and purchased are each at the top";

    KeyValueStore::Set(Keys_::EarnedCoins, int32_t(INT_MIN + 5));
    KeyValueStore::Set(Keys_::PurchasedCoins, int32_t(0));
    EXPECT_EQ(PlayerProgress::GetCoins(), INT_MIN);
    auto& third = dynamic_cast<ZellCore::Shop::BuyItem&>(*rows[2]);
    ASSERT_NO_FATAL_FAILURE(Buy(third, ZellCore::Shop::BuyItem::PoorTitle, 0));
    EXPECT_FALSE(third.Owned);
    EXPECT_EQ(PlayerProgress::GetSpentCoins(), INT_MAX) << "a refusal spends nothing";
}

}  // namespace
