// The store's transaction file: any input reads as a file or as nothing, never a crash; what reads writes
// back to a file that reads the same and writes back identically.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/store/StoreTransactions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto file = Platform::TransactionFile::Parse(text);
    if (!file) return 0;
    for (const auto& t : file->Transactions) (void)t.SignedText();
    const std::string once = file->Serialise();
    auto again = Platform::TransactionFile::Parse(once);
    if (!again || again->Serialise() != once) std::abort();
    return 0;
}
