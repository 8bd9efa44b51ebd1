#pragma once
// What the SDK's views, pages and their containers ask of the session, the data store, the store handling and the
// platform, in one place: the session core's headers name their dialog dictionary type like the page description
// class, so the page UI reaches them only through here. The default answers come from the live session (neutral
// ones without a session); tests put a recording set in its place.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/data/VLJson.h"

#include "sdk/data/VLValue.h"

// The purchase flow's end, as the store handling reports it.
class VLViewTransactionObserver {
public:
    virtual ~VLViewTransactionObserver() = default;
    virtual void transactionFinishedWithError(const std::optional<std::string>& error, bool wasCancelled,
                                              const std::string& productId, const std::optional<std::string>& base64Receipt) = 0;
};

struct VLGameCenterFriend {
    std::string playerID;
    std::optional<std::string> alias;
};

class VLViewServices {
public:
    virtual ~VLViewServices() = default;
    static VLViewServices& current();
    // Null returns to the live session's answers.
    static void set(std::shared_ptr<VLViewServices> services);

    // ---- session ----
    // 0 not reachable, 1 cellular, 2 Wi-Fi.
    virtual int reachabilityStatus();
    // Private setting N holds the string "YES".
    virtual bool settingIsYes(int number);
    virtual bool isRunningOniPad();
    virtual bool isOnPreiOS5();
    virtual bool isSMSMessagingSupported();
    virtual int currentDeviceOrientation();
    // The rotation, in radians, that turns the window's portrait coordinates to the current orientation.
    virtual float workaroundTransformAngle();
    virtual std::optional<std::map<std::string, std::string>> paramDictionaryFromUrlString(const std::string& url);
    // The challenge-start URL for a start-challenge link; nothing (logged) when the link lacks its values.
    virtual std::optional<std::string> notifyStartChallengeWithUrlString(const std::string& url);
    virtual void notifyStartChallengeConfirmed();
    virtual void addCommonFieldsToFormModel(VLValue::Dictionary& form);
    virtual std::string urlEncodedDictionary(const VLValue::Dictionary& form);
    virtual void sendUpdatePlayerNotification();
    virtual void userWasSwitched();

    // ---- game service ----
    virtual bool isGameCenterSupportEnabled();
    virtual bool isLocalPlayerAuthenticated();
    virtual void authenticateLocalPlayer(std::function<void(const std::optional<std::string>& error)> handler);
    virtual void getFriends(std::function<void(std::vector<VLGameCenterFriend>, const std::optional<std::string>& error)> handler);
    virtual void displayGKAchievementViewController();
    virtual void displayGKLeaderboardViewControllerWithCategory(const std::optional<std::string>& category);
    virtual void doGameCenterSync();
    virtual bool canSendTweet();

    // ---- data store ----
    virtual std::optional<std::string> textForToken(const std::string& token);
    virtual bool isImageActivationSetForToken(const std::string& token);
    virtual void logImpressionData(const VLJson& impression, const std::string& type);
    virtual void logUsageData(const VLJson& usage);
    virtual void writeDataStoreToFile();

    // ---- store ----
    virtual bool productExists(const std::string& productId);
    virtual bool canInitiateTransaction();
    virtual void initiateTransactionWithId(const std::string& productId);
    // The store handling's delegate (null: none).
    virtual void setTransactionObserver(VLViewTransactionObserver* observer);

    // ---- application ----
    virtual bool openURL(const std::string& url);
    virtual void setApplicationIconBadgeNumber(int number) { iconBadgeNumber_ = number; }
    int applicationIconBadgeNumber() const { return iconBadgeNumber_; }

protected:
    int iconBadgeNumber_ = 0;
};
