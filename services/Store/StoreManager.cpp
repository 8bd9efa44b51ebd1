/*
 * Carries a purchase from the buyer's tap to a saved credit. Init comes first, then
 * RequestProducts, whose answer fills the product map that Price and Buy read. Buy files a
 * callback under the payment's identifier and Restore opens a collecting phase; the queue later
 * reports to the observer, which vets each transaction and has StoreManager credit it. The
 * observer's restoring flag decides whether a result goes to a purchase's callback or waits for
 * the restore's end. A transaction to be credited is finished only after its credit is saved.
 */
#include "services/Store/StoreManager.h"

#include <cstdio>

#include "engine/Storage/KeyValueStore.h"
#include "framework/core/Exceptions.h"
#include "services/Alerts/QBAlert.h"
#include "platform/store/StoreSignature.h"
#include "services/Net/Reachability.h"
#include "services/ServiceTexts.h"
#include "services/Store/Products.h"

namespace Quenby::APIs::StoreKit {

using ::Platform::StoreTransaction;
using ::Platform::TransactionState;
using ZellCore::Store::StoreManager;

void SKDelegate::productsRequestDidReceiveResponse(std::vector<::Platform::StoreProduct> products) {
    if (callback) callback(std::any(std::move(products)));
}

// The entry is erased before the callback runs, so the callback may start another purchase and
// change the map. A payment without an entry, such as one begun in an earlier launch, is passed
// over quietly; its credit does not depend on this.
void SKStoreObserver::Tell(const std::string& payment, std::any result) {
    auto found = purchaseCallbacks.find(payment);
    if (found == purchaseCallbacks.end()) return;
    auto callback = std::move(found->second);
    purchaseCallbacks.erase(found);
    if (callback) callback(std::move(result));
}

void SKStoreObserver::Handle(const StoreTransaction& t) {
    const std::any failed = std::any(int32_t(-1));
    if (StoreManager::IsOthers(t)) return;  // neither credited nor finished here: its own observer finishes it
    switch (t.State) {
        // Not an outcome yet: the callback stays filed until a later update brings one.
        case TransactionState::Purchasing:
            return;
        case TransactionState::Failed:
            ::Platform::PaymentQueue::FinishTransaction(t);
            if (!restoring) Tell(t.PaymentIdentifier, failed);
            return;
        case TransactionState::Purchased:
        case TransactionState::Restored:
            break;
    }
    // Both checks come before any credit. A refused transaction is still finished, so that the
    // queue does not keep delivering it.
    if (!StoreManager::IsAcceptable(t)) {
        std::fprintf(stderr, "Store: transaction %s of \"%s\" refused: not signed by the store, or not a product of the game\n",
                     t.Identifier.c_str(), t.ProductIdentifier.c_str());
        ::Platform::PaymentQueue::FinishTransaction(t);
        if (!restoring) Tell(t.PaymentIdentifier, failed);
        return;
    }
    // Only gathered here; RestoreCompletedTransactionsFinished credits the batch. A restored
    // transaction that arrives outside a restore falls through and is credited at once.
    if (t.State == TransactionState::Restored && restoring) {
        restored.push_back(t);
        return;
    }
    // After a failed save the transaction stays unfinished and its callback stays filed, so a
    // later delivery can complete both.
    if (!StoreManager::CreditAndSave(t)) return;
    ::Platform::PaymentQueue::FinishTransaction(t);
    if (!restoring) Tell(t.PaymentIdentifier, std::any());
}

void SKStoreObserver::UpdatedTransactions(const std::vector<StoreTransaction>& transactions) {
    for (const StoreTransaction& t : transactions) Handle(t);
}

void SKStoreObserver::RestoreCompletedTransactionsFinished() {
    if (!restoring) return;
    // The batch is taken out of the member first, so a restore started from the callback begins
    // with an empty list.
    std::vector<StoreTransaction> done = std::move(restored);
    restored.clear();
    std::vector<std::string> ids;
    std::vector<StoreTransaction> credited;
    for (const StoreTransaction& t : done) {
        // A transaction whose save failed is neither reported nor finished. With three restored
        // and one failing, the callback gets two identifiers.
        if (!StoreManager::CreditAndSave(t)) continue;
        ids.push_back(t.ProductIdentifier);
        credited.push_back(t);
    }
    for (const StoreTransaction& t : credited) ::Platform::PaymentQueue::FinishTransaction(t);
    // Calls a copy, since a callback that starts another restore replaces the member while it is
    // still running.
    if (auto callback = restoreCallback) callback(ids.empty() ? std::any() : std::any(ids));
}

}  // namespace Quenby::APIs::StoreKit

