// The game's store manager and the publisher SDK's transaction handler share the store's one payment queue: each
// credits or reports its own products, once, and finishes nothing of the other's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/Storage/KeyValueStore.h"
#include "services/Progress/PlayerProgress.h"
#include "platform/alerts/AlertView.h"
#include "platform/foundation/Identifiers.h"
#include "platform/host/Folders.h"
#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/store/PaymentQueue.h"
#include "platform/store/StoreSignature.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/services/VLPlatformStoreKit.h"
#include "sdk/services/VLStoreKitHandling.h"
#include "sdk/session/VLPrivateSession.h"
#include "services/Store/Products.h"
#include "services/Store/StoreManager.h"

namespace {

namespace fs = std::filesystem;
using Platform::AlertView;
using Platform::PaymentQueue;
using ZellCore::PlayerProgress;
using ZellCore::Store::StoreManager;
namespace Products = ZellCore::Store::Products;

// Sold through the shared queue but credited by the SDK. It has to be both in the catalogue
// written by SetUp and in setting 6, given in LaunchSdk.
constexpr const char* SdkGold = "com.zellgames.zell.sdkgold";

class Page : public VLSKTransactionObserver {
public:
    void transactionFinishedWithError(const std::optional<std::string>& error, bool, const std::string& product,
                                      const std::optional<std::string>& receipt) override {
        results.push_back(product + (error ? " failed " + *error : receipt && !receipt->empty() ? " ok" : " no receipt"));
    }
    std::vector<std::string> results;
};

// A theme that is always valid: the session needs one to activate.
class PlainTheme : public VLThemeService {
public:
    // Accepts whatever name it is given, so the "classic" passed in LaunchSdk needs no theme data
    // behind it.
    std::string setCurrentTheme(const std::string& name) override { return name; }
    bool validateTheme(std::string&) override { return true; }
    std::optional<VLValue::Dictionary> getSkinDescription(const std::string&, bool) override { return std::nullopt; }
    void replaceSkinDescription(const std::string&, const VLValue::Dictionary&) override {}
    std::string themeCapsString() override { return ""; }
    VLDialogDescription uiDescriptionForPopup(const std::string&, const std::string&) override { return {}; }
    VLDialogDescription uiDescriptionForSplashDialog() override { return {}; }
    VLDialogDescription uiDescriptionForTwoButtonDialog(const std::string&, const std::string&, const std::string&,
                                                        const std::string&) override {
        return {};
    }
    VLDialogDescription uiDescriptionForOneButtonDialog(const std::string&, const std::string&, const std::string&) override {
        return {};
    }
};

// Starts and stops both sides over one folder. The files there outlive Quit, which is how a later
// launch finds earlier transactions. The page belongs to the fixture, not to a launch, so its
// results add up over launches and a second delivery would show as an extra line.
class SdkStoreSharingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh identifier gives each test its own folder, so no transactions come over from
        // another run.
        folder = fs::temp_directory_path() / ("sdkstore-" + Platform::Uuid::NewString());
        fs::create_directories(folder);
        // One product for each side. The stream is a temporary, closed at the end of the
        // statement, so the catalogue is complete on disk before Launch points the queue at it.
        std::ofstream(folder / "products.xml")
            << "<products locale=\"en_US\">\n"
               "  <product id=\"" << Products::CoinPacks[0] << "\" title=\"4,000 Coins\" description=\"d\" price=\"0.99\"/>\n"
               "  <product id=\"" << SdkGold << "\" title=\"Gold\" description=\"SDK gold\" price=\"1.99\"/>\n"
               "</products>\n";
        // The clock and the documents folder are set before Launch, so that both sides start with
        // them.
        Platform::HostClock::SetVirtual(true);
        Platform::Folders::SetDocuments(folder.string());
        Launch();
    }
    void TearDown() override {
        Quit();
        Platform::Folders::SetDocuments("");
        Platform::HostClock::SetVirtual(false);
        fs::remove_all(folder);
    }
    // One launch: the game's store manager, then an SDK session whose setting 6 names the SDK's gold.
    void Launch() {
        LaunchGame();
        LaunchSdk();
    }
    // Rebuilds the game's side from the files in the folder. The paths go in before the manager
    // starts, as its queue, signing key and save are all read from there. The product request is
    // left undrained, so its answer comes with the next Drain.
    void LaunchGame() {
        AlertView::Reset();
        Platform::RunLoop::Main().Reset();
        PaymentQueue::Reset();
        PaymentQueue::SetPath((folder / "StoreTransactions").string());
        PaymentQueue::SetCatalogueFile((folder / "products.xml").string());
        Platform::StoreSignature::SetPath((folder / "StoreSigningKey").string());
        Quenby::Storage::KeyValueStore::DocumentsPath = folder.string();
        Quenby::Storage::KeyValueStore::Initialize();
        PlayerProgress::Load();
        StoreManager::Init(Products::All());
        StoreManager::RequestProducts();
    }
    // Builds the SDK's side on top of a queue that is already running. The services and the
    // default queue are put in place before the session is activated, and the old ones are dropped
    // first so that nothing of an earlier session is reused.
    void LaunchSdk() {
        VLDataStore::releaseSharedInstance();
        VLSessionServices::current() = VLSessionServices{};
        VLSessionServices::current().storeKit = std::make_shared<VLStoreKitBridge>();
        VLSessionServices::current().theming = std::make_shared<PlainTheme>();
        VLSKPaymentQueue::defaultQueue() = std::make_shared<VLPlatformPaymentQueue>();
        VLPrivateSession& s = *VLPrivateSession::sharedInstance();
        s.initialiseUserIdUsingDataStore();
        s.sessionActivatedWithAppID(std::string("app-1"), nullptr, 1.0, std::string("classic"), "game-secret");
        // Comes after the activation and tells the SDK which products are its own.
        s.activateVelluminSetting(6, VLValue(VLValue::Array{SdkGold}));
        // The page must be listening before the Drain, because a transaction left from an earlier
        // launch is delivered during it.
        VLSKTransactionHandler::sharedInstance().setDelegate(&page);
        Drain();
    }
    // Takes down the SDK first, then the game's manager, then the queue both of them use. The
    // handler, which was given a pointer to the page, is released here while the page still
    // exists.
    void Quit() {
        VLSKTransactionHandler::releaseSharedInstance();
        VLSKProductInfo::releaseSharedInstance();
        VLSKPaymentQueue::defaultQueue().reset();
        VLPrivateSession::releaseSharedInstance();
        VLSessionServices::current() = VLSessionServices{};
        VLDataStore::releaseSharedInstance();
        StoreManager::Shutdown();
        PaymentQueue::Reset();
        AlertView::Reset();
        Platform::RunLoop::Main().Reset();
    }
    // Stops at an alert, on an empty queue or after 50 steps, so work that keeps queueing more
    // can't hang the test.
    static void Drain() {
        for (int i = 0; i < 50 && !AlertView::IsShown() && Platform::RunLoop::Main().RunOne(); ++i) {
        }
    }
    // The first Drain brings up the store's confirmation, button 1 buys, and the second Drain
    // delivers the transaction to the observers. A failed ASSERT here leaves only this helper, and
    // the calling test goes on.
    static void Confirm() {
        Drain();
        ASSERT_TRUE(AlertView::IsShown());
        AlertView::Answer(1);
        Drain();
    }
    fs::path folder;
    Page page;
};

