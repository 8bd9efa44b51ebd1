#pragma once
// The SDK's session singleton: the game's identity (application id, version, theme, secret key), the validation
// that guards every UI entry point, the numbered private settings, the SDK user identity, the identity headers and
// signatures of every request, orientation locks, rotations and popups, the pull-tab overlay, challenges, form
// fields and the full-edition entry points. Everything runs on the main thread; post-initialisation and the
// analytics preparation of each activation run on a later turn of the main run loop. The secret key, the session
// secret and the signatures are never logged.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/location/LocationManager.h"
#include "sdk/data/VLValue.h"
#include "sdk/session/VLServices.h"

class VLDataSharing;

class VLPrivateSessionDelegate {
public:
    virtual ~VLPrivateSessionDelegate() = default;
    virtual bool implementsChallengeStarted() const { return false; }
    virtual void challengeStartedWithGameConfig(const std::string& config) {}
    virtual bool implementsUiDeactivated() const { return false; }
    virtual void velluminUiDeactivated() {}
    virtual bool implementsPadPopoversActivated() const { return false; }
    virtual void velluminiPadPopoversActivated(bool on) {}
};

// A request the server protocol is about to send: its URL and its headers (names lower case).
class VLMutableURLRequest {
public:
    explicit VLMutableURLRequest(std::string url = {}) : url_(std::move(url)) {}
    const std::string& url() const { return url_; }
    void setValue(const std::string& value, const std::string& header) { headers_[header] = value; }
    std::optional<std::string> valueForHTTPHeaderField(const std::string& header) const;
    const std::map<std::string, std::string>& allHTTPHeaderFields() const { return headers_; }

private:
    std::string url_;
    std::map<std::string, std::string> headers_;
};

