#pragma once
// One dictionary of values kept in one generic-password keychain item (account, service, optional access group),
// so that the publisher's applications of one access group can share it. The item's data is an archive of the
// dictionary under the key equal to the service. Data that is not such an archive, or holds another kind there,
// reads as an empty dictionary. A wrapper that reached no access group answers nothing and ignores writes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/data/VLValue.h"

class KeychainWrapper {
public:
    KeychainWrapper(std::string account, std::string service, std::optional<std::string> accessGroup);
    // Tries the build's two shared access groups in order and keeps the first that works.
    KeychainWrapper(std::string account, std::string service);

    const VLValue* myObjectForKey(const std::string& key) const;
    void mySetObject(const VLValue& value, const std::string& key);
    void myRemoveObjectForKey(const std::string& key);

    bool canAccessKeychain();
    static std::vector<std::string> buildAccessGroupsArray();
    int32_t writeDictionaryToKeychain();
    std::optional<std::string> searchKeychainCopyMatching(const std::string& identifier);
    int32_t createKeychainValue(const std::string& data, const std::string& identifier);
    int32_t updateKeychainValue(const std::string& data, const std::string& identifier);
    int32_t deleteKeychainValue(const std::string& identifier);
    int32_t writeToKeychain(const std::string& data, const std::string& identifier);
    static std::string errorFromOSStatus(int32_t status);
    void checkResetDeviceKeychainData() {}

    const std::string& account() const { return account_; }
    const std::string& service() const { return service_; }
    const std::optional<std::string>& accessGroup() const { return accessGroup_; }
    const VLValue::Dictionary& keychainData() const { return keychainData_; }
    bool failedAccessOnInit() const { return failedAccessOnInit_; }

private:
    std::string describeQuery() const;
    void logInit();

    VLValue::Dictionary keychainData_;
    std::string account_;
    std::string service_;
    std::optional<std::string> accessGroup_;
    bool failedAccessOnInit_ = false;
};
