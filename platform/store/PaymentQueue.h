#pragma once
// The store stand-in's payment queue. A payment for a product of the catalogue asks the player to confirm
// (a platform alert, "Cancel" or "Buy"; headless the input script answers; the application resigns active
// while it is shown); then it completes (a signed purchased transaction), is cancelled or fails (a failed
// transaction). Each transaction is kept in the transaction file before any observer hears of it, and
// stays there until the application finishes it; at the next launch the unfinished ones are delivered
// again as soon as an observer is added. A restore delivers every non-consumable purchase of the account
// again as a restored transaction, then reports that the restore has finished. Observers are told on a
// later turn of the main run loop, as the phone platform does.
//
// What it does not do: no account sign-in, no payment sheet, no receipts beyond the signatures, no
// refunds, no ask-to-buy; a payment fails only when set to (tests), when the product is unknown, or when
// the network is unreachable (--offline) at the moment of confirming.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/StoreProducts.h"
#include "platform/store/StoreTransactions.h"

namespace Platform {

class PaymentObserver {
public:
    virtual ~PaymentObserver() = default;
    virtual void UpdatedTransactions(const std::vector<StoreTransaction>& transactions) = 0;
    virtual void RestoreCompletedTransactionsFinished() = 0;
};

class PaymentQueue {
public:
    static constexpr const char* ConfirmTitle = "Confirm Your In-App Purchase";
    static constexpr const char* CancelButton = "Cancel";
    static constexpr const char* BuyButton = "Buy";

    static bool CanMakePayments() { return canMakePayments_; }
    static void SetCanMakePayments(bool allowed) { canMakePayments_ = allowed; }

    // Adding an observer delivers the unfinished transactions to it on the next turn.
    static void AddObserver(PaymentObserver* observer);
    static void RemoveObserver(PaymentObserver* observer);

    // Starts a payment of one unit of the product; returns the payment's identifier.
    static std::string AddPayment(const std::string& productIdentifier);
    // Drops a transaction from the queue and its file (a purchasing one cannot be finished).
    static void FinishTransaction(const StoreTransaction& transaction);
    static void RestoreCompletedTransactions();
    // The unfinished transactions, in the order they were made.
    static std::vector<StoreTransaction> Transactions();

    // Answers with the catalogue's products among the identifiers, in catalogue order, on the next turn.
    static void RequestProducts(const std::vector<std::string>& identifiers,
                                std::function<void(std::vector<StoreProduct>)> response);

    // Whether the catalogue sells the product.
    static bool Sells(const std::string& productIdentifier) { return FindProduct(productIdentifier) != nullptr; }
    // The catalogue file (a path from the bundle root, or absolute); empty: the default.
    static void SetCatalogueFile(const std::string& file);
    // The transaction file's path; empty: "StoreTransactions" in the Documents folder. Read again on next use.
    static void SetPath(const std::string& path);
    static std::string Path();
    // Payments confirmed from now on fail with this reason (nothing: they complete).
    static void SetFailure(std::optional<std::string> reason) { failure_ = std::move(reason); }
    // Everything asked of the queue, one line each ("payment <product>", "finish <id>", "restore", ...).
    static const std::vector<std::string>& Requests() { return requests_; }
    // Forgets the observers, the loaded file and the settings (tests).
    static void Reset();

private:
    static TransactionFile& File();
    static bool Keep(const StoreTransaction& transaction);
    static void Deliver(std::vector<StoreTransaction> transactions);
    static void Confirmed(const StoreProduct& product, const std::string& payment, bool buy);
    static const StoreProduct* FindProduct(const std::string& identifier);

    static inline bool canMakePayments_ = true;
    static inline std::optional<std::string> failure_;
    static inline std::vector<std::string> requests_;
};

}  // namespace Platform