class VLPrivateSession : public VLModalViewDelegate,
                         public VLModalPopupObserver,
                         public VLPullTabDelegate,
                         public VLEmbeddedDelegate {
public:
    static constexpr const char* SdkName = "vellumin-trimlet";
    static constexpr const char* SdkVersion = "0.4 build 95";

    // The singleton, or null when it could not be created (no reachability monitor).
    static VLPrivateSession* sharedInstance();
    static void releaseSharedInstance();
    ~VLPrivateSession() override;

    // ---- creation and activation ----
    void postInitialisation();
    // Creates the achievement, offer and leaderboard buffers (activation does not call it).
    void setupBuffers();
    void setupDataSharing() {}
    void sessionActivatedWithAppID(const std::optional<std::string>& appId, VLPrivateSessionDelegate* delegate,
                                   double version, const std::optional<std::string>& theme, const std::string& secretKey);
    // YES when the application id and the theme are set; otherwise NO with the error's description.
    bool validateSession(std::string* error);
    void sessionDeactivated() {}

    // ---- settings ----
    void activateVelluminSetting(int number, std::optional<VLValue> value);
    const VLValue* valueForWorkaroundSetting(int number) const;
    bool settingIsYes(int number) const;
    bool alwaysPostAnalytics() const { return settingIsYes(9); }
    void disableAvoidBackgroundActivity();

    // ---- identity ----
    void initialiseUserIdUsingDataStore();
    void initialiseUserIdUsingKeychain(const std::string& accessGroup);
    std::optional<std::string> UDID() const { return std::nullopt; }
    std::optional<std::string> UUID();
    std::optional<std::string> userID();
    void clearDataForUniqueIDChangeAndClearCloudStores(bool clearCookies);
    bool isUserSignedIn();

    // ---- services for the other parts ----
    VLReachabilityService* getReachability() { return reachability_.get(); }
    bool isReadyForNetworkTransfers();
    void dataSharingUpdated();
    void startPostManager();
    void startGameCenterPostManager();
    void updateVelluminLastViewedTimestamp();
    double minsSinceVelluminLastViewed() const;
    void fetchUpdateNotification(const Platform::Notification& notification);
    void sendUpdatePlayerNotification();
    void setManager(std::shared_ptr<void> manager, const std::string& service) { serviceManagers[service] = std::move(manager); }
    std::shared_ptr<void> managerForService(const std::string& service) const;
    bool postAchievement(const std::string& id, bool obtained, const std::string& description, bool alwaysPopup);
    bool isGameCenterSupportEnabled();

    // ---- game service, offers and analytics (forwarded to the SDK's services; nothing without them) ----
    using GameCenterHandler = std::function<void(const std::optional<std::string>& error)>;
    struct GameCenterPlayer {
        std::string playerID;
        std::optional<std::string> alias;
    };
    using FriendsHandler = std::function<void(std::optional<std::vector<GameCenterPlayer>>, const std::optional<std::string>& error)>;
    bool isLocalPlayerAuthenticated();
    std::optional<std::string> getGameCenterLocalPlayerID();
    void authenticateLocalPlayerWithCompletionHandler(GameCenterHandler handler);
    void getGameCenterLocalPlayerFriendsListWithCompletionHandler(FriendsHandler handler);
    void displayGKAchievementViewController();
    void displayGKLeaderboardViewControllerWithCategory(const std::optional<std::string>& category);
    void doGameCenterSync();
    void postOffer(const std::string& offerId);
    std::optional<std::string> lastUserLevel();
    std::string analyticsSessionId();
    bool analyticsIsFinalSessionPost();
    double analyticsSessionStartTimestamp();
    double analyticsSessionCurrentTimestamp();
    int analyticsSessionTimeSinceStart();
    int analyticsSessionDuration();
    int analyticsLastSessionDuration();
    int analyticsMinutesSinceLastSession();
    int analyticsMinutesSinceLastSessionData();
    int analyticsSessionPostIndex();
    void analyticsUpdateCurrentSessionDataForNextPost();

    // ---- request headers and signatures ----
    void addHeadersToURLRequest(VLMutableURLRequest* request);
    static std::string hexHashForString(const std::string& text);
    // The signature rule: the values written one after another, then the two signature constants, lower-cased,
    // MD5, lower-case hex.
    static std::string signatureForString(const std::string& values);
    static std::string formatReal(double v);
    std::string urlEncodedDictionary(const VLValue::Dictionary* dictionary);
    static std::optional<std::map<std::string, std::string>> paramDictionaryFromUrlString(const std::optional<std::string>& url);

    // ---- pull tab ----
    void activateVelluminPullTabOn(const std::string& tabSet, int edge, bool closed);
    void activateVelluminPullTabOnLeaderboardWithId(const std::string& leaderboardId, int edge, bool closed);
    void activateVelluminPullTabOnTabs(const std::vector<std::string>& tabIds, const std::optional<std::string>& leaderboardId,
                                       int edge, bool closed);
    bool isVelluminPullTabUIActive() const { return pullTabController_ != nullptr; }
    static std::string edgeStringFromEdge(int edge);
    bool activateNewsTab();
    void deactivateVelluminPullTab() { deactivateVelluminPullTabWithAnimation(true); }
    void deactivateVelluminPullTabWithAnimation(bool animated);
    void resetVelluminPullTabState();
    void onPullTabViewControllerDeactivated() override;
    static std::string cuidForTabIdString(const std::string& tabId);
    static std::string baseImageForTabIdString(const std::string& tabId);
    VLPullTabController* pullTabController() const { return pullTabController_.get(); }

    // ---- orientation, popups, device facts ----
    VLWindow* getTopApplicationWindow() const;
    void lockToOrientation(int orientation);
    void lockToOrientationList(const std::vector<int>& orientations);
    const std::vector<int>& deviceOrientationLockList() const { return deviceOrientationLockList_; }
    int currentDeviceOrientation();
    void setCurrentDeviceOrientation(int o) { currentDeviceOrientation_ = o; }
    int currentInterfaceOrientation();
    // The rotation angle in radians (single-precision constants) of the current orientation's transform.
    float workaroundTransformForCurrentDeviceOrientation();
    void willRotateToInterfaceOrientation(int orientation, double duration);
    void didRotateFromInterfaceOrientation(int orientation);
    void presentPopupNotificationWithTitle(const std::string& title, const std::string& body);
    void doPresentPopupNotificationWithTitle(const std::string& title, const std::string& body);
    void modalPopupFinished(VLModalPopupController* popup) override;
    void ensureNotTopWindowDelegate();
    bool is2dotXOSVersion() const { return osMajor() == "2"; }
    bool is3dotXOSVersion() const { return osMajor() == "3"; }
    bool is4dotXOSVersion() const { return osMajor() == "4"; }
    bool isOnPreiOS5() const { return is2dotXOSVersion() || is3dotXOSVersion() || is4dotXOSVersion(); }
    bool isRunningOniPad();
    bool isRunningOnRetina4Device();
    bool supportsMultitasking() const;
    bool isSMSMessagingSupported() const;
    bool popupIsActive() const { return popupIsActive_; }
    size_t popupQueueSize() const { return popupInfoQueue_.size(); }

    // ---- challenges, location, form fields ----
    std::optional<std::string> notifyStartChallengeWithUrlString(const std::string& url);
    std::optional<std::string> startChallengeURLForChallengeId(const std::string& challengeId);
    void notifyStartChallengeConfirmed();
    void postChallengeResultForLastChallenge(double result, bool withDialog);
    void postChallengeResult(double result, bool startUi);
    void modalViewController(VLModalViewController* dialog, const std::string& buttonId) override;
    void startLocationManager();
    void stopLocationManager();
    void locationManagerDidUpdateToLocation(const Platform::Coordinate& location);
    bool locationServicesAvailable() const;
    void addCommonFieldsToFormModel(VLValue::Dictionary& form);
    int dialogState() const { return dialogState_; }

    // ---- full edition, push and launch URLs ----
    void activateMainUIOnTabId(const std::string& tab, const std::optional<std::string>& url = std::nullopt,
                               bool loginRequired = false);
    void activateVelluminUIOnTabId(const std::string& tab, const std::optional<std::string>& url = std::nullopt,
                                   bool loginRequired = true);
    void activateVelluminUIAtLeaderboardWithId(const std::string& id);
    bool isVelluminUIActive() const { return rootViewController_ != nullptr; }
    void deactivateVelluminUI();
    void deactivateVelluminUISecondStage();
    void activateSplashDialog();
    void tellClientiPadPopoversActivated(bool on);
    void activateVelluminEmbeddedUIOnPage(const std::string& page, VLWindow* view, const VLRect& frame);
    bool isVelluminEmbeddedUIActive() const { return embeddedViewController_ != nullptr; }
    void deactivateVelluminEmbeddedUI();
    void onEmbeddedViewControllerDeactivated() override;
    void onEmbeddedViewControllerFailedToLoadPage() override {}
    // Launch options: an optional remote notification (its entries) and an optional launch URL.
    bool applicationDidFinishLaunchingWithOptions(const std::optional<std::map<std::string, std::string>>& remoteNotification,
                                                  const std::optional<std::string>& launchUrl);
    bool applicationHandleOpenURL(const std::optional<std::string>& url);
    bool applicationOpenURL(const std::optional<std::string>& url, const std::string& sourceApplication);
    // The notification's "href" and the "alert" of its "aps" dictionary.
    void applicationDidReceiveRemoteNotification(const std::optional<std::string>& href, const std::optional<std::string>& alert);
    void postDeviceToken(const std::optional<std::string>& token, bool success);
    bool appWasStartedFromPendingUrl() const;
    void activateVelluminUIFromPendingUrl();
    void TEST_velluminPrintSessionCookies();
    void TEST_deleteVelluminUserData();
    // Writes a small dictionary to the keychain item (account "ostrand", service "test") when it is empty and logs it
    // before and after, then the game configuration's keychain entries.
    void TEST_keyChain();
    // One resolution over the local, keychain and cookie stores: YES when every ready store holds the resolved UUID.
    bool TEST_dataSharing();
    VLRootController* rootViewController() const { return rootViewController_.get(); }

    // ---- fields (getter carries the field's name, setter is set plus that name) ----
    const std::optional<std::string>& _appId() const { return appId_; }
    void set_appId(std::optional<std::string> v) { appId_ = std::move(v); }
    double _version() const { return version_; }
    // The game's secret key: signed into requests, never logged.
    const std::string& _secretKey() const { return secretKey_; }
    const std::optional<std::string>& _currentTheme() const { return currentTheme_; }
    void set_currentTheme(std::optional<std::string> v) { currentTheme_ = std::move(v); }
    VLPrivateSessionDelegate* _delegate() const { return delegate_; }
    VLPostManagerService* _postManager() const { return postManager_.get(); }
    const std::optional<std::string>& _pendingIncomingUrlString() const { return pendingIncomingUrlString_; }
    void set_pendingIncomingUrlString(std::optional<std::string> v) { pendingIncomingUrlString_ = std::move(v); }
    double _lastViewedVelluminTimestamp() const { return lastViewedVelluminTimestamp_; }
    double _newstabActivationDelay() const { return newstabActivationDelay_; }
    void set_newstabActivationDelay(double v) { newstabActivationDelay_ = v; }
    bool _shouldClearFetchManagerOnStartup() const { return shouldClearFetchManagerOnStartup_; }
    VLDataSharing* _dataSharing() const { return dataSharing_.get(); }
    void set_dataSharing(std::shared_ptr<VLDataSharing> d) { dataSharing_ = std::move(d); }
    const std::optional<std::string>& _gcPlayerID() const { return gcPlayerID_; }
    void set_gcPlayerID(std::optional<std::string> v) { gcPlayerID_ = std::move(v); }
    const std::optional<std::string>& _gcPlayerAlias() const { return gcPlayerAlias_; }
    void set_gcPlayerAlias(std::optional<std::string> v) { gcPlayerAlias_ = std::move(v); }
    const std::optional<std::string>& _gcSecret() const { return gcSecret_; }
    void set_gcSecret(std::optional<std::string> v) { gcSecret_ = std::move(v); }
    VLResultBuffer* _achievementBuffer() const { return achievementBuffer_.get(); }
    void set_achievementBuffer(std::shared_ptr<VLResultBuffer> b) { achievementBuffer_ = std::move(b); }
    VLResultBuffer* _offerBuffer() const { return offerBuffer_.get(); }
    void set_offerBuffer(std::shared_ptr<VLResultBuffer> b) { offerBuffer_ = std::move(b); }
    VLResultBuffer* _leaderboardBuffer() const { return leaderboardBuffer_.get(); }
    void set_leaderboardBuffer(std::shared_ptr<VLResultBuffer> b) { leaderboardBuffer_ = std::move(b); }
    const VLUniqueId* userUID() const { return userUID_ ? &*userUID_ : nullptr; }
    bool hasCachedSecret() const { return secret_.has_value(); }

    std::map<std::string, std::shared_ptr<void>> serviceManagers;

private:
    VLPrivateSession();
    bool init();
    std::string osMajor() const;
    void openMainUiWithPendingUrl(const std::string& tab, const std::optional<std::string>& url, bool loginRequired);
    void showDialog(const VLDialogDescription& description);
    void observeNotifications();

    std::optional<std::string> appId_;
    double version_ = 0;
    std::unique_ptr<VLPostManagerService> postManager_;
    std::shared_ptr<VLResultBuffer> leaderboardBuffer_, achievementBuffer_, offerBuffer_;
    std::shared_ptr<VLDataSharing> dataSharing_;
    VLPrivateSessionDelegate* delegate_ = nullptr;
    std::optional<std::string> secret_;
    std::string secretKey_;
    std::unique_ptr<VLRootController> rootViewController_;
    std::unique_ptr<VLModalViewController> modalViewController_;
    std::unique_ptr<VLPullTabController> pullTabController_;
    int dialogState_ = 0;
    double pendingResult_ = 0;
    std::optional<std::string> pendingIncomingUrlString_;
    std::optional<std::string> currentTheme_;
    std::vector<int> deviceOrientationLockList_;
    int currentDeviceOrientation_ = 0;
    std::unique_ptr<Platform::LocationManager> locationManager_;
    std::optional<Platform::Coordinate> currentLocation_;
    bool shouldClearFetchManagerOnStartup_ = false;
    std::optional<std::string> gcPlayerID_, gcPlayerAlias_, gcSecret_;
    double lastViewedVelluminTimestamp_ = 0;
    std::optional<std::map<int, VLValue>> velluminWorkaroundSettings_;
    bool consumeNextDidRotate_ = false;
    bool popupIsActive_ = false;
    std::vector<std::pair<std::string, std::string>> popupInfoQueue_;
    std::vector<std::unique_ptr<VLModalPopupController>> livePopups_;
    int isRunningOniPadCache_ = 0;
    std::unique_ptr<VLReachabilityService> reachability_;
    double newstabActivationDelay_ = -1;
    std::unique_ptr<VLEmbeddedController> embeddedViewController_;
    std::optional<VLUniqueId> userUID_;
};
