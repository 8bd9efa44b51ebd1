#pragma once
// The game session: the server-chosen game configuration (a named "json" or "xml" document) downloaded at most
// once a day while private setting 10 allows downloads, kept in memory (and in the keychain item of account
// "ostrand" and service "gameconfig" while keychain access is on), and announced with
// "KVLGameSessionConfigurationUpdate"; and the game's usage events, kept with a time in the SDK data store until
// the analytics record collects them, with a one-time install event.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "sdk/data/KeychainWrapper.h"
#include "sdk/data/VLValue.h"

inline constexpr const char* VLGameSessionConfigurationUpdateNotification = "KVLGameSessionConfigurationUpdate";
// The notification's user info: "success", and while a configuration is held the configuration under "config": a
// dictionary of its "name", its "type" ("json" or "xml") and its document under "configuration".
inline constexpr const char* VLGameSessionConfigKey = "config";

class VLGameSession {
public:
    static constexpr double DownloadInterval = 86400;
    static constexpr size_t MaxUsageIdLength = 255;

    static VLGameSession& sharedInstance();
    static void releaseSharedInstance();
    ~VLGameSession();

    void setEnableKeychainAccess(bool on);
    std::string urlForConfigurationData();
    void downloadConfiguration();
    void fetchUpdateNotification(const Platform::Notification& notification);
    void initialiseConfigurationWithData(const VLValue::Dictionary& data, const std::string& type);
    void initialiseConfigurationWithDataString(const std::string& text, const std::string& type);
    void postConfigurationUpdatedNotificationWithSuccess(bool success);
    void writeToFile();
    void readFromFile();
    void writeToKeychain();
    void readFromKeychain();
    void setDownloadConfigurationsEnabled(bool on);
    bool downloadConfigurationsEnabled();
    VLValue::Dictionary gameSessionAnalytics() const;
    void logUsageForId(const std::optional<VLValue>& usageId, const std::optional<VLValue>& data);
    void logApplicationInstallEvent();

    // The current configuration's main data ("name", "type", "configuration"), or nothing.
    const std::optional<VLValue::Dictionary>& _gameConfig() const { return gameConfig_; }
    double _gameConfigDownloadedTimeStamp() const { return timeStamp_; }
    // What the announcement carried last (for observers that read it after the post).
    static std::optional<std::string> configName(const VLValue::Dictionary& config);

private:
    VLGameSession();
    void makeCurrent(VLValue::Dictionary config);

    std::optional<VLValue::Dictionary> gameConfig_;
    double timeStamp_ = 0;
    std::unique_ptr<KeychainWrapper> keychainWrapper_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
