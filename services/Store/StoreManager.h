#pragma once
// The game's one gate to in-app purchases. It keeps the products the store answered for the game's
// identifiers, formats their prices in the buyer's currency, starts purchases and restores.
//
// What a purchase gives is credited here, by the product identifier the transaction carries, and only for
// a known product whose transaction bears the store's valid signature; the credit (with a mark of the
// transaction) is saved before the transaction is finished, so a purchase interrupted between payment and
// credit is credited at the next launch, once. Each purchase keeps its own callback: a second purchase
// started before the first ends does not take the first one's result. A restore collects the restored
// product identifiers as they arrive, credits them and only then finishes their transactions and tells
// its callback.
//
// Callbacks get an empty value for success, a boxed -1 (int32) for failure or cancellation, and, for a
// restore, the restored identifiers (std::vector<std::string>) or an empty value when nothing came back.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/PaymentQueue.h"

namespace ZellCore::Store {
using PurchaseCallback = std::function<void(std::any)>;
}

namespace Quenby::APIs::StoreKit {

// The product request's delegate: hands the response's products to its callback.
class SKDelegate {
public:
    explicit SKDelegate(ZellCore::Store::PurchaseCallback callback) : callback(std::move(callback)) {}
    void productsRequestDidReceiveResponse(std::vector<::Platform::StoreProduct> products);

private:
    ZellCore::Store::PurchaseCallback callback;
};

// The payment queue's observer.
class SKStoreObserver : public ::Platform::PaymentObserver {
public:
    void RestoreCompletedTransactionsFinished() override;
    void UpdatedTransactions(const std::vector<::Platform::StoreTransaction>& transactions) override;

    // The callback of each purchase in progress, by payment.
    std::map<std::string, ZellCore::Store::PurchaseCallback> purchaseCallbacks;
    ZellCore::Store::PurchaseCallback restoreCallback;
    bool restoring = false;
    // Restored transactions of the restore in progress, not yet finished.
    std::vector<::Platform::StoreTransaction> restored;

private:
    void Handle(const ::Platform::StoreTransaction& transaction);
    void Tell(const std::string& payment, std::any result);
};

}  // namespace Quenby::APIs::StoreKit

namespace ZellCore::Store {

class StoreManager {
public:
    static constexpr const char* PricePlaceholder = "Loading";  // 7 characters
    static constexpr const char* BlockedTitle = "Purchases Blocked";
    static constexpr const char* BlockedMessage = "In-app purchases are switched off on this device";
    static constexpr const char* ErrorTitle = "Store Not Available";
    static constexpr const char* NotLoadedMessage = "The store has not sent its products yet. Please try again in a while.";
    static constexpr const char* UnknownMessage = "This store does not know this product. Please try again.";
    // Marks a credited transaction: prefix + transaction identifier.
    static constexpr const char* CreditedKeyPrefix = "StoreCredited_";

    // The product identifiers every request asks for; registers the observer when purchases are allowed.
    // A second call does nothing.
    static void Init(const std::vector<std::string>& ids);
    static void RequestProducts();
    static void OnProductsReceived(const std::vector<::Platform::StoreProduct>& products);
    // The localised price, or the placeholder while the product is not known.
    static std::string Price(const std::string& id);
    static void Buy(const std::string& id, PurchaseCallback callback);
    static void Restore(PurchaseCallback callback);

    static bool IsInitialised() { return initialised; }
    static bool ProductsLoaded() { return productsLoaded; }
    // The key (PEM) transactions are checked against; Init takes the store's own unless one was set.
    static void SetVerificationKey(std::string pem) { verificationKey = std::move(pem); }
    // Checks a transaction: the store's signature, a known product, and a restore only of what it can give.
    static bool IsAcceptable(const ::Platform::StoreTransaction& transaction);
    // A product the store sells to someone else in the app (the SDK): its transactions are left to their buyer.
    static bool IsOthers(const ::Platform::StoreTransaction& transaction);
    // Credits a transaction's product once (the mark makes a second delivery give nothing) and saves.
    // False when the save failed: the transaction must then stay unfinished.
    static bool CreditAndSave(const ::Platform::StoreTransaction& transaction);
    // Unregisters and forgets everything (tests).
    static void Shutdown();

    static Quenby::APIs::StoreKit::SKStoreObserver* Observer() { return observer.get(); }

private:
    static inline std::map<std::string, ::Platform::StoreProduct> products;
    static inline std::vector<std::string> productIdSet;
    static inline bool productsLoaded = false;
    static inline bool initialised = false;
    static inline std::shared_ptr<Quenby::APIs::StoreKit::SKDelegate> requestDelegate;
    static inline std::unique_ptr<Quenby::APIs::StoreKit::SKStoreObserver> observer;
    static inline std::string verificationKey;
};

}  // namespace ZellCore::Store
