/*
 * Drives the shop's rows, offers and pages against a real save store in a temporary folder. A test
 * presses a row with OnBuyPressed, answers the alert it raises through AlertView::Answer, then
 * checks the coins, the row's flags and the stored keys. The store, the alerts, the opened links
 * and the clock source are static state, so the fixture sets them up afresh before each test.
 * Launch reads the store back without saving, which shows what an action saved by itself, while
 * Relaunch saves first.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Audio/AudioManager.h"
#include "engine/Input/InputState.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/GameClock.h"
#include "framework/core/DateTime.h"
#include "framework/core/Exceptions.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "game/ScreenNames.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "game/Screens/GameplayScreen.h"
#include "game/Screens/Shop/ShopPages.h"
#include "game/Objects/GameObjectLayer.h"
#include "game/Shop/CheatItem.h"
#include "game/Shop/InAppItems.h"
#include "game/Shop/OfferItems.h"
#include "game/Shop/ShopItem.h"
#include "platform/alerts/AlertView.h"
#include "platform/openurl/OpenUrl.h"
#include "platform/social/SocialServices.h"
#include "services/Cheats/CheatManager.h"
#include "services/Progress/AchievementTable.h"
#include "services/Social/RatePrompt.h"
#include "services/Social/TwitterHelper.h"
#include "tests/engine/storage/StoreTestSupport.h"
#include "game/UI/HudPanelB.h"
#include "tests/engine/display/EngineContentFixture.h"

namespace {

namespace fs = std::filesystem;
using Corbel::Framework::DateTime;
using Platform::AlertView;
using Quenby::Storage::KeyValueStore;
using ZellCore::PlayerProgress;
namespace Shop = ZellCore::Shop;
namespace Keys_ = ZellCore::ProgressKeys;
namespace Names = ZellCore::ScreenNames;

// The shop over a save store of its own, the achievement table of the bundle, a virtual UTC clock and no
// alert shown. Rows are made as the lists make them (shared), without their pictures.
class ShopTest : public EngineTest::EngineContentFixture {
protected:
    void SetUp() override {
        EngineContentFixture::SetUp();
        // The process id in the name keeps test processes that run side by side out of each
        // other's store. Tests of one process share the name, so the folder is emptied before use.
        documents = fs::temp_directory_path() / ("zell-shop-" + std::to_string(::getpid()));
        fs::remove_all(documents);
        fs::create_directories(documents);
        now = DateTime(2013, 6, 1, 12, 0, 0).Ticks;
        // The clock reads the member at each call, so a test moves time just by changing now. The
        // lambda holds this, so TearDown has to remove it before the fixture is destroyed.
        DateTime::SetClockSource([this] { return now; });
        AlertView::Reset();
        Platform::OpenUrl::Reset();
        Launch();
        // The social offer test reads the progress of "share1" from this table.
        ZellCore::Progress::AchievementTable::Load(std::string(ZELL_SOURCE_DIR) + "/content/Data/achievements.xml",
                                                   ZellCore::Progress::AchievementTable::IdPrefix);
        // Each update advances 1/60 s, so tests that wait for a fade count frames: 30 of them make
        // half a second.
        clock.SetElapsedSeconds(1.0f / 60.0f);
        input = std::make_unique<Quenby::Input::InputState>(nullptr);
    }
    void TearDown() override {
        AlertView::Reset();
        DateTime::SetClockSource(nullptr);
        fs::remove_all(documents);
        EngineContentFixture::TearDown();
    }
    // Reads the store from disk without saving first. A test that calls this directly after an
    // action proves that the action wrote its own changes.
    void Launch() {
        KeyValueStore::DocumentsPath = documents.string();
        KeyValueStore::Initialize();
        PlayerProgress::Load();
    }
    void Relaunch() {
        KeyValueStore::Save();
        Launch();
    }
    // The balance is made up of three stored totals. Setting the other two to zero makes GetCoins
    // return exactly the given number, whatever was earned or spent before in the test.
    void SetCoins(int32_t coins) {
        KeyValueStore::Set(Keys_::EarnedCoins, coins);
        KeyValueStore::Set(Keys_::SpentCoins, int32_t(0));
        KeyValueStore::Set(Keys_::PurchasedCoins, int32_t(0));
    }
    // Runs one frame of a row with no touch made and no scroll offset. Input is updated before the
    // row handles it, as in a running screen.
    void Frame(Shop::ShopItem& item) {
        input->Update(clock);
        item.HandleInput(clock, *input, Corbel::Framework::Point(0, 0));
    }
    // The row is shared because its alert can be answered after the row has gone. The callback
    // stands for the page's way to the coins page and just counts its calls in needCoins.
    std::shared_ptr<Shop::LookItemA> Wheel(int32_t id, int32_t price) {
        return std::make_shared<Shop::LookItemA>(nullptr, 240.0f, 100.0f, "Wheel " + std::to_string(id), "A wheel.", id,
                                                 price, [this](std::any) { ++needCoins; });
    }
    fs::path documents;
    // The virtual time in ticks, ten million to the second.
    int64_t now = 0;
    int needCoins = 0;
    Quenby::Utilities::GameClock clock;
    std::unique_ptr<Quenby::Input::InputState> input;
};

TEST_F(ShopTest, CataloguesKeepOnlyTheirItemElementsInOrderAndRefuseWhatIsNoInteger) {
    const fs::path file = documents / "catalogue.xml";
    auto write = [&](const std::string& text) { std::ofstream(file) << text; };
    // The nested item is read too, while the comment, the other element and the loose text are
    // passed over. The ids 4 and 2 come back in file order, not sorted.
    write("<c><item id='4' title='A' description='a' price='10'/><!-- note --><other id='9'/>text"
          "<group><item id='2' title='B' description='b' price='20'/></group></c>");
    const auto entries = Shop::ReadCatalogue(file.string(), "item");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Id, 4);
    EXPECT_EQ(entries[1].Title, "B");
    EXPECT_EQ(entries[1].Price, 20);

    // In turn: an id that is no integer, a missing price, and a file cut off inside a tag. Each
    // must throw the same exception as a file that does not exist.
    const char* bad[] = {"<c><item id='x' title='A' description='a' price='1'/></c>",
                         "<c><item id='1' title='A' description='a'/></c>", "<c><item id='1'"};
    for (const char* text : bad) {
        write(text);
        EXPECT_THROW(Shop::ReadCatalogue(file.string(), "item"), Corbel::Framework::Content::ContentLoadException) << text;
    }
    EXPECT_THROW(Shop::ReadCatalogue((documents / "none.xml").string(), "item"),
                 Corbel::Framework::Content::ContentLoadException);
    // The bundle's own catalogues read whole.
    EXPECT_EQ(Shop::ReadCatalogue(std::string(ZELL_SOURCE_DIR) + "/content/Data/wheels.xml", "item").size(), 8u);
    EXPECT_EQ(Shop::ReadCatalogue(std::string(ZELL_SOURCE_DIR) + "/content/Data/cheats.xml", "item").size(), 4u);
}

TEST_F(ShopTest, ABalanceEqualToThePriceBuysAfterTheConfirmAndEquipsAtOnce) {
    SetCoins(240);
    // Both rows exist before anything is bought, so the first can later be seen losing its
    // equipped state to the second.
    auto first = Wheel(1, 240), second = Wheel(2, 100);
    first->OnBuyPressed();
    ASSERT_TRUE(AlertView::IsShown());
    EXPECT_EQ(AlertView::Current().Message, "Buy Wheel 1 for 240 coins?");
    // Button 1 goes ahead and button 0 cancels, here and in the other two-button shop alerts.
    ASSERT_TRUE(AlertView::Answer(1));
    EXPECT_EQ(PlayerProgress::GetCoins(), 0);
    EXPECT_TRUE(first->Owned && first->Bought && first->Equipped);
    EXPECT_EQ(PlayerProgress::GetEquippedLookA(), 1);
    EXPECT_EQ(PlayerProgress::CountOwnedItemsA(), 2) << "wheel 0 and the bought one";
    // The ownership and the spending were saved: a relaunch without another save still has them.
    Launch();
    EXPECT_TRUE(KeyValueStore::ContainsKey(Keys_::OwnedItemA(1)));
    EXPECT_EQ(PlayerProgress::GetCoins(), 0);

    // Buying the second equips it; the first shows its equip button from the next frame.
    SetCoins(100);
    second->OnBuyPressed();
    ASSERT_TRUE(AlertView::Answer(1));
    // A row does not hear at once that another was equipped. It compares itself with the stored
    // choice while handling input, so a frame has to run before Equipped is checked.
    Frame(*first);
    EXPECT_FALSE(first->Equipped);
    first->Equip(0);
    Frame(*second);
    EXPECT_FALSE(second->Equipped);
    // Zero means the reveal has started over. A badge that has not been replayed stands at 2.5,
    // its end, as the badge test below shows.
    EXPECT_EQ(first->Badge().Reveal().Elapsed(), 0.0f) << "equipping plays the badge's reveal again";
}

TEST_F(ShopTest, ShortOfCoinsTheRefusalOffersTheCoinsPageAndCancelChangesNothing) {
    // One coin short of the price, the nearest balance that must be refused. The test above covers
    // the equal one.
    SetCoins(239);
    auto item = Wheel(1, 240);
    item->OnBuyPressed();
    ASSERT_TRUE(AlertView::IsShown());
    EXPECT_EQ(AlertView::Current().Title, Shop::BuyItem::PoorTitle);
    // Cancelling the refusal must not call the callback, and button 1 must call it once.
    ASSERT_TRUE(AlertView::Answer(0));
    EXPECT_EQ(needCoins, 0);
    item->OnBuyPressed();
    ASSERT_TRUE(AlertView::Answer(1));
    EXPECT_EQ(needCoins, 1);
    // The same row is pressed again with enough coins: the balance is read at each press, not when
    // the row is built.
    SetCoins(500);
    item->OnBuyPressed();
    EXPECT_EQ(AlertView::Current().Title, Shop::BuyItem::ConfirmTitle);
    ASSERT_TRUE(AlertView::Answer(0));
    EXPECT_EQ(PlayerProgress::GetCoins(), 500);
    EXPECT_FALSE(item->Owned);
    EXPECT_FALSE(KeyValueStore::ContainsKey(Keys_::OwnedItemA(1)));
    // An answer that comes back after its row has gone reaches nothing.
    item->OnBuyPressed();
    // This drops the last owner while the confirm alert is still shown. Answering it with "buy"
    // must then spend nothing, so the alert's handler may not keep the row alive or touch it once
    // it is gone.
    item.reset();
    ASSERT_TRUE(AlertView::Answer(1));
    EXPECT_EQ(PlayerProgress::GetCoins(), 500);
}

TEST_F(ShopTest, ABoughtCheatIsOwnedAndEquippedButNotSwitchedOn) {
    using ZellCore::Cheats::Cheat;
    using ZellCore::Cheats::CheatManager;
    SetCoins(1000);
    // The row's id is 0 but the cheat is Cheat::One, and it is the cheat's number that
    // IsUnlocked(1) asks for.
    auto item = std::make_shared<ZellCore::Cheats::CheatItem>(nullptr, 240.0f, 100.0f, "Rainbow", "r", 0, 1000, nullptr,
                                                              Cheat::One);
    item->OnBuyPressed();
    ASSERT_TRUE(AlertView::Answer(1));
    EXPECT_TRUE(CheatManager::IsUnlocked(1));
    EXPECT_FALSE(CheatManager::IsCheatActive());
    Relaunch();
    // This row is built from the saved store alone. Its Equipped flag is true although no cheat is
    // active, so the flag must not be read as "switched on".
    ZellCore::Cheats::CheatItem again(nullptr, 240.0f, 100.0f, "Rainbow", "r", 0, 1000, nullptr, Cheat::One);
    EXPECT_TRUE(again.Owned && again.Equipped);
}

// With the Documents folder unwritable, every shop action that saves goes on: a look and a cheat bought,
// a link offer claimed, the rate prompt answered; each failure is logged and the store stays dirty, and
// the next save that can write keeps them all.
TEST_F(ShopTest, AShopSaveThatFailsIsLoggedAndMadeAtTheNextSave) {
    SetCoins(2000);
    // The starting balance has to reach the disk while the folder can still be written.
    KeyValueStore::Save();
    StoreTest::LockedFolder locked(documents);
    if (locked.Writable()) GTEST_SKIP() << "the folder stays writable here (no chattr, or not root)";
    // The capture starts after the skip above, so a skipped run does not leave stderr captured for
    // the tests that follow.
    testing::internal::CaptureStderr();
    auto wheel = Wheel(3, 500);
    wheel->OnBuyPressed();
    ASSERT_TRUE(AlertView::Answer(1));
    auto cheat = std::make_shared<ZellCore::Cheats::CheatItem>(nullptr, 240.0f, 100.0f, "Rainbow", "r", 0, 1000, nullptr,
                                                               ZellCore::Cheats::Cheat::Two);
    cheat->OnBuyPressed();
    ASSERT_TRUE(AlertView::Answer(1));
    auto link = std::make_shared<Shop::UrlOfferItemB>(nullptr, 240.0f, 100.0f);
    link->OnBuyPressed();
    ZellCore::Social::RatePrompt::Show(ZellCore::Social::RatePrompt::GameName);
    ASSERT_TRUE(AlertView::IsShown());
    // This is the "no thanks" answer. It still sets the rated key, which is checked after the
    // relaunch below.
    AlertView::Answer(0);
    const std::string log = testing::internal::GetCapturedStderr();
    // Buying the look asks for two saves, one for the ownership and one for the spending, and each
    // failure is logged under its own name.
    for (const char* moment : {"a bought look", "spent coins", "a bought cheat", "a claimed link offer", "the rate prompt"})
        EXPECT_NE(log.find(std::string("saving ") + moment), std::string::npos) << moment << "\n" << log;
    EXPECT_TRUE(wheel->Owned && cheat->Owned && link->Owned);
    EXPECT_TRUE(KeyValueStore::IsDirty());

    locked.Unlock();
    EXPECT_TRUE(KeyValueStore::SaveOrLog("the next screen change"));
    Launch();
    EXPECT_TRUE(KeyValueStore::ContainsKey(Keys_::OwnedItemA(3)));
    EXPECT_TRUE(ZellCore::Cheats::CheatManager::IsUnlocked(2));
    EXPECT_TRUE(Shop::UrlOfferItemB(nullptr, 240.0f, 100.0f).Owned);
    EXPECT_TRUE(KeyValueStore::ContainsKey(ZellCore::Social::RatePrompt::RatedKey));
    // 2000 - 500 for the wheel - 1000 for the cheat leaves 500, and the link offer's reward comes
    // on top.
    EXPECT_EQ(PlayerProgress::GetCoins(), 2000 - 500 - 1000 + Shop::UrlOfferItem::Reward);
}

TEST_F(ShopTest, TheBadgeRevealsThenShinesOnTheEasedCurve) {
    // Progress below 0 or above 1 is held at the ends, so an overlong frame cannot push the badge
    // past its target.
    EXPECT_EQ(Shop::BadgeReveal::Ease(0.0f, 100.0f, -1.0f), 0.0f);
    EXPECT_EQ(Shop::BadgeReveal::Ease(0.0f, 100.0f, 0.5f), 50.0f);
    EXPECT_EQ(Shop::BadgeReveal::Ease(0.0f, 100.0f, 2.0f), 100.0f);
    // The curve is 6t^5 - 15t^4 + 10t^3. At t = 0.25 that is 0.00586 - 0.05859 + 0.15625 =
    // 0.10352, so about 10.35 of 100, well behind a straight line's 25.
    EXPECT_NEAR(Shop::BadgeReveal::Ease(0.0f, 100.0f, 0.25f), 100.0 * (6 * std::pow(0.25, 5) - 15 * std::pow(0.25, 4) + 10 * std::pow(0.25, 3)), 1e-4);
    Shop::OwnedBadge badge;
    EXPECT_EQ(badge.Reveal().Elapsed(), 2.5f) << "a new badge is fully shown";
}

TEST_F(ShopTest, TheHubReturnsWhereTheShopWasOpenedFromElseToTheTitle) {
    using ZellCore::Screens::GameplayScreen;
    using ZellCore::Screens::TitleScreen;
    {
        // With no argument and an empty store there is no opener to return to, so the title is the
        // fallback. This case has to come before the loop, which stores openers.
        Shop::UpgradePage hub(nullptr, std::nullopt);
        hub.OnBack();
        EXPECT_EQ(hub.GetNextScreen(), std::string(Names::Name(Names::Title)));
    }
    // Every opener's value leads to a named screen with its argument.
    const std::pair<std::string, std::pair<int, std::optional<std::string>>> openers[] = {
        {TitleScreen::ShopArgument, {Names::Title, ""}},
        {std::string(GameplayScreen::ShopReturnPrefix) + "2 7", {Names::Race, "2 7"}},
        {std::string(GameplayScreen::ResultsShopPrefix) + "3", {Names::LevelSelect, "3"}},
    };
    for (const auto& [stored, target] : openers) {
        Shop::UpgradePage hub(nullptr, stored);
        hub.OnBack();
        EXPECT_EQ(hub.GetNextScreen(), std::string(Names::Name(target.first))) << stored;
        EXPECT_EQ(hub.GetArgument(), target.second) << stored;
    }
    // A value that matches no opener gives no argument at all, unlike the title's own value, which
    // gives an empty one.
    EXPECT_EQ(Shop::UpgradePage::ReturnTarget("Menu").second, std::nullopt);

    // A page opened from the hub carries no argument and leaves the key; its need-coins leads to the coins
    // page, whose back leads to the hub, not to the catalogue.
    Shop::LookPageA looks(nullptr, std::nullopt);
    looks.OnNeedCoins(0);
    EXPECT_EQ(looks.GetNextScreen(), std::string(Names::Name(Names::CoinsShop)));
    EXPECT_EQ(looks.GetArgument(), std::nullopt);
    Shop::CoinsPage coins(nullptr, looks.GetArgument());
    coins.OnBack();
    EXPECT_EQ(coins.GetNextScreen(), std::string(Names::Name(Names::ShopHub)));
    // The last opener of the loop above is still stored, so wandering between the shop's pages has
    // not lost the way back to the level list.
    EXPECT_EQ(KeyValueStore::GetAs<std::string>(Shop::ShopPage::ReturnKey), std::string(GameplayScreen::ResultsShopPrefix) + "3");
}

// The cheat help of the first visit waits until the page has faded in (an alert freezes the last frame
// drawn, which must show the page), and comes once.
TEST_F(ShopTest, TheCheatHelpComesOnceThePageHasFadedIn) {
    ZellCore::Cheats::CheatsPage page(nullptr, std::nullopt);
    // 22 frames are about 0.37 s, and the next ten bring it to about 0.53 s. The fade has to end
    // between the two, so a change of its length moves these counts.
    for (int frame = 0; frame < 22; ++frame) {
        input->Update(clock);
        page.Update(clock, *input);
    }
    EXPECT_FALSE(AlertView::IsShown());  // still fading in
    for (int frame = 0; frame < 10; ++frame) {
        input->Update(clock);
        page.Update(clock, *input);
    }
    ASSERT_TRUE(AlertView::IsShown());
    EXPECT_EQ(AlertView::Current().Title, ZellCore::Cheats::CheatManager::HelpTitle);
    AlertView::Answer(0);
    ZellCore::Cheats::CheatsPage again(nullptr, std::nullopt);
    // A full second is well past the fade, so the alert's absence shows that the help was
    // remembered, not that it is still waiting.
    for (int frame = 0; frame < 60; ++frame) {
        input->Update(clock);
        again.Update(clock, *input);
    }
    EXPECT_FALSE(AlertView::IsShown());
}

// Every physics-world page holds the level objects' layer with its kinds, the shop's as the race's.
TEST_F(ShopTest, AShopPageHasTheObjectLayerOfItsPhysicsWorld) {
    Shop::UpgradePage hub(nullptr, std::nullopt);
    EXPECT_EQ(hub.GetObjects().KindCount(), 18);  // outside a match, the sparkle pickup among them
}

TEST_F(ShopTest, TheCoinsPageListsItsRowsInOrderAndTheVideoOnlyOnOlderSystems) {
    using Quenby::Platform::DeviceInfo;
    // The page picks its rows while it is built, so the system version has to be set before the
    // constructor runs.
    DeviceInfo::OSMajorVersion = 6;
    Shop::CoinsPage page(nullptr, std::nullopt);
    const auto& rows = page.List().Items();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_NE(dynamic_cast<Shop::FacebookOfferItem*>(rows[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<Shop::DoubleCoinsItem*>(rows[2].get()), nullptr);
    // A cast to a reference throws if the row is of another class, which fails the test. Rows 3 to
    // 7 are the packs 0 to 4.
    EXPECT_EQ(dynamic_cast<Shop::CoinPackItem&>(*rows[3]).PackIndex(), 0);
    EXPECT_EQ(dynamic_cast<Shop::CoinPackItem&>(*rows[7]).PackIndex(), 4);
    EXPECT_NE(dynamic_cast<Shop::UrlOfferItemB*>(rows[8].get()), nullptr);
    EXPECT_NE(dynamic_cast<Shop::UrlOfferItemA*>(rows[9].get()), nullptr);
    DeviceInfo::OSMajorVersion = 5;
    Shop::CoinsPage older(nullptr, std::nullopt);
    EXPECT_NE(dynamic_cast<Shop::VideoOfferItem*>(older.List().Items()[0].get()), nullptr);
    // The version is static and would otherwise carry over into later tests.
    DeviceInfo::OSMajorVersion = 0;
}

TEST_F(ShopTest, ASocialOfferPaysOnSuccessOnlyThenWaitsStrictlyMoreThanFiveMinutes) {
    using Shop::CooldownOffer;
    using Shop::TweetOfferItem;
    SetCoins(0);
    ZellCore::Social::TwitterHelper::Available = true;
    auto tweet = std::make_shared<TweetOfferItem>(nullptr, 240.0f, 100.0f);
    tweet->OnBuyPressed();  // the tweet sheet: cancelled
    ASSERT_TRUE(AlertView::IsShown());
    ASSERT_TRUE(AlertView::Answer(0));
    EXPECT_EQ(PlayerProgress::GetCoins(), 0);
    // The count goes up at the press, before the sheet is answered, so even a cancelled tweet
    // counts.
    EXPECT_EQ(ZellCore::Progress::AchievementTable::Get("share1").Progress, 1) << "a claim while ready counts";
    // The cancelled tweet left no stamp, so the sheet opens again without a wait. This time it is
    // posted, which pays and starts the cool-down.
    tweet->OnBuyPressed();  // posted
    ASSERT_TRUE(AlertView::Answer(1));
    EXPECT_EQ(PlayerProgress::GetCoins(), CooldownOffer::Reward);
    Relaunch();

    now += Corbel::Framework::TimeSpan(0, 0, 1).Ticks / 10;  // 0.1 s later: 4 min 59.9 s left
    auto again = std::make_shared<TweetOfferItem>(nullptr, 240.0f, 100.0f);
    again->OnBuyPressed();
    ASSERT_TRUE(AlertView::IsShown());
    // 299.9 s are left: 4 whole minutes and 59.9 s, with the fraction dropped rather than rounded
    // up to 60.
    EXPECT_EQ(AlertView::Current().Message, "You can do this again in 4 minutes and 59 seconds.");
    ASSERT_TRUE(AlertView::Answer(0));
    // Together with the 0.1 s above this makes exactly five minutes since the stamp. One tick more
    // ends the wait.
    now += Corbel::Framework::TimeSpan(0, 5, 0).Ticks - Corbel::Framework::TimeSpan(0, 0, 1).Ticks / 10;
    again->OnBuyPressed();
    EXPECT_EQ(AlertView::Current().Title, CooldownOffer::WaitTitle) << "exactly five minutes is not yet over";
    ASSERT_TRUE(AlertView::Answer(0));
    now += 1;
    again->OnBuyPressed();
    EXPECT_EQ(AlertView::Current().Title, std::string("Tweet"));
    ASSERT_TRUE(AlertView::Answer(1));
    EXPECT_EQ(PlayerProgress::GetCoins(), 2 * CooldownOffer::Reward);
}

// A stamp of another kind (an older build's) is no stamp: the offer is ready, and the key is logged once.
TEST_F(ShopTest, ACoolDownStampOfAnotherKindReadsAsNoStamp) {
    ZellCore::Social::TwitterHelper::Available = true;
    // Read as a time, this text would lie one minute before the virtual noon and the offer would
    // still be waiting. The tweet sheet opening shows that the text is not parsed.
    KeyValueStore::Set(Shop::TweetOfferItem::Key, std::string("2013-06-01 11:59"));
    testing::internal::CaptureStderr();
    // The cancelled sheet leaves the stored text in place, so the second press meets the same bad
    // value and must not log it again.
    for (int press = 0; press < 2; ++press) {
        auto tweet = std::make_shared<Shop::TweetOfferItem>(nullptr, 240.0f, 100.0f);
        EXPECT_NO_THROW(tweet->OnBuyPressed());
        ASSERT_TRUE(AlertView::IsShown());
        EXPECT_EQ(AlertView::Current().Title, std::string("Tweet"));
        ASSERT_TRUE(AlertView::Answer(0));
    }
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string line = std::string("the value of '") + Shop::TweetOfferItem::Key + "' is not of the kind expected";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // The first and the last match are at the same place, so the line occurs once.
    EXPECT_EQ(log.find(line), log.rfind(line)) << "logged once";
}

TEST_F(ShopTest, ALinkOfferPaysOnceOpensItsLinkAndStaysOwnedAfterARelaunch) {
    SetCoins(0);
    auto link = std::make_shared<Shop::UrlOfferItemA>(nullptr, 240.0f, 100.0f);
    EXPECT_FALSE(link->Owned);
    link->OnBuyPressed();
    // The row is owned after the first press, so the second neither pays nor opens the link again.
    link->OnBuyPressed();
    EXPECT_EQ(PlayerProgress::GetCoins(), Shop::UrlOfferItem::Reward);
    ASSERT_EQ(Platform::OpenUrl::Opened().size(), 1u);
    EXPECT_EQ(Platform::OpenUrl::Opened()[0], Shop::UrlOfferItemA::Url);
    Launch();  // no save in between: the claim saved itself
    EXPECT_EQ(PlayerProgress::GetCoins(), Shop::UrlOfferItem::Reward);
    EXPECT_TRUE(Shop::UrlOfferItemA(nullptr, 240.0f, 100.0f).Owned);
    EXPECT_FALSE(Shop::UrlOfferItemB(nullptr, 240.0f, 100.0f).Owned);
}

TEST_F(ShopTest, TheDoubleCoinsRowIsOwnedFromItsSuccessAndWhenBuiltAfterIt) {
    auto row = std::make_shared<Shop::DoubleCoinsItem>(nullptr, 240.0f, 100.0f);
    EXPECT_FALSE(row->Owned);
    // A failed purchase arrives as an error number and a successful one as an empty value.
    row->OnPurchaseResult(std::any(int32_t(-1)));
    EXPECT_FALSE(row->Owned);
    row->OnPurchaseResult(std::any());
    EXPECT_TRUE(row->Owned && row->Bought);
    ASSERT_NE(row->Badge(), nullptr);
    EXPECT_EQ(row->Badge()->Reveal().Elapsed(), 0.0f);
    // The result above changed just the row. A row built later takes its ownership from the
    // player's progress, which has to be credited separately.
    PlayerProgress::EnableDoubleCoins();  // what the store manager credits
    EXPECT_TRUE(Shop::DoubleCoinsItem(nullptr, 240.0f, 100.0f).Owned);
}

TEST_F(ShopTest, TheRestoreSaysWhetherAnythingCameBack) {
    Shop::Restore::OnRestored(std::any());
    ASSERT_TRUE(AlertView::IsShown());
    EXPECT_EQ(AlertView::Current().Message, Shop::Restore::NothingMessage);
    AlertView::Answer(0);
    // The same product listed twice still counts as something restored.
    Shop::Restore::OnRestored(std::any(std::vector<std::string>{"a", "a"}));
    EXPECT_EQ(AlertView::Current().Message, Shop::Restore::DoneMessage);
}

TEST_F(ShopTest, TheTenthFinishAsksForARatingOnce) {
    ZellCore::UI::HudPanelB panel(240.0f, 160.0f, nullptr, 1, 1, nullptr, nullptr, true);
    // The count is static and may already hold prompts from earlier tests, so the difference is
    // what gets checked.
    const int before = ZellCore::Social::RatePrompt::ShownCount();
    for (int finish = 1; finish <= 9; ++finish) panel.Show();
    EXPECT_FALSE(AlertView::IsShown());
    panel.Show();
    ASSERT_TRUE(AlertView::IsShown());
    EXPECT_EQ(AlertView::Current().Title, std::string("Rate ") + ZellCore::Social::RatePrompt::GameName);
    AlertView::Answer(0);  // no thanks
    // Finishes 20 and 30 are among these, so the prompt is shown to come once and not at every
    // tenth finish.
    for (int finish = 11; finish <= 30; ++finish) panel.Show();
    EXPECT_FALSE(AlertView::IsShown());
    EXPECT_EQ(ZellCore::Social::RatePrompt::ShownCount(), before + 1);
}

}  // namespace
