/*
 * Turns store transactions and purchases into the JSON text that is signed or saved, and back
 * again. Serialise writes the key names that Parse looks up, so a key must change in both places
 * or saved entries are skipped on reading. SignedText builds a separate, smaller object for the
 * signature. Parse checks only shape and field kinds, so comparing a signature with its
 * transaction is left to the caller.
 */
#include "platform/store/StoreTransactions.h"

#include <nlohmann/json.hpp>

namespace Platform {
namespace {

using Json = nlohmann::json;

// Leaves out untouched when the key is missing or holds another kind, so the caller can drop the
// whole entry on false.
bool ReadString(const Json& j, const char* key, std::string& out) {
    auto found = j.find(key);
    if (found == j.end() || !found->is_string()) return false;
    out = found->get<std::string>();
    return true;
}

// A fraction such as 1.0 is refused, because only JSON integers pass.
bool ReadInt(const Json& j, const char* key, int64_t& out) {
    auto found = j.find(key);
    if (found == j.end() || !found->is_number_integer()) return false;
    // The library stores large positive numbers as unsigned. 9223372036854775808 would turn
    // negative in the int64_t conversion below, so it is refused here.
    if (found->is_number_unsigned() && found->get<uint64_t>() > uint64_t(INT64_MAX)) return false;
    out = found->get<int64_t>();
    return true;
}

}  // namespace

// The library keeps object keys sorted, so the order written here doesn't affect the text. Key
// names and value kinds do: changing one makes signatures already saved stop matching. Error and
// Signature are left out, so setting them later leaves the text as it was.
std::string StoreTransaction::SignedText() const {
    const Json j = {{"id", Identifier},     {"product", ProductIdentifier}, {"payment", PaymentIdentifier},
                    {"original", OriginalIdentifier}, {"state", int32_t(State)}, {"date", Date}};
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<TransactionFile> TransactionFile::Parse(const std::string& text) {
    // With exceptions off, malformed text gives a discarded value instead of throwing.
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    auto format = root.find("format");
    if (format == root.end() || !format->is_string() || format->get<std::string>() != Format) return std::nullopt;
    TransactionFile file;
    // A missing list, or one that isn't an array, counts as empty and the rest of the file is
    // still read.
    if (auto list = root.find("transactions"); list != root.end() && list->is_array()) {
        for (const Json& j : *list) {
            if (!j.is_object()) continue;
            StoreTransaction t;
            int64_t state = 0;
            // Every field must be present, even those that may be empty strings, such as error.
            // The state is range-checked here, before the cast to the enum, so an entry with state
            // 4 is skipped.
            if (!ReadString(j, "id", t.Identifier) || !ReadString(j, "product", t.ProductIdentifier) ||
                !ReadString(j, "payment", t.PaymentIdentifier) || !ReadString(j, "original", t.OriginalIdentifier) ||
                !ReadString(j, "error", t.Error) || !ReadString(j, "signature", t.Signature) ||
                !ReadInt(j, "state", state) || !ReadInt(j, "date", t.Date) || state < 0 || state > 3)
                continue;
            t.State = TransactionState(state);
            file.Transactions.push_back(std::move(t));
        }
    }
    if (auto list = root.find("purchases"); list != root.end() && list->is_array()) {
        for (const Json& j : *list) {
            if (!j.is_object()) continue;
            StorePurchase p;
            if (!ReadString(j, "id", p.Identifier) || !ReadString(j, "product", p.ProductIdentifier) ||
                !ReadInt(j, "date", p.Date))
                continue;
            file.Purchases.push_back(std::move(p));
        }
    }
    return file;
}

std::string TransactionFile::Serialise() const {
    // Started as arrays so that empty lists are written as [] and not as null.
    Json transactions = Json::array(), purchases = Json::array();
    for (const auto& t : Transactions)
        transactions.push_back({{"id", t.Identifier},
                                {"product", t.ProductIdentifier},
                                {"payment", t.PaymentIdentifier},
                                {"original", t.OriginalIdentifier},
                                {"state", int32_t(t.State)},
                                {"date", t.Date},
                                {"error", t.Error},
                                {"signature", t.Signature}});
    for (const auto& p : Purchases)
        purchases.push_back({{"id", p.Identifier}, {"product", p.ProductIdentifier}, {"date", p.Date}});
    const Json root = {{"format", Format}, {"version", 1}, {"transactions", transactions}, {"purchases", purchases}};
    // Invalid UTF-8 from a damaged file is written back replaced, never thrown on.
    return root.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace Platform
