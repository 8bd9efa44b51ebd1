// The SDK's archive reader (the data store file, keychain item data, shared documents) on any input: it gives a
// value or nothing, never a crash, and what it reads writes back to an archive that reads to the same archive.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sdk/data/VLArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto root = VLArchive::unarchiveObjectWithData(std::string(reinterpret_cast<const char*>(data), size));
    if (!root) return 0;
    // The first write settles text that is not UTF-8 and fills cookie defaults; from then on it is stable.
    auto once = VLArchive::unarchiveObjectWithData(VLArchive::archivedDataWithRootObject(*root));
    if (!once) std::abort();
    std::string second = VLArchive::archivedDataWithRootObject(*once);
    auto twice = VLArchive::unarchiveObjectWithData(second);
    if (!twice || VLArchive::archivedDataWithRootObject(*twice) != second) std::abort();
    return 0;
}