// Both observers see both transactions. The game must add 4000 coins for its pack and nothing for
// the gold, and the page must hear of the gold alone.
TEST_F(SdkStoreSharingTest, ACoinPackAndSdkGoldBoughtBackToBackAreEachCreditedToTheirOwnSideOnce) {
    ASSERT_TRUE(VLSKTransactionHandler::sharedInstance().canInitiateTransaction());
    const int32_t before = PlayerProgress::GetCoins();
    std::vector<std::string> game;
    // The callback's value is empty on success and holds something on failure.
    StoreManager::Buy(Products::CoinPacks[0], [&](std::any r) { game.push_back(r.has_value() ? "failed" : "ok"); });
    Confirm();
    VLSKTransactionHandler::sharedInstance().initiateTransactionWithId(SdkGold);
    Confirm();

    EXPECT_EQ(game, std::vector<std::string>{"ok"});
    EXPECT_EQ(PlayerProgress::GetCoins(), before + 4000);
    EXPECT_EQ(page.results, std::vector<std::string>{std::string(SdkGold) + " ok"});
    // A payment still marked as current here would mean the SDK had not closed its purchase.
    EXPECT_FALSE(VLSKTransactionHandler::sharedInstance()._currentPayment());
    EXPECT_TRUE(PaymentQueue::Transactions().empty());

    // Nothing comes back at the next launch.
    Quit();
    Launch();
    EXPECT_EQ(PlayerProgress::GetCoins(), before + 4000);
    // The page kept its line from the first launch, so a size of 1 means the relaunch reported
    // nothing new.
    EXPECT_TRUE(page.results.size() == 1);
}

