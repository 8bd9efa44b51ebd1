/*
 * Checks that a paid purchase is credited exactly once, whatever interrupts it. A purchase goes
 * from the manager to the payment queue, which asks for confirmation and hands back a signed
 * transaction; the manager credits the player's progress, saves it and only then finishes the
 * transaction. An unfinished transaction stays in the queue's file and is delivered again at the
 * next launch. The tests therefore quit and launch over the same folder, with a cancelled, forged,
 * killed or unsaved purchase in between, and compare coins and remaining transactions.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/Storage/KeyValueStore.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "platform/alerts/AlertView.h"
#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/reachability/NetworkReachability.h"
#include "platform/store/PaymentQueue.h"
#include "platform/store/StoreSignature.h"
#include "services/ServiceTexts.h"
#include "services/Store/Products.h"
#include "services/Store/StoreManager.h"
#include "tests/engine/storage/StoreTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Platform::AlertView;
using Platform::PaymentQueue;
using Quenby::Storage::KeyValueStore;
using ZellCore::PlayerProgress;
using ZellCore::Store::StoreManager;
namespace Products = ZellCore::Store::Products;

// Records what each callback was given: "ok", "-1", or the restored ids.
struct Results {
    // Grows in the order the callbacks run and is kept across relaunches, so the later checks look
    // at the last entry.
    std::vector<std::string> seen;
    // The type inside the value tells the outcomes apart: empty gives "pack ok", an int32_t gives
    // "pack -1", and a list of ids gives "restore" followed by each id. A value of another type
    // leaves no entry. The callback points at this object, which must outlive the purchase.
    ZellCore::Store::PurchaseCallback Callback(const std::string& name) {
        return [this, name](std::any r) {
            if (!r.has_value())
                seen.push_back(name + " ok");
            else if (auto* code = std::any_cast<int32_t>(&r))
                seen.push_back(name + " " + std::to_string(*code));
            else if (auto* ids = std::any_cast<std::vector<std::string>>(&r)) {
                std::string line = name;
                for (const auto& id : *ids) line += " " + id;
                seen.push_back(line);
            }
        };
    }
};

// Treats Launch and Quit as the borders of a process: the static state is reset between them and
// only files carry over. The store's files stay in folder, while the save can be moved elsewhere
// through documents, so that one can fail while the other still works.
class StoreManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(testing::TempDir()) / ("storemanager_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Both are the same folder unless a test moves the save.
        documents = folder;
        Platform::HostClock::SetVirtual(true);
        Launch();
    }
    void TearDown() override {
        Quit();
        Platform::NetworkReachability::Reset();
        Platform::HostClock::SetVirtual(false);
        fs::remove_all(folder);
    }
    // One launch of the game: the save store and the store's queue read from the folder, the manager
    // started with the seven products and their list received.
    void Launch() {
        // Clears what an earlier launch left in memory, then sets the paths before anything reads
        // from them.
        AlertView::Reset();
        Platform::RunLoop::Main().Reset();
        PaymentQueue::Reset();
        PaymentQueue::SetPath((folder / "StoreTransactions").string());
        // The game's own catalogue from the source tree, so the tests see its real products and
        // prices.
        PaymentQueue::SetCatalogueFile(std::string(ZELL_SOURCE_DIR) + "/content/Data/products.xml");
        Platform::StoreSignature::SetPath((folder / "StoreSigningKey").string());
        KeyValueStore::DocumentsPath = documents.string();
        KeyValueStore::Initialize();
        PlayerProgress::Load();
        StoreManager::Init(Products::All());
        StoreManager::RequestProducts();
        // Brings in the product list and also any transaction left unfinished by the previous
        // launch; several tests rely on that second effect.
        Drain();
    }
    // Ends a launch in memory and leaves the files alone. The save hook is cleared as well, so
    // that it can't fire in a later launch.
    void Quit() {
        StoreManager::Shutdown();
        PaymentQueue::Reset();
        AlertView::Reset();
        Platform::RunLoop::Main().Reset();
        KeyValueStore::SetSaveStepHook(nullptr);
    }
    void Relaunch() {
        Quit();
        Launch();
    }
    // Runs queued work up to the next alert, an empty queue or 100 steps. With two purchases
    // waiting, it has to be called again after each answer.
    static void Drain() {
        for (int i = 0; i < 100 && !AlertView::IsShown() && Platform::RunLoop::Main().RunOne(); ++i) {
        }
    }
    // Buys through the manager, answering the store's confirmation with the button.
    void Buy(const std::string& id, int button, Results& results, const std::string& name) {
        StoreManager::Buy(id, results.Callback(name));
        Drain();
        ASSERT_TRUE(AlertView::IsShown());
        // Makes sure the alert is the store's confirmation and not a refusal such as the offline
        // one, before a button is pressed. A failed ASSERT returns from this helper only, not from
        // the test.
        ASSERT_EQ(AlertView::Current().Title, PaymentQueue::ConfirmTitle);
        // Button 1 pays and button 0 cancels.
        AlertView::Answer(button);
        Drain();
    }
    fs::path folder;
    fs::path documents;  // the save store's folder
};

TEST_F(StoreManagerTest, PricesArePlaceholdersUntilTheProductsArriveThenLocalised) {
    // SetUp has already drained the product list, so the real price is there.
    EXPECT_EQ(StoreManager::Price(Products::CoinPacks[0]), "$0.99");
    EXPECT_EQ(StoreManager::Price("com.example.other"), StoreManager::PricePlaceholder);
    // A new request throws away the known prices. There is no Drain after it, which keeps the
    // manager in the state of waiting for an answer.
    StoreManager::RequestProducts();
    EXPECT_EQ(StoreManager::Price(Products::CoinPacks[0]), "Loading");
    // A purchase before the new answer is refused.
    Results results;
    StoreManager::Buy(Products::CoinPacks[0], results.Callback("buy"));
    // The refusal comes back within Buy itself, without the run loop.
    EXPECT_EQ(results.seen, std::vector<std::string>{"buy -1"});
    ASSERT_TRUE(AlertView::IsShown());
    EXPECT_EQ(AlertView::Current().Message, StoreManager::NotLoadedMessage);
}

TEST_F(StoreManagerTest, ACoinPackIsCreditedSavedAndOnlyThenFinished) {
    const int32_t before = PlayerProgress::GetCoins();
    Results results;
    Buy(Products::CoinPacks[0], 1, results, "pack");
    EXPECT_EQ(results.seen, std::vector<std::string>{"pack ok"});
    EXPECT_EQ(PlayerProgress::GetCoins(), before + 4000);
    // An empty queue shows that the transaction was finished.
    EXPECT_TRUE(PaymentQueue::Transactions().empty());
    // Saved: a new launch reads the coins back, and nothing is delivered again.
    Relaunch();
    EXPECT_EQ(PlayerProgress::GetCoins(), before + 4000);
    // Twice bought, twice credited; a cancelled one gives nothing.
    Buy(Products::CoinPacks[0], 1, results, "again");
    Buy(Products::CoinPacks[1], 0, results, "cancelled");
    // Two packs of 4000 make 8000; the cancelled second pack adds nothing.
    EXPECT_EQ(PlayerProgress::GetCoins(), before + 8000);
    EXPECT_EQ(results.seen.back(), "cancelled -1");
}

// Three transactions, each wrong in one way: the signature, the product, or the state. All three
// must be dropped without a coin.
TEST_F(StoreManagerTest, AForgedOrUnknownTransactionCreditsNothing) {
    const int32_t before = PlayerProgress::GetCoins();
    Quit();
    // A transaction file written by someone other than the store: a pack with a made-up signature, and a
    // product of no one, signed by the store.
    Platform::StoreSignature::SetPath((folder / "StoreSigningKey").string());
    Platform::StoreTransaction forged;
    forged.Identifier = "forged";
    forged.ProductIdentifier = Products::CoinPacks[4];
    forged.State = Platform::TransactionState::Purchased;
    // Made with the store's key but over another text, so it doesn't fit this transaction.
    forged.Signature = Platform::StoreSignature::Sign("something else");
    Platform::StoreTransaction unknown = forged;
    unknown.Identifier = "unknown";
    unknown.ProductIdentifier = "com.example.free.money";
    // Signed again after the id and product were changed; only the unknown product is left to
    // refuse.
    unknown.Signature = Platform::StoreSignature::Sign(unknown.SignedText());
    Platform::StoreTransaction restoredPack = forged;
    restoredPack.Identifier = "restored pack";
    // A coin pack is used up once bought, so it can't come back as a restored purchase even with a
    // good signature.
    restoredPack.State = Platform::TransactionState::Restored;
    restoredPack.Signature = Platform::StoreSignature::Sign(restoredPack.SignedText());
    Platform::TransactionFile file;
    file.Transactions = {forged, unknown, restoredPack};
    std::ofstream(folder / "StoreTransactions") << file.Serialise();
    Launch();
    EXPECT_EQ(PlayerProgress::GetCoins(), before);
    EXPECT_EQ(PlayerProgress::GetPurchasedCoins(), 0);
    EXPECT_TRUE(PaymentQueue::Transactions().empty());  // refused and dropped
}

// Two purchases are queued before either is answered. The callbacks must be matched to their own
// payments: cancelling the first may not fail the second.
TEST_F(StoreManagerTest, EachPurchaseHearsOnlyItsOwnOutcome) {
    Results results;
    StoreManager::Buy(Products::CoinPacks[0], results.Callback("first"));
    StoreManager::Buy(Products::CoinPacks[1], results.Callback("second"));
    Drain();
    AlertView::Answer(0);  // the first is cancelled
    Drain();
    AlertView::Answer(1);  // the second is bought
    Drain();
    EXPECT_EQ(results.seen, (std::vector<std::string>{"first -1", "second ok"}));
    // The 10000 coins belong to the second pack alone.
    EXPECT_EQ(PlayerProgress::GetPurchasedCoins(), 10000);
}

// Two refusals that behave differently: offline, the callback stays silent and the alert does the
// telling; with payments switched off, the callback gets -1 at once.
TEST_F(StoreManagerTest, OfflineABuyShowsTheOfflineAlertAndLeavesTheCallbackUncalled) {
    Platform::NetworkReachability::SetOffline(true);
    Results results;
    StoreManager::Buy(Products::CoinPacks[0], results.Callback("buy"));
    EXPECT_TRUE(results.seen.empty());
    ASSERT_TRUE(AlertView::IsShown());
    EXPECT_EQ(AlertView::Current().Title, ZellCore::ServiceTexts::OfflineTitle);
    AlertView::Reset();
    Platform::NetworkReachability::SetOffline(false);
    PaymentQueue::SetCanMakePayments(false);
    StoreManager::Buy(Products::CoinPacks[0], results.Callback("blocked"));
    EXPECT_EQ(results.seen, std::vector<std::string>{"blocked -1"});
}

TEST_F(StoreManagerTest, ARestoreGivesBackTheUnlockAndDoubleCoinsButNoCoins) {
    Results results;
    Buy(Products::UnlockWorlds, 1, results, "unlock");
    Buy(Products::DoubleCoins, 1, results, "double");
    Buy(Products::CoinPacks[0], 1, results, "pack");
    // A new device, the same account: the save store starts empty.
    Quit();
    // Only the save's two files go. The store's own record of the purchases stays in the folder,
    // and the restore works from it.
    for (const char* name : {KeyValueStore::KeyFileName, KeyValueStore::ValueFileName}) fs::remove(folder / name);
    Launch();
    EXPECT_FALSE(PlayerProgress::HasDoubleCoins());
    EXPECT_FALSE(KeyValueStore::ContainsKey(ZellCore::ProgressKeys::WorldUnlocked(4)));
    StoreManager::Restore(results.Callback("restore"));
    Drain();
    // The coin pack is missing from the list although it was bought as well.
    EXPECT_EQ(results.seen.back(), std::string("restore ") + Products::UnlockWorlds + " " + Products::DoubleCoins);
    EXPECT_TRUE(PlayerProgress::HasDoubleCoins());
    // One unlock product opens all four worlds.
    for (int world = 1; world <= 4; ++world) EXPECT_TRUE(KeyValueStore::ContainsKey(ZellCore::ProgressKeys::WorldUnlocked(world)));
    // The pack's coins went with the old save, and a restore must not bring them back, or coins
    // could be had again by starting over.
    EXPECT_EQ(PlayerProgress::GetPurchasedCoins(), 0);
    EXPECT_TRUE(PaymentQueue::Transactions().empty());
    // Saved before the transactions were finished.
    Relaunch();
    EXPECT_TRUE(PlayerProgress::HasDoubleCoins());

    // Nothing to restore on an account without purchases.
    Quit();
    // Emptying the whole folder takes the store's record away too, which stands for an account
    // that never bought anything.
    fs::remove_all(folder);
    fs::create_directories(folder);
    Launch();
    StoreManager::Restore(results.Callback("empty"));
    Drain();
    EXPECT_EQ(results.seen.back(), "empty ok");  // an empty value: nothing came back
}

// The child buys a coin pack and is killed at a point between the store's payment and the end of the
// credit; the next launches credit it once.
TEST_F(StoreManagerTest, APurchaseKilledBetweenPaymentAndCreditIsCreditedOnceAtTheNextLaunch) {
    // One point at which the child dies. The step is read only when hookSave is set; otherwise the
    // kill follows directly on the payment.
    struct Case {
        const char* name;
        bool hookSave;
        Quenby::Storage::SaveStep step;
    };
    const Case cases[] = {
        {"after the payment, before any credit", false, {}},
        {"half way through the credit's save", true, Quenby::Storage::SaveStep::ValuesHalfWritten},
        {"after the credit's save, before the finish", true, Quenby::Storage::SaveStep::KeysRenamed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Relaunch();
        // Read anew for each case, because the cases share one save: the total goes from 0 to
        // 4000, 8000 and 12000.
        const int32_t before = PlayerProgress::GetPurchasedCoins();
        // The child works on a copy of the memory but on the same files. Its purchase therefore
        // reaches the parent only through the folder.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            StoreManager::Buy(Products::CoinPacks[0], nullptr);
            Drain();
            // Set after the confirmation is up and before it is answered, so the kill can only hit
            // a save made after the payment.
            if (c.hookSave)
                KeyValueStore::SetSaveStepHook([&](Quenby::Storage::SaveStep s) {
                    // SIGKILL can't be caught, so no destructor or exit handler gets to tidy up
                    // the files.
                    if (s == c.step) ::raise(SIGKILL);
                });
            AlertView::Answer(1);
            // Dies before the Drain that would have delivered the transaction, so the payment is
            // on disk without any credit.
            if (!c.hookSave) ::raise(SIGKILL);
            Drain();
            ::_exit(3);  // not reached
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that got through without being killed ends with a normal exit, and this check
        // fails: the chosen save step was then not reached.
        ASSERT_TRUE(WIFSIGNALED(status));
        Relaunch();
        // In the last case the credit is already saved and only the finish is missing. The launch
        // must recognise it: 4000 more is right, 8000 would be a second credit.
        EXPECT_EQ(PlayerProgress::GetPurchasedCoins(), before + 4000);
        EXPECT_TRUE(PaymentQueue::Transactions().empty());
        // One more launch shows that the finished transaction does not come back.
        Relaunch();
        EXPECT_EQ(PlayerProgress::GetPurchasedCoins(), before + 4000);
    }
}

// A purchase whose credit cannot be saved (the Documents folder unwritable) stays unfinished, with one
// line logged; the next launch, with the folder writable again, credits it once and finishes it.
TEST_F(StoreManagerTest, ACreditThatCannotBeSavedLeavesThePurchaseUnfinishedForTheNextLaunch) {
    // A pack changes a coin count and DoubleCoins sets an ownership flag; both have to wait for a
    // save that works.
    for (const char* product : {Products::CoinPacks[0], Products::DoubleCoins}) {
        SCOPED_TRACE(product);
        // Only the save moves to its own folder. The queue keeps writing to the parent folder, so
        // the payment is recorded even while the save is locked out.
        documents = folder / ("Documents-" + std::string(product));
        Relaunch();
        const int32_t before = PlayerProgress::GetPurchasedCoins();
        // Done while the folder can still be written, so the later failure comes from the lock
        // alone.
        KeyValueStore::Save();
        Results results;
        {
            StoreTest::LockedFolder locked(documents);
            // Without a working lock the save would succeed and the test would prove nothing.
            if (locked.Writable()) GTEST_SKIP() << "the folder stays writable here (no chattr, or not root)";
            testing::internal::CaptureStderr();
            // Buy has fatal checks of its own; the macro reports one as a failure here, and the
            // test goes on to end the stderr capture.
            EXPECT_NO_FATAL_FAILURE(Buy(product, 1, results, "buy"));
            const std::string log = testing::internal::GetCapturedStderr();
            EXPECT_NE(log.find("stays unfinished"), std::string::npos) << log;
            EXPECT_EQ(PaymentQueue::Transactions().size(), 1u) << "not finished";
            EXPECT_TRUE(results.seen.empty()) << "the purchase is not reported done";
            // Quits while the folder is still locked, so the unsaved credit can't slip onto the
            // disk before the next launch. The lock ends with this block, and Launch follows
            // outside it.
            Quit();
        }
        Launch();
        // DoubleCoins adds no coins, so 0 here also means that the flag is expected below; for the
        // pack it is 4000 and the flag must stay off.
        const int32_t pack = std::string(product) == Products::DoubleCoins ? 0 : 4000;
        EXPECT_EQ(PlayerProgress::GetPurchasedCoins(), before + pack);
        EXPECT_EQ(PlayerProgress::HasDoubleCoins(), pack == 0);
        EXPECT_TRUE(PaymentQueue::Transactions().empty());
        Relaunch();
        EXPECT_EQ(PlayerProgress::GetPurchasedCoins(), before + pack) << "credited once";
    }
}

}  // namespace