namespace ZellCore::Store {

namespace {
using Quenby::Storage::KeyValueStore;
using Quenby::UI::Alerts::QBAlert;

void Alert(const char* title, const char* message) { QBAlert::ShowSimple(nullptr, title, message, ServiceTexts::Button); }
}  // namespace

void StoreManager::Init(const std::vector<std::string>& ids) {
    if (initialised) return;
    initialised = true;
    products.clear();
    // A key set before Init is kept; the store's own is only the fallback.
    if (verificationKey.empty()) verificationKey = ::Platform::StoreSignature::PublicKey();
    // Without permission to pay there is no observer, yet the manager still counts as initialised,
    // and Buy and Restore test the observer for this.
    if (::Platform::PaymentQueue::CanMakePayments()) {
        observer = std::make_unique<Quenby::APIs::StoreKit::SKStoreObserver>();
        ::Platform::PaymentQueue::AddObserver(observer.get());
    }
    productIdSet = ids;
}

// Drops the old list at once: until the answer arrives Price gives the placeholder and Buy refuses
// with NotLoadedMessage.
void StoreManager::RequestProducts() {
    if (!initialised || !::Platform::PaymentQueue::CanMakePayments()) return;
    products.clear();
    productsLoaded = false;
    requestDelegate = std::make_shared<Quenby::APIs::StoreKit::SKDelegate>([](std::any result) {
        // The pointer form of any_cast yields null instead of throwing when the boxed type
        // differs, so this type must match exactly what SKDelegate boxes.
        if (auto* list = std::any_cast<std::vector<::Platform::StoreProduct>>(&result)) OnProductsReceived(*list);
    });
    // A response to a request that a newer one replaced finds its delegate gone and is dropped.
    std::weak_ptr<Quenby::APIs::StoreKit::SKDelegate> delegate = requestDelegate;
    ::Platform::PaymentQueue::RequestProducts(productIdSet, [delegate](std::vector<::Platform::StoreProduct> list) {
        if (auto held = delegate.lock()) held->productsRequestDidReceiveResponse(std::move(list));
    });
}

// Even an empty answer counts as loaded; Buy then reports an unknown product rather than a list
// still to come. Of two entries with one identifier the later wins.
void StoreManager::OnProductsReceived(const std::vector<::Platform::StoreProduct>& list) {
    for (const auto& product : list) products[product.Identifier] = product;
    productsLoaded = true;
}

std::string StoreManager::Price(const std::string& id) {
    auto found = products.find(id);
    if (found == products.end()) return PricePlaceholder;
    return ::Platform::PriceFormatter::Format(found->second.Price, found->second.PriceLocale);
}

void StoreManager::Buy(const std::string& id, PurchaseCallback callback) {
    const std::any failed = std::any(int32_t(-1));
    // The observer is tested as well because payments may have been allowed only after Init, when
    // nobody would be listening for the result.
    if (!::Platform::PaymentQueue::CanMakePayments() || !observer) {
        Alert(BlockedTitle, BlockedMessage);
        if (callback) callback(failed);
        return;
    }
    if (!Net::Reachability::IsOnline()) {
        Alert(ServiceTexts::OfflineTitle, ServiceTexts::StoreOffline);
        return;
    }
    if (!productsLoaded) {
        Alert(ErrorTitle, NotLoadedMessage);
        if (callback) callback(failed);
        return;
    }
    if (!products.count(id)) {
        Alert(ErrorTitle, UnknownMessage);
        if (callback) callback(failed);
        return;
    }
    // Cleared before the payment is queued, because Handle reports to purchase callbacks only
    // outside a restore.
    observer->restoring = false;
    const std::string payment = ::Platform::PaymentQueue::AddPayment(id);
    observer->purchaseCallbacks[payment] = std::move(callback);
}

void StoreManager::Restore(PurchaseCallback callback) {
    if (!observer) {
        Alert(BlockedTitle, BlockedMessage);
        return;
    }
    if (!Net::Reachability::IsOnline()) {
        Alert(ServiceTexts::OfflineTitle, ServiceTexts::StoreOffline);
        return;
    }
    // The flag and the empty list must be in place before the queue is asked, since Handle
    // collects restored transactions only while the flag is set.
    observer->restoring = true;
    observer->restoreCallback = std::move(callback);
    observer->restored.clear();
    ::Platform::PaymentQueue::RestoreCompletedTransactions();
}

bool StoreManager::IsAcceptable(const ::Platform::StoreTransaction& t) {
    if (!Products::IsKnown(t.ProductIdentifier)) return false;
    // Coins are never restored: a Restored transaction for the 4000-coin pack is refused here,
    // while a Purchased one goes on to the signature check.
    if (t.State == ::Platform::TransactionState::Restored && Products::IsConsumable(t.ProductIdentifier)) return false;
    return ::Platform::StoreSignature::Verify(verificationKey, t.SignedText(), t.Signature);
}

// A product of the game is never someone else's, whatever the queue says. An identifier that
// neither side knows is not left alone either: it goes on to IsAcceptable, which refuses it.
bool StoreManager::IsOthers(const ::Platform::StoreTransaction& t) {
    return !Products::IsKnown(t.ProductIdentifier) && ::Platform::PaymentQueue::Sells(t.ProductIdentifier);
}

bool StoreManager::CreditAndSave(const ::Platform::StoreTransaction& t) {
    const std::string mark = CreditedKeyPrefix + t.Identifier;
    const bool consumable = Products::IsConsumable(t.ProductIdentifier);
    // Only coin packs need the mark, as repeating an unlock adds nothing. If the save fails, the
    // mark remains set in the store, so a redelivery in the same run skips the credit and just
    // tries the save again.
    if (!consumable || !KeyValueStore::ContainsKey(mark)) {
        // The mark goes into the same save as the credit.
        if (consumable) KeyValueStore::Set(mark, true);
        Products::Credit(t.ProductIdentifier);
    }
    try {
        KeyValueStore::Save();
    } catch (const Corbel::Framework::Exception& e) {
        std::fprintf(stderr, "Store: the credit of transaction %s is not saved yet (%s); it stays unfinished\n",
                     t.Identifier.c_str(), e.what());
        return false;
    }
    return true;
}

void StoreManager::Shutdown() {
    // The queue was given a raw pointer, so it must let go before the observer is destroyed.
    if (observer) ::Platform::PaymentQueue::RemoveObserver(observer.get());
    observer.reset();
    // Expires the weak pointer held by a pending request, so a late answer cannot refill the
    // cleared map.
    requestDelegate.reset();
    products.clear();
    productIdSet.clear();
    productsLoaded = false;
    initialised = false;
    verificationKey.clear();
}

}  // namespace ZellCore::Store
