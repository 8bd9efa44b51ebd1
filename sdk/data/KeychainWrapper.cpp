/*
 * Keeps a dictionary of values in a single keychain item, with a copy in memory. A constructor
 * probes access through canAccessKeychain, which loads the stored dictionary, trying to write the
 * item when it cannot be read, and records the outcome in failedAccessOnInit_. Lookups then use
 * memory alone, while a set or removal changes memory first and writes the whole dictionary back
 * through writeToKeychain. Once the probe has failed, lookups return null and changes do nothing.
 */
#include "sdk/data/KeychainWrapper.h"

#include "platform/keychain/Keychain.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLArchive.h"

using Platform::Keychain;

// Uses the given group only, or none; either account or service may be empty, but not both.
KeychainWrapper::KeychainWrapper(std::string account, std::string service, std::optional<std::string> accessGroup)
    : account_(std::move(account)), service_(std::move(service)), accessGroup_(std::move(accessGroup)) {
    if (account_.empty() && service_.empty())
        VLRaise("[KeychainWrapper] Both account and service are nil.  Must specifiy at least one.");
    checkResetDeviceKeychainData();
    failedAccessOnInit_ = !canAccessKeychain();
    logInit();
}

KeychainWrapper::KeychainWrapper(std::string account, std::string service)
    : account_(std::move(account)), service_(std::move(service)) {
    if (account_.empty() && service_.empty())
        VLRaise("[KeychainWrapper] Both account and service are nil.  Must specifiy at least one.");
    checkResetDeviceKeychainData();
    failedAccessOnInit_ = true;
    for (const std::string& group : buildAccessGroupsArray()) {
        accessGroup_ = group;
        failedAccessOnInit_ = !canAccessKeychain();
        // The first group that can be read or written is kept, in the order
        // VLBuildKeys::accessGroups gives; if none works, accessGroup_ stays at the last one
        // tried.
        if (!failedAccessOnInit_) break;
    }
    logInit();
}

void KeychainWrapper::logInit() {
    if (failedAccessOnInit_)
        VLLog("%s [KeychainWrapper] *** Failed to initialise keychain access ***", "Vellumin Error: ");
    else
        VLLog("[KeychainWrapper] Access to keychain group %s successful", accessGroup_.value_or("(none)").c_str());
}

std::vector<std::string> KeychainWrapper::buildAccessGroupsArray() { return VLBuildKeys::accessGroups(); }

// Holds the query's fields but not the item's data, so log lines built from it do not carry the
// stored values.
std::string KeychainWrapper::describeQuery() const {
    return "{class = genp; acct = " + account_ + "; svce = " + service_ +
           (accessGroup_ ? "; agrp = " + *accessGroup_ : std::string()) + "}";
}

bool KeychainWrapper::canAccessKeychain() {
    VLLog("[KeychainWrapper] Testing access to keychain for group: %s", accessGroup_.value_or("(none)").c_str());
    auto data = searchKeychainCopyMatching(service_);
    // A failed read, whatever its reason, leads to one attempt to write the present dictionary,
    // and then only a second read that succeeds counts as access.
    if (!data && writeDictionaryToKeychain() == Keychain::Success) data = searchKeychainCopyMatching(service_);
    if (!data) return false;
    // Cleared before decoding, so that entries from an earlier load do not mix with this item's.
    keychainData_.clear();
    auto root = VLArchive::unarchiveObjectWithData(*data);
    auto outer = root ? root->get<VLValue::Dictionary>() : nullptr;
    if (outer) {
        auto it = outer->find(service_);
        if (it != outer->end())
            if (auto inner = it->second.get<VLValue::Dictionary>()) keychainData_ = *inner;
    }
    if (!outer) VLLog("[KeychainWrapper] item data for %s is not an archived dictionary; reading it as empty", service_.c_str());
    // Access counts as granted even when the data could not be decoded or lacks the service key;
    // the dictionary is then empty.
    return true;
}

int32_t KeychainWrapper::writeDictionaryToKeychain() {
    // The entries are nested under the service name, the same shape canAccessKeychain unpacks, so
    // both must change together.
    VLValue::Dictionary outer{{service_, VLValue(keychainData_)}};
    return writeToKeychain(VLArchive::archivedDataWithRootObject(VLValue(outer)), service_);
}

// The identifier only labels the log lines; the item is found by account, service and group, as in
// the create, update and delete methods below.
std::optional<std::string> KeychainWrapper::searchKeychainCopyMatching(const std::string& identifier) {
    std::string data;
    int32_t status = Keychain::CopyMatching({account_, service_, accessGroup_}, data);
    if (status != Keychain::Success) {
        VLLog("%s:%d Error searching Keychain for item with identifier %s [%s]", __func__, __LINE__, identifier.c_str(),
              errorFromOSStatus(status).c_str());
        VLLog("%s:%d searchDictionary: %s", __func__, __LINE__, describeQuery().c_str());
        return std::nullopt;
    }
    return data;
}

