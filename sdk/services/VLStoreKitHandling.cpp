/*
 * Runs the SDK's in-app purchases through two singletons made on first use. The product
 * information asks the store about the identifiers in private setting 6 and keeps the answer. The
 * transaction handler starts a payment only for a product in that answer, watches the queue, and
 * hands a completed purchase to its delegate or posts its receipt to the server. startUpdating
 * must therefore have been answered before a payment can begin, and only one payment is tracked at
 * a time.
 */
#include "sdk/services/VLStoreKitHandling.h"

#include <algorithm>
#include <mutex>
#include "sdk/data/VLJson.h"

#include "platform/foundation/Base64.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/services/VLServiceNetwork.h"
#include "sdk/session/VLPrivateSession.h"

namespace {

// Guards the two singleton pointers, not the work done through them. It is not recursive, so code
// that holds it must not call sharedInstance, checkForSharedInstance or productInfoIsUpToDate.
std::mutex g_storeKitMutex;
std::unique_ptr<VLSKProductInfo> g_productInfo;
std::unique_ptr<VLSKTransactionHandler> g_handler;

// Keeps only the non-empty strings of the setting's array, so "a", 3, "" gives just "a". Without a
// session, or when the setting is not an array, the list is empty.
std::vector<std::string> SettingProducts() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    const VLValue* v = s ? s->valueForWorkaroundSetting(6) : nullptr;
    std::vector<std::string> ids;
    if (auto list = v ? v->get<VLValue::Array>() : nullptr)
        for (const auto& e : *list)
            if (e.string() && !e.string()->empty()) ids.push_back(*e.string());
    return ids;
}

const char* StateText(VLSKTransactionState s) {
    switch (s) {
        case VLSKTransactionState::Purchasing: return "0";
        case VLSKTransactionState::Purchased: return "1";
        case VLSKTransactionState::Failed: return "2";
        case VLSKTransactionState::Restored: return "3";
    }
    // Reached only by a value outside the enum, which a cast from a number can produce.
    return "?";
}

}  // namespace

std::shared_ptr<VLSKPaymentQueue>& VLSKPaymentQueue::defaultQueue() {
    // Empty until an installer assigns through the returned reference, so users of the queue test
    // it for null.
    static std::shared_ptr<VLSKPaymentQueue> queue;
    return queue;
}

// ---- product information ----

VLSKProductInfo& VLSKProductInfo::sharedInstance() {
    std::lock_guard lock(g_storeKitMutex);
    if (!g_productInfo) g_productInfo = std::make_unique<VLSKProductInfo>();
    return *g_productInfo;
}

void VLSKProductInfo::releaseSharedInstance() {
    // Declared before the lock and so destroyed after it is released: the old object's destructor
    // runs without the mutex held.
    std::unique_ptr<VLSKProductInfo> old;
    std::lock_guard lock(g_storeKitMutex);
    old = std::move(g_productInfo);
}

bool VLSKProductInfo::checkForSharedInstance() {
    std::lock_guard lock(g_storeKitMutex);
    return g_productInfo != nullptr;
}

void VLSKProductInfo::startUpdating() {
    auto ids = SettingProducts();
    // Raised before any state changes, so an earlier answer stays usable.
    if (ids.empty())
        VLRaise("[VLSKProductInfo] No IAP IDs set in VelluminSettingEnableVirtualGoods setting. Please set these first.");
    std::string list;
    for (const auto& id : ids) list += (list.empty() ? "" : ", ") + id;
    VLLog("[VLSKProductInfo] Starting update with products {(%s)}", list.c_str());
    auto queue = VLSKPaymentQueue::defaultQueue();
    if (!queue) return;
    // Numbers the request so that only the newest answer counts: if request 1 is still open when 2
    // starts, the answer to 1 no longer matches request_ and is ignored.
    int request = ++request_;
    // 2 marks a request under way and 3 an answer received. canMakePayments is false from here
    // until the answer comes, even while older products are held.
    updateState_ = 2;
    // The answer may come after this object is gone. The weak pointer expires with it, so the
    // captured this is used only while it still exists.
    std::weak_ptr<bool> alive = alive_;
    queue->requestProducts(ids, [this, alive, request](std::vector<VLSKProduct> products, std::vector<std::string> invalid) {
        if (!alive.expired()) productsRequestDidReceiveResponse(request, std::move(products), invalid);
    });
}

bool VLSKProductInfo::productInfoIsUpToDate() {
    std::lock_guard lock(g_storeKitMutex);
    // Reads the pointer directly, since sharedInstance would lock the same mutex again and would
    // also create the object just to ask about it.
    return g_productInfo && g_productInfo->updateState_ == 3;
}

// Returns a copy, which stays valid when a later answer replaces the list.
std::optional<VLSKProduct> VLSKProductInfo::productForProductId(const std::string& productId) const {
    for (const auto& p : products_)
        if (p.productIdentifier == productId) return p;
    return std::nullopt;
}

