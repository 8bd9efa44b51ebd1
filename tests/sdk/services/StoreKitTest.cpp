/*
 * Checks purchases through the SDK's transaction handler against a payment queue the test drives
 * by hand. Turning on setting 6 requests the products, the test answers through the stored
 * callback, and deliver() then hands the list of open transactions to the observers. Results come
 * out in three places: the page delegate, the fake fetch manager's posts and the queue's own list
 * of finished transactions. The product answer has to come before a payment can start.
 */
#include <map>
#include <set>

#include "sdk/services/VLStoreKitHandling.h"
#include "tests/sdk/services/ServiceFakes.h"

namespace {

// A payment queue with every observer told of every unfinished transaction, as the platform's is.
class FakeQueue : public VLSKPaymentQueue {
public:
    bool canMakePayments() override { return true; }
    void addObserver(VLSKPaymentObserver* o) override { observers.push_back(o); }
    void removeObserver(VLSKPaymentObserver* o) override { std::erase(observers, o); }
    void addPayment(const std::string& id) override { payments.push_back(id); }
    void finishTransaction(const VLSKTransaction& t) override {
        finished.push_back(t.transactionIdentifier);
        std::erase_if(open, [&](const VLSKTransaction& o) { return o.transactionIdentifier == t.transactionIdentifier; });
    }
    void requestProducts(const std::vector<std::string>& ids,
                         std::function<void(std::vector<VLSKProduct>, std::vector<std::string>)> response) override {
        requested = ids;
        pending = std::move(response);
    }
    // The price becomes whole cents without a decimal point, so 0.99 gives $99.
    std::string priceAsString(const VLSKProduct& p) override { return "$" + std::to_string(int(p.price * 100)); }
    void deliver(std::vector<VLSKTransaction> list) {
        // New transactions join those still open and the whole list is sent, so an unfinished one
        // is reported again at the next delivery, even when that adds nothing.
        for (auto& t : list) open.push_back(t);
        auto copy = observers;
        for (auto* o : copy) o->paymentQueueUpdatedTransactions(open);
    }
    std::vector<VLSKPaymentObserver*> observers;
    std::vector<std::string> payments, finished, requested;
    std::vector<VLSKTransaction> open;
    // Set by requestProducts() and empty until then; calling an empty std::function throws.
    std::function<void(std::vector<VLSKProduct>, std::vector<std::string>)> pending;
};

// The game's own observer: credits its coin packs once each and finishes them.
class GameObserver : public VLSKPaymentObserver {
public:
    explicit GameObserver(FakeQueue& q) : queue(q) {}
    void paymentQueueUpdatedTransactions(const std::vector<VLSKTransaction>& list) override {
        for (const auto& t : list)
            if (t.productIdentifier.rfind("game.", 0) == 0 && t.state == VLSKTransactionState::Purchased &&
                credited.insert(t.transactionIdentifier).second) {
                coins += 100;
                queue.finishTransaction(t);
            }
    }
    FakeQueue& queue;
    // insert() reports true just for a new id, and it is tested after the product prefix and the
    // state, so a transaction still in progress does not use up its credit.
    std::set<std::string> credited;
    int coins = 0;
};

class Page : public VLSKTransactionObserver {
public:
    void transactionFinishedWithError(const std::optional<std::string>& error, bool cancelled, const std::string& product,
                                      const std::optional<std::string>& receipt) override {
        // The receipt is written only on success, with a dash when there is none. With an error,
        // the cancelled flag picks the word.
        results.push_back(product + (error ? cancelled ? " cancelled" : " failed" : " ok " + receipt.value_or("-")));
    }
    std::vector<std::string> results;
};

// Builds a transaction whose receipt is rcpt- plus its id, for example rcpt-t1. A failed one also
// gets an error text.
VLSKTransaction T(const std::string& id, const std::string& product, VLSKTransactionState s, int code = 0) {
    VLSKTransaction t{id, product, s, std::nullopt, code, "rcpt-" + id};
    if (s == VLSKTransactionState::Failed) t.error = "declined";
    return t;
}

class StoreKitTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        queue = std::make_shared<FakeQueue>();
        // The fake becomes the default queue before activation, so code that looks the queue up
        // from then on finds it.
        VLSKPaymentQueue::defaultQueue() = queue;
        Activated();
    }
    void TearDown() override {
        VLSKTransactionHandler::releaseSharedInstance();
        VLSKProductInfo::releaseSharedInstance();
        VLSKPaymentQueue::defaultQueue().reset();
        ServicesTest::TearDown();
    }
    // Setting 6 names the SDK's currency packs; the store answers with one of them.
    VLSKTransactionHandler& Ready() {
        // The setting triggers the product request that fills pending, so the two lines cannot
        // swap places.
        Session().activateVelluminSetting(6, VLValue(VLValue::Array{"sdk.gold", "sdk.bogus"}));
        queue->pending({VLSKProduct{"sdk.gold", "Gold", std::nullopt, 0.99, "en_US"}}, {"sdk.bogus"});
        return VLSKTransactionHandler::sharedInstance();
    }
    std::shared_ptr<FakeQueue> queue;
};

