#pragma once
// The resolver that lets the publisher's applications on one device agree on one SDK identity: it reads every
// store (the data store, the shared keychain, the cookie jar, a shared cloud document), merges their records, writes
// the merged record back to each ready store that differs, and offers the shared UUID. Stores that are not ready
// are skipped; after a 4-second start-up wait the resolver counts as updated whatever they say.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/host/RunLoop.h"
#include "sdk/data/KeychainWrapper.h"
#include "sdk/datasharing/VLDataSharingData.h"

inline constexpr const char* VLDataSharingStoreReadyNotification = "KVLDataSharingStoreReady";
inline constexpr const char* VLDataSharingUpdatedNotification = "KVLDataSharingUpdated";

class VLDataSharingStore {
public:
    virtual ~VLDataSharingStore() = default;
    virtual std::string className() const = 0;
    virtual std::optional<VLDataSharingData> dataFromStore() = 0;
    virtual void putDataToStore(const VLDataSharingData& data) = 0;
    virtual void clearDataFromStore() = 0;
    virtual bool isReady() = 0;
};

// The record under "VLDataSharingStore_local" in the SDK data store.
class VLLocalDataSharingStore : public VLDataSharingStore {
public:
    std::string className() const override { return "VLLocalDataSharingStore"; }
    std::optional<VLDataSharingData> dataFromStore() override;
    void putDataToStore(const VLDataSharingData& data) override;
    void clearDataFromStore() override;
    bool isReady() override { return true; }
};

// The record under "datasharing" in the shared keychain item (account "ostrand", service "datasharing").
class VLKeychainDataSharingStore : public VLDataSharingStore {
public:
    VLKeychainDataSharingStore() : wrapper_("ostrand", "datasharing") {}
    std::string className() const override { return "VLKeychainDataSharingStore"; }
    std::optional<VLDataSharingData> dataFromStore() override;
    void putDataToStore(const VLDataSharingData& data) override;
    void clearDataFromStore() override;
    bool isReady() override { return !wrapper_.failedAccessOnInit(); }

private:
    KeychainWrapper wrapper_;
};

// The SDK server's three cookies in the shared cookie jar. Cookies put back are only the three names, on the SDK
// host exactly, secure and unexpired.
class VLCookieDataSharingStore : public VLDataSharingStore {
public:
    std::string className() const override { return "VLCookieDataSharingStore"; }
    std::optional<VLDataSharingData> dataFromStore() override;
    void putDataToStore(const VLDataSharingData& data) override;
    void clearDataFromStore() override;
    bool isReady() override { return true; }
    std::optional<std::vector<VLStorableCookie>> cookiesFromCookieStore();
    void storeCookiesInCookieStore(const std::vector<VLStorableCookie>& cookies);
    const std::optional<std::string>& lastSecurityToken() const { return lastSecurityToken_; }
    const std::optional<double>& lastSecurityTokenChangeDate() const { return lastSecurityTokenChangeDate_; }

private:
    std::optional<std::string> lastSecurityToken_;
    std::optional<double> lastSecurityTokenChangeDate_;
};

class VLDataSharing {
public:
    using Entry = std::variant<std::string, std::shared_ptr<VLDataSharingStore>>;

    // With no list: no stores, already updated. Class names name the store classes above and
    // "VLCloudDataSharingStore".
    explicit VLDataSharing(std::optional<std::vector<Entry>> list);
    ~VLDataSharing();

    void injectImplementation(std::shared_ptr<VLDataSharingStore> store);
    void injectImplementationString(const std::string& className);
    void resolveDssImplementations() { attemptResolveOfDssImplementations(); }
    void attemptResolveOfDssImplementations();
    bool isUpdated();
    std::optional<std::string> uuid();
    void clearStoreData();
    static VLDataSharingData newDataSharingStore();
    void dssImplementationUpdated(VLDataSharingStore* store);
    void dssStartupTimerExpired();
    std::optional<VLDataSharingData> resolvedDataSharingStore();
    const std::vector<std::shared_ptr<VLDataSharingStore>>& stores() const { return dssImplArray_; }

    // Adds or replaces a store class by name.
    static void registerStoreClass(const std::string& name, std::function<std::shared_ptr<VLDataSharingStore>()> make);

private:
    std::mutex mutex_;
    std::optional<VLDataSharingData> resolved_;
    std::vector<std::shared_ptr<VLDataSharingStore>> dssImplArray_;
    std::atomic<bool> timerHasExpired_{false};
    Platform::RunLoop::TimerId timer_ = 0;
};