// Publishes the product's texts under keys built from its identifier: "gems" fills "gems_title",
// "gems_desc" and "gems_curr". A missing title or description, or a price without a queue, is
// stored as "invalid".
void VLSKProductInfo::setReplacementTextForProduct(const VLSKProduct& product) {
    if (product.productIdentifier.empty()) VLRaise("Failed to obtain product identifier from StoreKit");
    auto& store = VLDataStore::sharedInstance();
    auto queue = VLSKPaymentQueue::defaultQueue();
    const std::string& id = product.productIdentifier;
    store.setText(product.localizedTitle.value_or("invalid"), id + "_title");
    store.setText(product.localizedDescription.value_or("invalid"), id + "_desc");
    store.setText(queue ? queue->priceAsString(product) : "invalid", id + "_curr");
}

void VLSKProductInfo::productsRequestDidReceiveResponse(int request, std::vector<VLSKProduct> products,
                                                        const std::vector<std::string>& invalid) {
    if (request != request_) return;  // an answer to a request since replaced
    VLLog("[VLSKProductInfo] Got request response with products (%zu)", products.size());
    // The list is replaced whole, so a product absent from this answer can no longer be bought. An
    // answer with no products at all still counts as up to date.
    products_ = std::move(products);
    updateState_ = 3;
    auto queue = VLSKPaymentQueue::defaultQueue();
    for (const auto& p : products_) {
        VLLog("----------------------------------");
        VLLog("locDesc - %s", p.localizedDescription.value_or("(null)").c_str());
        VLLog("locTitle - %s", p.localizedTitle.value_or("(null)").c_str());
        VLLog("price - %f", p.price);
        VLLog("priceLoc - %s", p.priceLocale.c_str());
        VLLog("priceStr - %s", queue ? queue->priceAsString(p).c_str() : "(null)");
        VLLog("productID - %s", p.productIdentifier.c_str());
    }
    for (const auto& p : products_) setReplacementTextForProduct(p);
    if (!invalid.empty()) {
        std::string list;
        for (const auto& id : invalid) list += (list.empty() ? "" : "\n") + id;
        VLLog(">>> Invalid product identifiers in product request response from Apple!\n%s\nCheck your IDs in the "
              "VelluminSettingEnableVirtualGoods call.",
              list.c_str());
    }
}

// ---- transaction handler ----

VLSKTransactionHandler& VLSKTransactionHandler::sharedInstance() {
    std::lock_guard lock(g_storeKitMutex);
    if (!g_handler) g_handler.reset(new VLSKTransactionHandler());
    return *g_handler;
}

void VLSKTransactionHandler::releaseSharedInstance() {
    // As with the product information, the old handler is destroyed after the lock is released;
    // its destructor calls into the payment queue.
    std::unique_ptr<VLSKTransactionHandler> old;
    std::lock_guard lock(g_storeKitMutex);
    old = std::move(g_handler);
}

bool VLSKTransactionHandler::checkForSharedInstance() {
    std::lock_guard lock(g_storeKitMutex);
    return g_handler != nullptr;
}

VLSKTransactionHandler::VLSKTransactionHandler() {
    // Runs while sharedInstance holds the mutex, so nothing reached from addObserver may ask for
    // either singleton. Without a queue the handler is made all the same but hears of no
    // transactions.
    if (auto queue = VLSKPaymentQueue::defaultQueue()) queue->addObserver(this);
}

VLSKTransactionHandler::~VLSKTransactionHandler() {
    if (auto queue = VLSKPaymentQueue::defaultQueue()) queue->removeObserver(this);
}

bool VLSKTransactionHandler::canMakePayments() {
    auto queue = VLSKPaymentQueue::defaultQueue();
    // The first test is also false when no product information was ever made, so this query never
    // creates it.
    return VLSKProductInfo::productInfoIsUpToDate() && queue && queue->canMakePayments();
}

bool VLSKTransactionHandler::canInitiateTransaction() { return canMakePayments() && !currentPayment_; }

std::optional<std::string> VLSKTransactionHandler::paymentForProductId(const std::string& productId) {
    if (productId.empty()) VLRaise("[VLSKTransactionHandler] no productId in paymentForProductId:");
    // Checks for the instance first so that a lookup does not create an empty one. A payment is
    // represented by the product identifier itself.
    if (!VLSKProductInfo::checkForSharedInstance() || !VLSKProductInfo::sharedInstance().productForProductId(productId))
        return std::nullopt;
    return productId;
}

void VLSKTransactionHandler::initiateTransactionWithId(const std::string& productId) {
    // Raised rather than ignored, so callers should ask canInitiateTransaction first.
    if (currentPayment_)
        VLRaise("[VLSKTransactionHandler] Shouldn't be initiating a payment when we've already got one in progress");
    VLLog("[VLSKTransactionHandler] Initiating transaction for product ID %s:", productId.c_str());
    auto payment = paymentForProductId(productId);
    auto queue = VLSKPaymentQueue::defaultQueue();
    if (!payment || !queue) {
        VLLog("[VLSKTransactionHandler] Trying to initiate a transaction for a payment that we've not had back from StoreKit as valid");
        return;
    }
    // Set before the payment is queued, so that an update delivered during addPayment is already
    // recognised as belonging to it.
    currentPayment_ = payment;
    queue->addPayment(*payment);
}