TEST_F(StoreKitTest, ProductsAnswerAndReplacementTexts) {
    Session().activateVelluminSetting(6, VLValue(VLValue::Array{"sdk.gold", "sdk.bogus"}));
    EXPECT_EQ(queue->requested, (std::vector<std::string>{"sdk.gold", "sdk.bogus"}));
    auto& handler = VLSKTransactionHandler::sharedInstance();
    EXPECT_FALSE(handler.canInitiateTransaction());  // before the answer
    queue->pending({VLSKProduct{"sdk.gold", "Gold", std::nullopt, 0.99, "en_US"}}, {"sdk.bogus"});
    EXPECT_TRUE(handler.canInitiateTransaction());
    auto& store = VLDataStore::sharedInstance();
    EXPECT_EQ(store.textForToken("sdk.gold_title"), "Gold");
    // The product came without a description, and the token then reads invalid instead of being
    // absent.
    EXPECT_EQ(store.textForToken("sdk.gold_desc"), "invalid");
    EXPECT_EQ(store.textForToken("sdk.gold_curr"), "$99");
    EXPECT_FALSE(store.textForToken("sdk.bogus_title"));
    EXPECT_TRUE(Logged("Invalid product identifiers"));
    // An id the store rejected is logged and dropped without a payment, whereas a second purchase
    // during a running one throws.
    handler.initiateTransactionWithId("sdk.bogus");
    EXPECT_TRUE(queue->payments.empty());
    EXPECT_TRUE(Logged("not had back from StoreKit as valid"));
    handler.initiateTransactionWithId("sdk.gold");
    EXPECT_FALSE(handler.canInitiateTransaction());  // one payment at a time
    EXPECT_THROW(handler.initiateTransactionWithId("sdk.gold"), VLInternalInconsistency);
    EXPECT_EQ(VLSKTransactionHandler::base64forData(""), "");
    EXPECT_EQ(VLSKTransactionHandler::base64forData("a"), "YQ==");
    EXPECT_EQ(VLSKTransactionHandler::base64forData("ab"), "YWI=");
}

TEST_F(StoreKitTest, TheGamesCoinPackAndAnSdkPurchaseAreEachCreditedToTheirOwnSide) {
    auto& handler = Ready();
    Page page;
    handler.setDelegate(&page);
    GameObserver game(*queue);
    queue->addObserver(&game);
    handler.initiateTransactionWithId("sdk.gold");
    // One delivery carries both purchases. The handler reports t1 to the page, the game credits t2
    // by its product prefix, and neither takes the other's.
    queue->deliver({T("t1", "sdk.gold", VLSKTransactionState::Purchased), T("t2", "game.coins", VLSKTransactionState::Purchased)});
    EXPECT_EQ(page.results, std::vector<std::string>{"sdk.gold ok " + VLSKTransactionHandler::base64forData("rcpt-t1")});
    EXPECT_EQ(game.coins, 100);
    EXPECT_EQ(queue->finished, (std::vector<std::string>{"t1", "t2"}));
    EXPECT_FALSE(handler._currentPayment());
    queue->deliver({});  // told again: nothing is credited twice
    EXPECT_EQ(page.results.size(), 1u);
    EXPECT_EQ(game.coins, 100);
    // With a page attached the receipt goes to it, so the handler posts nothing to the server.
    EXPECT_TRUE(net->posts.empty());
    // game lives on this test's stack while the queue outlives it, so the raw pointer has to be
    // taken out.
    queue->removeObserver(&game);
}

TEST_F(StoreKitTest, EveryTransactionOfTheCurrentPaymentIsReported) {
    auto& handler = Ready();
    Page page;
    handler.setDelegate(&page);
    handler.initiateTransactionWithId("sdk.gold");
    // The current payment's failure is not last in the list: the page still hears of it and is not left waiting.
    queue->deliver({T("f1", "sdk.gold", VLSKTransactionState::Failed, 2), T("s9", "sdk.silver", VLSKTransactionState::Purchased)});
    // Code 2 on f1 makes the failure a cancellation.
    EXPECT_EQ(page.results, std::vector<std::string>{"sdk.gold cancelled"});
    EXPECT_TRUE(handler.canInitiateTransaction());
    // An earlier purchase delivered with a later one: the first goes to the server silently, the last to the page.
    Session().activateVelluminSetting(6, VLValue(VLValue::Array{"sdk.gold", "sdk.silver"}));
    // Changing the setting made a new request, so the callback answered here is a fresh one and
    // not that of Ready().
    queue->pending({VLSKProduct{"sdk.gold", "Gold", std::nullopt, 0.99, "en_US"}}, {});
    // Anything still open would be delivered along with the new purchases and blur what this
    // delivery is meant to show.
    queue->open.clear();
    queue->deliver({T("p1", "sdk.silver", VLSKTransactionState::Purchased), T("p2", "sdk.gold", VLSKTransactionState::Purchased)});
    ASSERT_EQ(net->posts.size(), 1u);
    // The fake joins URL, priority and body with spaces, so 500 is the priority the receipt post
    // was queued with.
    EXPECT_EQ(net->posts[0], VLServerConfig::pageBase() + "buy_virtual_currency.cuid 500 {\"productID\":\"sdk.silver\",\"receipt\":\"" +
                                 VLSKTransactionHandler::base64forData("rcpt-p1") + "\"}");
    EXPECT_EQ(page.results.back(), "sdk.gold ok " + VLSKTransactionHandler::base64forData("rcpt-p2"));
    // Without a delegate the handler posts the receipt itself.
    handler.setDelegate(nullptr);
    queue->open.clear();
    queue->deliver({T("p3", "sdk.gold", VLSKTransactionState::Purchased)});
    EXPECT_EQ(net->posts.size(), 2u);
}

}  // namespace
