#pragma once
// What the SDK's store handling calls of the platform store (StoreKit on the phone): the payment queue with its
// observers, product requests and price formatting. An adapter over the platform's store fills it in.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct VLSKProduct {
    std::string productIdentifier;
    std::optional<std::string> localizedTitle, localizedDescription;
    double price = 0;
    std::string priceLocale = "en_US";
};

enum class VLSKTransactionState { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3 };

struct VLSKTransaction {
    std::string transactionIdentifier;
    std::string productIdentifier;  // of its payment
    VLSKTransactionState state = VLSKTransactionState::Purchasing;
    std::optional<std::string> error;  // a failed one's description
    int errorCode = 0;                 // 2: the user cancelled
    std::string receipt;               // the receipt bytes of a purchased one
};

class VLSKPaymentObserver {
public:
    virtual ~VLSKPaymentObserver() = default;
    virtual void paymentQueueUpdatedTransactions(const std::vector<VLSKTransaction>& transactions) = 0;
};

class VLSKPaymentQueue {
public:
    virtual ~VLSKPaymentQueue() = default;
    virtual bool canMakePayments() = 0;
    virtual void addObserver(VLSKPaymentObserver* observer) = 0;
    virtual void removeObserver(VLSKPaymentObserver* observer) = 0;
    virtual void addPayment(const std::string& productIdentifier) = 0;
    virtual void finishTransaction(const VLSKTransaction& transaction) = 0;
    // Answers later with the valid products and the identifiers that are not products.
    virtual void requestProducts(const std::vector<std::string>& identifiers,
                                 std::function<void(std::vector<VLSKProduct>, std::vector<std::string>)> response) = 0;
    virtual std::string priceAsString(const VLSKProduct& product) = 0;

    static std::shared_ptr<VLSKPaymentQueue>& defaultQueue();
};