int32_t KeychainWrapper::createKeychainValue(const std::string& data, const std::string& identifier) {
    int32_t status = Keychain::Add({account_, service_, accessGroup_}, data);
    if (status != Keychain::Success) {
        VLLog("%s:%d Error creating keychain valueData for identifier %s [%s]", __func__, __LINE__, identifier.c_str(),
              errorFromOSStatus(status).c_str());
        VLLog("%s:%d Dictionary: %s", __func__, __LINE__, describeQuery().c_str());
    }
    return status;
}

int32_t KeychainWrapper::updateKeychainValue(const std::string& data, const std::string& identifier) {
    int32_t status = Keychain::Update({account_, service_, accessGroup_}, data);
    if (status != Keychain::Success) {
        VLLog("%s:%d Error updating Keychain valueData for identifier %s [%s]", __func__, __LINE__, identifier.c_str(),
              errorFromOSStatus(status).c_str());
        VLLog("%s:%d searchDictionary: %s", __func__, __LINE__, describeQuery().c_str());
        VLLog("%s:%d updateDictionary: {v_Data = <redacted>}", __func__, __LINE__);
    }
    return status;
}

int32_t KeychainWrapper::deleteKeychainValue(const std::string& identifier) {
    int32_t status = Keychain::Delete({account_, service_, accessGroup_});
    if (status != Keychain::Success) {
        VLLog("%s:%d Error deleting Keychain item for identifier %s [%s]", __func__, __LINE__, identifier.c_str(),
              errorFromOSStatus(status).c_str());
        VLLog("%s:%d searchDictionary: %s", __func__, __LINE__, describeQuery().c_str());
    }
    return status;
}

int32_t KeychainWrapper::writeToKeychain(const std::string& data, const std::string& identifier) {
    std::string existing;
    // This read decides between update and add, and its data is not used.
    if (Keychain::CopyMatching({account_, service_, accessGroup_}, existing) == Keychain::Success)
        return updateKeychainValue(data, identifier);
    int32_t status = createKeychainValue(data, identifier);
    // Add can report a duplicate although the read failed, for instance when an item is there but
    // cannot be read; it is then deleted and added anew, and the status of the last step taken is
    // returned.
    if (status != Keychain::DuplicateItem) return status;
    status = deleteKeychainValue(identifier);
    if (status != Keychain::Success) return status;
    return createKeychainValue(data, identifier);
}

const VLValue* KeychainWrapper::myObjectForKey(const std::string& key) const {
    if (failedAccessOnInit_) return nullptr;
    auto it = keychainData_.find(key);
    // The pointer leads into keychainData_, so a later set or removal of the key changes or
    // invalidates what it points to.
    return it == keychainData_.end() ? nullptr : &it->second;
}

void KeychainWrapper::mySetObject(const VLValue& value, const std::string& key) {
    if (failedAccessOnInit_) return;
    auto it = keychainData_.find(key);
    std::optional<VLValue> previous;
    if (it != keychainData_.end()) previous = it->second;
    keychainData_[key] = value;
    // When the write fails, memory goes back to its state before the call, so lookups do not show
    // a value that was not stored; a key that was new is erased again.
    if (writeDictionaryToKeychain() != Keychain::Success) {
        VLLog("[KeychainWrapper] Error adding/updating keychain item");
        if (previous)
            keychainData_[key] = *previous;
        else
            keychainData_.erase(key);
    }
}

void KeychainWrapper::myRemoveObjectForKey(const std::string& key) {
    if (failedAccessOnInit_) return;
    auto it = keychainData_.find(key);
    std::optional<VLValue> previous;
    if (it != keychainData_.end()) previous = it->second;
    keychainData_.erase(key);
    // A failed write puts the entry back; a key that was missing has nothing to restore, though
    // the dictionary is still written.
    if (writeDictionaryToKeychain() != Keychain::Success && previous) keychainData_[key] = *previous;
}

// Codes without a case get the general text, but the number stays in the message, so they can
// still be told apart.
std::string KeychainWrapper::errorFromOSStatus(int32_t status) {
    const char* text;
    switch (status) {
        case Keychain::Decode: text = "Unable to decode the provided data."; break;
        case Keychain::InteractionNotAllowed: text = "Interaction with the Security Server is not allowed."; break;
        case Keychain::ItemNotFound: text = "The item cannot be found."; break;
        case Keychain::DuplicateItem: text = "The item already exists."; break;
        case Keychain::AuthFailed: text = "Authorization/Authentication failed."; break;
        case Keychain::NotAvailable: text = "No keychain is available."; break;
        case Keychain::NoAccessForItem: text = "No access for item."; break;
        case Keychain::Allocate: text = "Failed to allocate memory."; break;
        case Keychain::Param: text = "One or more parameters passed to the function were not valid."; break;
        case Keychain::Unimplemented: text = "Function or operation not implemented."; break;
        default: text = "Unknown keychain error"; break;
    }
    return "The operation couldn't be completed. (OSStatus error " + std::to_string(status) + ".) " + text;
}
