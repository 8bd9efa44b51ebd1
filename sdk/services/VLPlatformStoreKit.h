#pragma once
// The SDK's store calls over the platform's store stand-in: its one payment queue, which the game's own store
// manager observes too. A purchase's receipt is the store's signed transaction (its signed text and signature, as
// JSON); a purchased or restored transaction whose signature does not check against the store's key reaches the
// SDK as a failed one, so nothing unsigned is ever reported as bought.
#include <map>
#include <string>
#include <vector>

#include "platform/store/PaymentQueue.h"
#include "sdk/services/VLStoreKit.h"

class VLPlatformPaymentQueue : public VLSKPaymentQueue, public Platform::PaymentObserver {
public:
    ~VLPlatformPaymentQueue() override;

    bool canMakePayments() override;
    void addObserver(VLSKPaymentObserver* observer) override;
    void removeObserver(VLSKPaymentObserver* observer) override;
    void addPayment(const std::string& productIdentifier) override;
    void finishTransaction(const VLSKTransaction& transaction) override;
    void requestProducts(const std::vector<std::string>& identifiers,
                         std::function<void(std::vector<VLSKProduct>, std::vector<std::string>)> response) override;
    std::string priceAsString(const VLSKProduct& product) override;

    void UpdatedTransactions(const std::vector<Platform::StoreTransaction>& transactions) override;
    void RestoreCompletedTransactionsFinished() override {}

    // The SDK's view of one of the store's transactions (checked against the store's public key).
    static VLSKTransaction convert(const Platform::StoreTransaction& transaction, const std::string& publicKey);

private:
    std::vector<VLSKPaymentObserver*> observers_;
    std::map<std::string, Platform::StoreTransaction> delivered_;  // by identifier, until finished
    std::string publicKey_;
};
