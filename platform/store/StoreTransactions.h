#pragma once
// Store transactions and the file that keeps them. Every transaction the store stand-in makes is signed
// (StoreSignature) over its signed text: its identifier, product, payment, original transaction, state
// and date. A transaction stays in the file until the application finishes it, so one that was paid but
// not finished (the application stopped before crediting it) is delivered again at the next launch. The
// file also holds the account's purchases of non-consumable products, which a restore delivers again.
//
// The file ("StoreTransactions" in the Documents folder) is JSON, written crash-safely. Reading never
// fails: text that is not such a file gives nothing, and an entry with a missing or wrong-kind field is
// skipped.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

enum class TransactionState : int32_t { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3 };

struct StoreTransaction {
    std::string Identifier;
    std::string ProductIdentifier;
    // The payment the transaction answers (AddPayment's result); for a restore, the restore's own.
    std::string PaymentIdentifier;
    // A restored transaction: the purchase it gives back; otherwise empty.
    std::string OriginalIdentifier;
    TransactionState State = TransactionState::Purchasing;
    int64_t Date = 0;  // milliseconds since 1970, UTC
    std::string Error;  // a failed transaction's reason
    std::string Signature;  // Base64, over SignedText

    std::string SignedText() const;
    friend bool operator==(const StoreTransaction&, const StoreTransaction&) = default;
};

struct StorePurchase {
    std::string Identifier;
    std::string ProductIdentifier;
    int64_t Date = 0;
    friend bool operator==(const StorePurchase&, const StorePurchase&) = default;
};

struct TransactionFile {
    static constexpr const char* FileName = "StoreTransactions";
    static constexpr const char* Format = "store-transactions";
    // A few hundred bytes a transaction and a purchase: past this it would be tens of thousands of purchases, no
    // file of this game's.
    static constexpr std::uint64_t MaxFileBytes = 16 << 20;

    std::vector<StoreTransaction> Transactions;  // unfinished, in the order they were made
    std::vector<StorePurchase> Purchases;        // non-consumable purchases of the account

    // Nothing when the text is not a transaction file.
    static std::optional<TransactionFile> Parse(const std::string& text);
    std::string Serialise() const;
    friend bool operator==(const TransactionFile&, const TransactionFile&) = default;
};

}  // namespace Platform
