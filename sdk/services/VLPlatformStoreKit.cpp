/*
 * Adapts the platform's payment queue to the SDK's: payments and product requests go down, and
 * transaction updates come back converted, with purchases checked for their signature, to the
 * registered observers. The platform's own copy of a delivered transaction is held by identifier,
 * because finishing needs that object while the SDK hands back only its reduced form.
 */
#include "sdk/services/VLPlatformStoreKit.h"

#include <algorithm>
#include "sdk/data/VLJson.h"

#include "platform/store/StoreProducts.h"
#include "platform/store/StoreSignature.h"
#include "sdk/core/VLLog.h"

// The platform queue was given a bare pointer to this object, so it must be withdrawn before the
// object goes.
VLPlatformPaymentQueue::~VLPlatformPaymentQueue() { Platform::PaymentQueue::RemoveObserver(this); }

bool VLPlatformPaymentQueue::canMakePayments() { return Platform::PaymentQueue::CanMakePayments(); }

void VLPlatformPaymentQueue::addObserver(VLSKPaymentObserver* observer) {
    // A duplicate would be told of each update twice, so it is ignored, as is null.
    if (!observer || std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) return;
    observers_.push_back(observer);
    // Only the step from none to one subscribes to the platform queue; removeObserver unsubscribes
    // when the list is empty again.
    if (observers_.size() == 1) Platform::PaymentQueue::AddObserver(this);
}

void VLPlatformPaymentQueue::removeObserver(VLSKPaymentObserver* observer) {
    std::erase(observers_, observer);
    if (observers_.empty()) Platform::PaymentQueue::RemoveObserver(this);
}

void VLPlatformPaymentQueue::addPayment(const std::string& productIdentifier) { Platform::PaymentQueue::AddPayment(productIdentifier); }

void VLPlatformPaymentQueue::finishTransaction(const VLSKTransaction& transaction) {
    auto it = delivered_.find(transaction.transactionIdentifier);
    // An unknown or already finished transaction is ignored, so finishing twice does no harm.
    if (it == delivered_.end()) return;
    Platform::PaymentQueue::FinishTransaction(it->second);
    delivered_.erase(it);
}

void VLPlatformPaymentQueue::requestProducts(const std::vector<std::string>& identifiers,
                                             std::function<void(std::vector<VLSKProduct>, std::vector<std::string>)> response) {
    Platform::PaymentQueue::RequestProducts(identifiers, [identifiers, response = std::move(response)](
                                                             std::vector<Platform::StoreProduct> found) {
        std::vector<VLSKProduct> products;
        std::vector<std::string> invalid;
        for (const auto& p : found) products.push_back({p.Identifier, p.Title, p.Description, p.Price, p.PriceLocale});
        // The answer lists only what was found, so the rest is worked out: asking for a and b and
        // finding a gives b as invalid.
        for (const auto& id : identifiers)
            if (std::none_of(found.begin(), found.end(), [&](const auto& p) { return p.Identifier == id; })) invalid.push_back(id);
        if (response) response(std::move(products), std::move(invalid));
    });
}

std::string VLPlatformPaymentQueue::priceAsString(const VLSKProduct& product) {
    return Platform::PriceFormatter::Format(product.price, product.priceLocale);
}

VLSKTransaction VLPlatformPaymentQueue::convert(const Platform::StoreTransaction& t, const std::string& publicKey) {
    using S = Platform::TransactionState;
    VLSKTransaction out;
    out.transactionIdentifier = t.Identifier;
    out.productIdentifier = t.ProductIdentifier;
    // The cast needs both enums to number their states alike, so a change to one must be made in
    // the other.
    out.state = VLSKTransactionState(int(t.State));
    if (t.State == S::Failed) {
        out.error = t.Error.empty() ? "failed" : t.Error;
        // Only the text "cancelled" gives code 2, which the transaction handler reads as the
        // user's own cancelling; an empty error becomes "failed" with code 0.
        out.errorCode = t.Error == "cancelled" ? 2 : 0;
    } else if (t.State == S::Purchased || t.State == S::Restored) {
        // A missing key counts as a failed check. The transaction then turns from Purchased or
        // Restored to Failed and carries no receipt, but keeps its identifier so it can still be
        // finished.
        if (publicKey.empty() || !Platform::StoreSignature::Verify(publicKey, t.SignedText(), t.Signature)) {
            VLLog("[VLPlatformPaymentQueue] transaction %s of %s is not signed by the store", t.Identifier.c_str(),
                  t.ProductIdentifier.c_str());
            out.state = VLSKTransactionState::Failed;
            out.error = "not signed by the store";
        } else {
            out.receipt = VLJson{{"transaction", t.SignedText()}, {"signature", t.Signature}}.dump();
        }
    }
    return out;
}

void VLPlatformPaymentQueue::UpdatedTransactions(const std::vector<Platform::StoreTransaction>& transactions) {
    // Fetched at the first update and then kept; an empty key is asked for again next time.
    if (publicKey_.empty()) publicKey_ = Platform::StoreSignature::PublicKey();
    // Transactions others finished (the game's own) are forgotten.
    auto open = Platform::PaymentQueue::Transactions();
    std::erase_if(delivered_, [&](const auto& entry) {
        return std::none_of(open.begin(), open.end(), [&](const auto& t) { return t.Identifier == entry.first; });
    });
    std::vector<VLSKTransaction> list;
    for (const auto& t : transactions) {
        // One still being purchased is not kept, so finishTransaction would ignore it; a repeated
        // delivery replaces the older copy.
        if (t.State != Platform::TransactionState::Purchasing) delivered_[t.Identifier] = t;
        list.push_back(convert(t, publicKey_));
    }
    // Walks a copy, since an observer may add or remove observers while being told. The second
    // lookup skips one removed meanwhile, whose pointer may no longer be valid.
    for (VLSKPaymentObserver* observer : std::vector(observers_))
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
            observer->paymentQueueUpdatedTransactions(list);
}