TEST_F(SdkStoreSharingTest, SdkGoldLeftUnfinishedAtExitWaitsForTheSdkWhenTheGameLooksFirst) {
    const int32_t before = PlayerProgress::GetCoins();
    // The launch from SetUp has to be gone before the transaction file is written by hand, or the
    // running queue would not know of the change.
    Quit();
    Platform::StoreTransaction gold;
    gold.Identifier = "t-gold";
    gold.PaymentIdentifier = "p-gold";
    gold.ProductIdentifier = SdkGold;
    gold.State = Platform::TransactionState::Purchased;
    Platform::StoreSignature::SetPath((folder / "StoreSigningKey").string());
    // Signed last, since the signature is made from the transaction's own text; a field changed
    // afterwards could make it invalid.
    gold.Signature = Platform::StoreSignature::Sign(gold.SignedText());
    Platform::TransactionFile file;
    file.Transactions = {gold};
    std::ofstream(folder / "StoreTransactions") << file.Serialise();

    LaunchGame();
    Drain();  // the game's observer sees it first and leaves it
    // Still one transaction after the game's turn. Had the game finished it as a product it
    // doesn't know, the purchase would be lost to the SDK.
    ASSERT_EQ(PaymentQueue::Transactions().size(), 1u);
    LaunchSdk();
    // LaunchSdk drains by itself, so the waiting gold is reported and finished without a new
    // purchase.
    EXPECT_EQ(page.results, std::vector<std::string>{std::string(SdkGold) + " ok"});
    EXPECT_TRUE(PaymentQueue::Transactions().empty());
    EXPECT_EQ(PlayerProgress::GetCoins(), before);
}

// Calls the conversion directly, without a queue. The same purchase is tried with a made-up
// signature and then with the store's, so the signature is all that decides between Failed and
// Purchased.
TEST_F(SdkStoreSharingTest, AnUnsignedPurchaseReachesTheSdkAsAFailure) {
    Platform::StoreTransaction forged;
    forged.Identifier = "t-1";
    forged.ProductIdentifier = SdkGold;
    forged.State = Platform::TransactionState::Purchased;
    forged.Signature = "AAAA";
    auto t = VLPlatformPaymentQueue::convert(forged, Platform::StoreSignature::PublicKey());
    EXPECT_EQ(t.state, VLSKTransactionState::Failed);
    // No receipt goes along with a refused purchase, so nobody can take it for a paid one.
    EXPECT_TRUE(t.receipt.empty());
    forged.Signature = Platform::StoreSignature::Sign(forged.SignedText());
    t = VLPlatformPaymentQueue::convert(forged, Platform::StoreSignature::PublicKey());
    EXPECT_EQ(t.state, VLSKTransactionState::Purchased);
    // The receipt carries the signature.
    EXPECT_NE(t.receipt.find(forged.Signature), std::string::npos);
}

}  // namespace
