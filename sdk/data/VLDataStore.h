#pragma once
// The SDK's one persistent key/value store: a string-keyed dictionary kept in memory and saved whole to
// "DataStore" in the Documents folder (crash-safe, readable only by the user). Every SDK part keeps its small state
// here under its own keys. A file that is not an archive of a dictionary counts as absent: the store starts empty
// and the old file is kept aside as "DataStore.damaged" (never replacing an earlier one; a file that cannot be set
// aside is never written over). A value of the wrong kind under a key reads as absent. Values that come in (server
// rows' usage and impressions among them) are cut, with a log line, to the nesting the file's reader takes, so one
// deep value can never make the whole file unreadable.
// The analytics lists keep at most MaxRecords records (the oldest go first). Access and saves are serialised by
// one lock, since the post manager's file writer saves from its own thread; callers that change the live
// dictionary from another thread hold lock() while they do.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sdk/data/VLValue.h"

class VLDataStore {
public:
    static constexpr size_t MaxRecords = 500;
    static constexpr size_t MaxImpressionTimes = 100;

    static VLDataStore& sharedInstance();
    // Saves, releases and forgets the store; the next sharedInstance reads the file again.
    static void releaseSharedInstance();

    std::recursive_mutex& lock() { return mutex_; }
    VLValue::Dictionary& dictionary() { return dictionary_; }
    void set_dictionary(VLValue::Dictionary d);
    // The value under the key, or nothing.
    const VLValue* valueForKey(const std::string& key);
    void setValue(const std::string& key, VLValue value);
    void removeValue(const std::string& key);

    bool writeToFile();
    void readFromFile();
    // The store's file, in the Documents folder.
    static constexpr const char* FileName = "DataStore";
    static std::string saveFilePath();
    // Whether bytes are a store file that readFromFile takes (one it does not set aside).
    static bool takes(const std::string& bytes);
    // The SDK's few settings and counters are a kilobyte or two: past this the file is no store of this SDK's.
    static constexpr std::uint64_t MaxFileBytes = 16 << 20;

    // Usage events.
    static VLValue::Array nullUsageArray();
    void logUsageDataForUiActivatedWithType(const std::string& type);
    void logUsageDataForTabActivated(const std::string& tabId);
    void logUsageData(VLValue::Array record, bool immediately);
    const VLValue::Array* currentUsageData();
    bool moveUsageDataToReadyToGo();
    bool moveVelluminUsageDataToReadyToGo();
    bool moveImpressionDataToReadyToGo();
    bool moveGameUsageDataToReadyToGo();
    const VLValue::Array* readyToGoVelluminUsageData();
    const VLValue::Array* readyToGoImpressionData();
    const VLValue::Array* readyToGoGameUsageData();
    void clearReadyToGoVelluminUsageData();
    void clearReadyToGoImpressionData();
    void clearReadyToGoGameUsageData();
    // Appends a record to a capped list (game usage records, Part of the configuration session).
    void appendRecord(const std::string& listKey, VLValue record);

    // Impressions.
    void logImpressionData(const VLValue::Array& impression, const std::string& type, bool immediately);
    int32_t impressionDataIndex(const VLValue& id);

    // Replacement texts and image activations.
    void setText(const std::string& text, const std::string& token);
    std::optional<std::string> textForToken(const std::string& token);
    void removeTextForToken(const std::string& token);
    void resetAllTokens();
    void setImageActivationList(std::optional<VLValue::Array> list);
    bool isImageActivationSetForToken(const std::string& token);

    // Identity overrides.
    std::optional<std::string> spoofUdid() { return stringForKey("spoofudid"); }
    std::optional<std::string> spoofUUID() { return stringForKey("spoofuuid"); }
    std::optional<std::string> spoofUserId() { return stringForKey("spoofuserid"); }
    void setSpoofUdid(std::optional<std::string> v) { setOrRemoveAndSave("spoofudid", std::move(v)); }
    void setSpoofUUID(std::optional<std::string> v) { setOrRemoveAndSave("spoofuuid", std::move(v)); }
    void setSpoofUserId(std::optional<std::string> v) { setOrRemoveAndSave("spoofuserid", std::move(v)); }
    bool UDIDEnabled() { return stringForKey("udidenabled") != "no"; }
    bool UUIDEnabled() { return stringForKey("uuidenabled") != "no"; }
    void setUDIDEnabled(bool on);
    void setUUIDEnabled(bool on);

    // Session and install facts.
    void setAppSessionCount();
    int32_t appSessionCountSinceInstall();
    void setAppInstallDate();
    int32_t minsSinceAppInstallDate();
    void setUserOptOut(bool optOut);
    bool userOptOut();
    void setLastBannerId(const std::string& bannerId);
    std::optional<std::string> lastBannerId() { return stringForKey("lastbannerid"); }
    void setAppInstalled();
    bool appInstalled();
    void setLastUserLevel(const std::string& level);
    std::optional<std::string> lastUserLevel() { return stringForKey("lastUserLevel"); }

    // Analytic time.
    void setAnalyticTimeOffset(double seconds);
    double analyticTimeOffset();
    double intervalSince1970WithAnalyticOffset();
    VLDate dateWithAnalyticsOffset() { return VLDate{intervalSince1970WithAnalyticOffset()}; }

    std::optional<std::string> stringForKey(const std::string& key);

private:
    VLDataStore();
    void scheduleSave();
    // The value with every container that would lie deeper than the file keeps, at this level of the store, cut.
    static VLValue fitted(VLValue value, int level, const char* where);
    void setOrRemoveAndSave(const std::string& key, std::optional<std::string> v);
    VLValue::Array* mutableList(const std::string& key, bool create);
    bool moveList(const std::string& current, const std::string& ready, const char* message);

    std::recursive_mutex mutex_;
    VLValue::Dictionary dictionary_;
    bool savePending_ = false;
    bool damagedInPlace_ = false;
};
