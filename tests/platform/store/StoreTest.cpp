/*
 * Drives the payment queue through whole purchases: a payment is added, the run loop is turned
 * until an alert is up, the test answers it, and further turns deliver the outcome to a recording
 * observer. A scratch folder holds the catalogue, the transaction file and the signing key, so
 * resetting the queue and naming the same files again stands in for a new launch. Price
 * formatting, catalogue parsing and the transaction file reader are also called directly. Queue,
 * alert, run loop and network state are shared by the whole process, which is why the fixture
 * resets them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "platform/alerts/AlertView.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/reachability/NetworkReachability.h"
#include "platform/store/PaymentQueue.h"
#include "platform/store/StoreSignature.h"

namespace {

namespace fs = std::filesystem;
using namespace Platform;

// Two usable products and two that have to be dropped. "pack" gives no kind and so counts as
// consumable, while "unlock" says it is not; the restore test rests on that difference.
constexpr const char* Catalogue = R"(<products locale="en_US">
  <product id="pack" title="Coins" description="d" price="0.99"/>
  <product id="unlock" title="Unlock" description="d" price="1.99" kind="non-consumable"/>
  <product id="" title="No id" price="1"/>
  <product id="bad" title="Bad price" price="cheap"/>
</products>)";

class Recorder : public PaymentObserver {
public:
    void UpdatedTransactions(const std::vector<StoreTransaction>& list) override {
        for (const auto& t : list) seen.push_back(t);
    }
    void RestoreCompletedTransactionsFinished() override { ++restoresFinished; }
    std::vector<StoreTransaction> seen;
    int restoresFinished = 0;
    // Leaves out the Purchasing entries and keeps the order of arrival, so tests can count
    // outcomes without knowing how many progress reports came before them.
    std::vector<StoreTransaction> Final() const {
        std::vector<StoreTransaction> out;
        for (const auto& t : seen)
            if (t.State != TransactionState::Purchasing) out.push_back(t);
        return out;
    }
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's files.
        folder = fs::path(testing::TempDir()) / ("store_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The temporary stream is closed at the end of this statement, so the catalogue is
        // complete on disk before the queue is told its path.
        std::ofstream(folder / "products.xml") << Catalogue;
        HostClock::SetVirtual(true);
        RunLoop::Main().Reset();
        AlertView::Reset();
        Relaunch();
    }
    // Also runs after a failed ASSERT, so a network left offline or an unanswered alert does not
    // carry over into the next test.
    void TearDown() override {
        PaymentQueue::Reset();
        NetworkReachability::Reset();
        AlertView::Reset();
        RunLoop::Main().Reset();
        HostClock::SetVirtual(false);
        fs::remove_all(folder);
    }
    // A new launch: the queue forgets everything and reads its files again.
    void Relaunch() {
        PaymentQueue::Reset();
        PaymentQueue::SetPath((folder / "StoreTransactions").string());
        PaymentQueue::SetCatalogueFile((folder / "products.xml").string());
        StoreSignature::SetPath((folder / "StoreSigningKey").string());
    }
    // Stops when an alert is up, when RunOne returns false, or after 100 turns, so work that keeps
    // queueing itself cannot hang a test. The alert is checked before each turn: while one is
    // showing nothing runs, and a test has to answer it before draining again.
    static void Drain() {
        for (int i = 0; i < 100 && !AlertView::IsShown() && RunLoop::Main().RunOne(); ++i) {
        }
    }
    fs::path folder;
};

// Amounts are rounded to the digits of the currency: 9.996 becomes 10.00, 1234567.891 ends in 89,
// and ja_JP shows no decimals. Some literals are split after a byte escape because a hex escape
// would otherwise take the digits that follow as part of itself.
TEST_F(StoreTest, PricesAreWrittenInTheCurrencyStyleOfTheirLocale) {
    const struct {
        double price;
        const char* locale;
        const char* text;
    } cases[] = {
        {0.99, "en_US", "$0.99"},
        {1234.5, "en_US", "$1,234.50"},
        {0.99, "en_GB", "\xC2\xA3" "0.99"},
        {1234.5, "de_DE", "1.234,50\xC2\xA0\xE2\x82\xAC"},
        {1234567.891, "fr_FR", "1\xE2\x80\xAF" "234\xE2\x80\xAF" "567,89\xC2\xA0\xE2\x82\xAC"},
        {120.0, "ja_JP", "\xEF\xBF\xA5" "120"},
        {9.996, "xx_YY", "$10.00"},  // unknown locale: en_US
        {0.0, "en_US", "$0.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(PriceFormatter::Format(c.price, c.locale), c.text) << c.price << " " << c.locale;
}

TEST_F(StoreTest, TheCatalogueSkipsProductsWithoutAnIdOrAPrice) {
    auto products = StoreCatalogue::Load((folder / "products.xml").string());
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].Identifier, "pack");
    EXPECT_TRUE(products[0].Consumable);
    EXPECT_FALSE(products[1].Consumable);
    EXPECT_DOUBLE_EQ(products[1].Price, 1.99);
    // A wrong root element, broken XML and an absent file all give an empty list, so a caller
    // cannot tell these apart by the result.
    EXPECT_TRUE(StoreCatalogue::Parse("<other/>", "x").empty());
    EXPECT_TRUE(StoreCatalogue::Parse("<products><product", "x").empty());
    EXPECT_TRUE(StoreCatalogue::Load((folder / "missing.xml").string()).empty());
}

TEST_F(StoreTest, AConfirmedPaymentIsSignedAndKeptUntilFinishedAndComesBackAtTheNextLaunch) {
    Recorder observer;
    PaymentQueue::AddObserver(&observer);
    const std::string payment = PaymentQueue::AddPayment("pack");
    Drain();
    ASSERT_TRUE(AlertView::IsShown());
    EXPECT_EQ(AlertView::Current().Title, PaymentQueue::ConfirmTitle);
    EXPECT_EQ(AlertView::Current().Message, "Do you want to buy one Coins for $0.99?");
    ASSERT_TRUE(AlertView::Answer(1));
    // Kept in the file before anyone hears of it.
    ASSERT_EQ(PaymentQueue::Transactions().size(), 1u);
    // The transaction is already in the queue, but its outcome reaches the observer only when the
    // loop turns again.
    EXPECT_TRUE(observer.Final().empty());
    Drain();
    auto done = observer.Final();
    ASSERT_EQ(done.size(), 1u);
    const StoreTransaction t = done[0];
    EXPECT_EQ(t.State, TransactionState::Purchased);
    EXPECT_EQ(t.PaymentIdentifier, payment);
    EXPECT_TRUE(StoreSignature::Verify(StoreSignature::PublicKey(), t.SignedText(), t.Signature));
    // The signature covers the product: with "pack" changed to "unlock" the signed text differs
    // and the old signature no longer matches.
    StoreTransaction forged = t;
    forged.ProductIdentifier = "unlock";
    EXPECT_FALSE(StoreSignature::Verify(StoreSignature::PublicKey(), forged.SignedText(), forged.Signature));
    struct stat info {};
    ASSERT_EQ(::stat((folder / "StoreSigningKey").c_str(), &info), 0);
    // Only the owner may read or write the key. The mask removes the file type bits that st_mode
    // also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Not finished: the next launch delivers it again, as soon as an observer is added.
    Relaunch();
    PaymentQueue::RemoveObserver(&observer);
    Recorder next;
    PaymentQueue::AddObserver(&next);
    Drain();
    ASSERT_EQ(next.seen.size(), 1u);
    EXPECT_EQ(next.seen[0], t);
    // Finishing is what takes the transaction out of the file; until then it comes back after a
    // relaunch, as just shown.
    PaymentQueue::FinishTransaction(t);
    Relaunch();
    EXPECT_TRUE(PaymentQueue::Transactions().empty());
}

TEST_F(StoreTest, CancelledFailedOfflineAndUnknownPaymentsEndAsFailedTransactions) {
    Recorder observer;
    PaymentQueue::AddObserver(&observer);
    PaymentQueue::AddPayment("pack");
    Drain();
    AlertView::Answer(0);
    PaymentQueue::SetFailure("card declined");
    PaymentQueue::AddPayment("pack");
    Drain();
    AlertView::Answer(1);
    // The failure is cleared here, and the network restored further down, before the loop turns
    // again. The reason therefore has to be settled by the time Answer returns, not at delivery.
    PaymentQueue::SetFailure(std::nullopt);
    NetworkReachability::SetOffline(true);
    PaymentQueue::AddPayment("pack");
    Drain();
    AlertView::Answer(1);
    NetworkReachability::SetOffline(false);
    PaymentQueue::AddPayment("nothing");
    Drain();
    auto done = observer.Final();
    ASSERT_EQ(done.size(), 4u);
    const char* reasons[] = {"cancelled", "card declined", "network unreachable", "unknown product"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(done[i].State, TransactionState::Failed);
        EXPECT_EQ(done[i].Error, reasons[i]);
    }
}

TEST_F(StoreTest, ARestoreGivesBackOnlyNonConsumablePurchasesThenReportsItsEnd) {
    Recorder observer;
    PaymentQueue::AddObserver(&observer);
    for (const char* id : {"pack", "unlock"}) {
        PaymentQueue::AddPayment(id);
        Drain();
        AlertView::Answer(1);
        Drain();
    }
    // Finished first, since unfinished transactions would be delivered again after the relaunch
    // and upset the count of one below. The record of the purchase has to outlast this, because
    // the restore draws on it.
    for (const auto& t : observer.Final()) PaymentQueue::FinishTransaction(t);
    observer.seen.clear();
    Relaunch();
    PaymentQueue::AddObserver(&observer);
    PaymentQueue::RestoreCompletedTransactions();
    Drain();
    ASSERT_EQ(observer.seen.size(), 1u);
    EXPECT_EQ(observer.seen[0].State, TransactionState::Restored);
    EXPECT_EQ(observer.seen[0].ProductIdentifier, "unlock");
    EXPECT_FALSE(observer.seen[0].OriginalIdentifier.empty());
    EXPECT_EQ(observer.restoresFinished, 1);
}

TEST_F(StoreTest, TheTransactionFileReaderSkipsWhatItCannotReadAndKeepsTheRest) {
    EXPECT_FALSE(TransactionFile::Parse("").has_value());
    EXPECT_FALSE(TransactionFile::Parse("[1,2]").has_value());
    EXPECT_FALSE(TransactionFile::Parse(R"({"format":"other"})").has_value());
    // Only "a" survives of the five entries: "b" has state 9, "c" has a number as product and
    // lacks fields, the fourth is not an object, and "d" writes its date as 1e3. Of the purchases,
    // "b" goes for want of a product and a date. One bad entry does not cost the others.
    auto file = TransactionFile::Parse(R"({"format":"store-transactions","transactions":[
        {"id":"a","product":"p","payment":"x","original":"","state":1,"date":5,"error":"","signature":"s"},
        {"id":"b","product":"p","payment":"x","original":"","state":9,"date":5,"error":"","signature":"s"},
        {"id":"c","product":7},
        "text",
        {"id":"d","product":"p","payment":"x","original":"","state":2,"date":1e3,"error":"","signature":"s"}],
      "purchases":[{"id":"a","product":"p","date":5},{"id":"b"}]})");
    ASSERT_TRUE(file.has_value());
    ASSERT_EQ(file->Transactions.size(), 1u);
    EXPECT_EQ(file->Transactions[0].Identifier, "a");
    ASSERT_EQ(file->Purchases.size(), 1u);
    auto again = TransactionFile::Parse(file->Serialise());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *file);

    // A damaged file is kept aside and the queue starts empty.
    std::ofstream(folder / "StoreTransactions") << "{broken";
    // SetUp named this path before the file was written, so the queue has to read it on first use
    // and not when the path is set.
    EXPECT_TRUE(PaymentQueue::Transactions().empty());
    EXPECT_TRUE(fs::exists(folder / "StoreTransactions.damaged"));
}

}  // namespace
