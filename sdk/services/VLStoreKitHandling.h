#pragma once
// The SDK's sale of virtual currency on its own pages. The product information asks the store for the products of
// private setting 6 and keeps their title, description and price as replacement texts in the SDK data store. The
// transaction handler observes the payment queue, starts one payment at a time, and reports each finished purchase
// to its delegate (the page UI) or posts the receipt to the SDK server itself. It takes only transactions of the
// products of setting 6: the game's own purchases (coin packs) are left for the game to finish and credit. Every
// transaction of the current payment is reported, wherever it stands in the list, so a failure never leaves the
// page waiting.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/services/VLStoreKit.h"
#include "sdk/session/VLServices.h"

class VLSKTransactionObserver {
public:
    virtual ~VLSKTransactionObserver() = default;
    virtual void transactionFinishedWithError(const std::optional<std::string>& error, bool wasCancelled,
                                              const std::string& productId, const std::optional<std::string>& base64Receipt) = 0;
};

class VLSKProductInfo {
public:
    static VLSKProductInfo& sharedInstance();
    static void releaseSharedInstance();
    static bool checkForSharedInstance();

    void startUpdating();
    static bool productInfoIsUpToDate();
    std::optional<VLSKProduct> productForProductId(const std::string& productId) const;
    const std::vector<VLSKProduct>& products() const { return products_; }
    void setReplacementTextForProduct(const VLSKProduct& product);
    void productsRequestDidReceiveResponse(int request, std::vector<VLSKProduct> products, const std::vector<std::string>& invalid);
    int _updateState() const { return updateState_; }

private:
    std::vector<VLSKProduct> products_;
    int request_ = 0;  // the request under way (0: none)
    int updateState_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class VLSKTransactionHandler : public VLSKPaymentObserver {
public:
    static VLSKTransactionHandler& sharedInstance();
    static void releaseSharedInstance();
    static bool checkForSharedInstance();
    ~VLSKTransactionHandler() override;

    bool canMakePayments();
    bool canInitiateTransaction();
    void initiateTransactionWithId(const std::string& productId);
    std::optional<std::string> paymentForProductId(const std::string& productId);
    static bool paymentIsEqualTo(const std::optional<std::string>& a, const std::optional<std::string>& b);
    static std::string base64forData(const std::string& bytes);
    void transactionCompleted(const VLSKTransaction& t, bool tellServerSilently);
    void transactionFailed(const VLSKTransaction& t);
    void transactionRestored(const VLSKTransaction& t);
    void paymentQueueUpdatedTransactions(const std::vector<VLSKTransaction>& transactions) override;
    // The products of setting 6: the only ones this handler takes.
    static bool isSdkProduct(const std::string& productId);

    VLSKTransactionObserver* delegate() const { return delegate_; }
    void setDelegate(VLSKTransactionObserver* d) { delegate_ = d; }
    const std::optional<std::string>& _currentPayment() const { return currentPayment_; }

private:
    VLSKTransactionHandler();
    VLSKTransactionObserver* delegate_ = nullptr;
    std::optional<std::string> currentPayment_;  // the product id of the payment under way
};

// The session's store service: setting 6 starts the product update and makes the handler.
class VLStoreKitBridge : public VLStoreKitService {
public:
    void startProductInformationUpdate(const std::vector<std::string>&) override { VLSKProductInfo::sharedInstance().startUpdating(); }
    void createTransactionHandler() override { VLSKTransactionHandler::sharedInstance(); }
};