bool VLSKTransactionHandler::paymentIsEqualTo(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // Two absent or two empty identifiers are not equal, so nothing matches while no payment is in
    // progress.
    return a && b && !a->empty() && *a == *b;
}

std::string VLSKTransactionHandler::base64forData(const std::string& bytes) { return Platform::Base64::Encode(bytes); }

bool VLSKTransactionHandler::isSdkProduct(const std::string& productId) {
    // Reads the setting afresh each time, so a changed product list applies from the next update.
    auto ids = SettingProducts();
    return std::find(ids.begin(), ids.end(), productId) != ids.end();
}

// Handles the last transaction of a batch, and those for the current payment, in full; of the
// others, only purchases are acted on, and silently, past the delegate. With "b" in progress and
// purchases of "a", "b" and "c" arriving together, "a" is posted to the server while "b" and "c"
// go to the delegate, if one is set.
void VLSKTransactionHandler::paymentQueueUpdatedTransactions(const std::vector<VLSKTransaction>& all) {
    // The game's own purchases are not ours to report or finish.
    std::vector<VLSKTransaction> transactions;
    // Filtering comes first so that "last" below means the last of the SDK's own; otherwise a game
    // purchase at the end of the batch would take that place.
    for (const auto& t : all)
        if (isSdkProduct(t.productIdentifier)) transactions.push_back(t);
    for (size_t i = 0; i < transactions.size(); ++i) {
        const VLSKTransaction& t = transactions[i];
        bool last = i + 1 == transactions.size();
        bool current = paymentIsEqualTo(t.productIdentifier, currentPayment_);
        if (last || current) {
            VLLog("[VLSKTransactionHandler] processing updated transaction %s [state %s][err %s][id %s]",
                  t.transactionIdentifier.c_str(), StateText(t.state), t.error.value_or("(null)").c_str(),
                  t.productIdentifier.c_str());
            if (t.state == VLSKTransactionState::Purchased)
                transactionCompleted(t, false);
            else if (t.state == VLSKTransactionState::Failed)
                transactionFailed(t);
            else if (t.state == VLSKTransactionState::Restored)
                transactionRestored(t);
        } else {
            if (t.state == VLSKTransactionState::Purchased) transactionCompleted(t, true);
            VLLog("[VLSKTransactionHandler] skipping updated transaction %s [state %s][err %s][id %s]",
                  t.transactionIdentifier.c_str(), StateText(t.state), t.error.value_or("(null)").c_str(),
                  t.productIdentifier.c_str());
        }
        // One still being purchased stays open for a later update. The others are finished only
        // after the calls above have had their turn with the receipt.
        if (t.state != VLSKTransactionState::Purchasing) {
            if (auto queue = VLSKPaymentQueue::defaultQueue()) queue->finishTransaction(t);
            // Cleared only after the delegate was told, so during that callback
            // canInitiateTransaction is still false and starting another purchase raises.
            if (current) currentPayment_.reset();
        }
    }
}

void VLSKTransactionHandler::transactionCompleted(const VLSKTransaction& t, bool silently) {
    VLLog("[VLSKTransactionHandler] transactionCompleted [ProductID %s][TransactionID %s]", t.productIdentifier.c_str(),
          t.transactionIdentifier.c_str());
    std::string receipt = base64forData(t.receipt);
    // With a delegate, nothing is posted from here: passing the receipt on becomes the delegate's
    // task. Silent completions, and those without a delegate, go on to the server post below.
    if (!silently && delegate_) {
        delegate_->transactionFinishedWithError(std::nullopt, false, t.productIdentifier, receipt);
        return;
    }
    auto fetch = VLServiceFetch::current();
    if (!fetch) return;
    std::string url = VLServerConfig::pageBase() + "buy_virtual_currency.cuid";
    std::string body = VLJson{{"productID", t.productIdentifier}, {"receipt", receipt}}.dump();
    // Every purchase posts to the same URL, so what an earlier one left in the cache is cleared
    // before the new post is queued.
    fetch->clearUrlFromCache(url);
    fetch->queueUIDescriptionForPost(url, 500, 0, body);
}

void VLSKTransactionHandler::transactionFailed(const VLSKTransaction& t) {
    VLLog("[VLSKTransactionHandler] Transaction failed - %s", t.error.value_or("(null)").c_str());
    // The error text must be present even when the store gave none, because an empty error is how
    // transactionCompleted reports success through this same call.
    if (delegate_) delegate_->transactionFinishedWithError(t.error.value_or("failed"), t.errorCode == 2, t.productIdentifier, std::nullopt);
}

void VLSKTransactionHandler::transactionRestored(const VLSKTransaction& t) {
    VLLog("[VLSKTransactionHandler] transactionRestored %s", t.productIdentifier.c_str());
    VLLog("[VLSKTransactionHandler] transactionRestored: Transaction restoring not supported at the moment");
}
