#pragma once
// Generic-password keychain items, keyed by account, service and access group, kept in one file readable only by
// the user (mode 0600, written crash-safely; "Keychain" in the Documents folder unless a path is set). Statuses are
// the phone platform's codes. A query without a group matches the item of any group. Items never leave this
// device: there is no synchronisation, no user prompt and no encryption beyond the file's permissions. A group can
// be refused (tests), which answers NoAccessForItem for every operation in it.
#include <cstdint>
#include <optional>
#include <string>

namespace Platform {

struct KeychainQuery {
    std::string Account;
    std::string Service;
    std::optional<std::string> AccessGroup;
};

class Keychain {
public:
    // The file of the items, in the Documents folder.
    static constexpr const char* FileName = "Keychain";
    // A few small items (the SDK keeps an identifier or two): a file past this is no keychain of this game's.
    static constexpr std::uint64_t MaxFileBytes = 1 << 20;
    // Whether text is a keychain file the reader takes (one it does not set aside as damaged).
    static bool Takes(const std::string& text);

    static constexpr int32_t Success = 0;
    static constexpr int32_t Unimplemented = -4;
    static constexpr int32_t Param = -50;
    static constexpr int32_t Allocate = -108;
    static constexpr int32_t NoAccessForItem = -25243;
    static constexpr int32_t NotAvailable = -25291;
    static constexpr int32_t AuthFailed = -25293;
    static constexpr int32_t DuplicateItem = -25299;
    static constexpr int32_t ItemNotFound = -25300;
    static constexpr int32_t InteractionNotAllowed = -25308;
    static constexpr int32_t Decode = -26275;

    // The item's data, or ItemNotFound.
    static int32_t CopyMatching(const KeychainQuery& query, std::string& data);
    // Creates the item (this device only); DuplicateItem when one matches.
    static int32_t Add(const KeychainQuery& query, const std::string& data);
    static int32_t Update(const KeychainQuery& query, const std::string& data);
    static int32_t Delete(const KeychainQuery& query);

    static std::string Path();
    // An empty path returns to the default.
    static void SetPath(const std::string& path);
    static void SetGroupRefused(const std::string& group, bool refused);
    static void ClearRefusals();
};

}  // namespace Platform
