#pragma once
// What the session core calls of the SDK's server protocol and theming, its pull-tab and page UI, its full-edition
// controllers, and of its Game Center, analytics, result-buffer and store parts. Each is a small interface that the
// part's own code fills in (VLSessionServices::current()); until then the session does without: a missing service
// or factory makes the step that needs it do nothing (logged where the session would show or send something).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/data/VLValue.h"
#include "sdk/session/VLServerData.h"

// A dialog or popup page the theme builds, as a dictionary of the theme's format (the server's page descriptions are
// VLUIDescription objects).
using VLDialogDescription = VLValue::Dictionary;

class VLPostManagerService {
public:
    virtual ~VLPostManagerService() = default;
    virtual void startPosting() = 0;
    virtual void retryAllPosts() = 0;
    virtual void scheduleDataForPost(std::shared_ptr<VLServerData> data) = 0;
    virtual void clearPostsWithPartialUrlString(const std::string& text) = 0;
};

class VLGameCenterPostService {
public:
    virtual ~VLGameCenterPostService() = default;
    virtual void startPosting() = 0;
    virtual void retryAllPosts() = 0;
};

class VLFetchService {
public:
    virtual ~VLFetchService() = default;
    // The sender of the fetch manager's notifications.
    virtual const void* notificationSender() const = 0;
    // The held server data of the URL is a page whose cache control asks for the player data to be refreshed.
    virtual bool isUIDescriptionUpdatingPlayerData(const std::string& url) = 0;
    virtual void clearDataWithCompleteClean(bool complete) = 0;
    virtual void stopFetching() = 0;
    virtual void startFetching() = 0;
};

class VLThemeService {
public:
    virtual ~VLThemeService() = default;
    // Makes the named theme current and returns the name now current.
    virtual std::string setCurrentTheme(const std::string& name) = 0;
    // YES when a theme is current and valid; otherwise NO with the error's description.
    virtual bool validateTheme(std::string& errorDescription) = 0;
    virtual std::optional<VLValue::Dictionary> getSkinDescription(const std::string& path, bool reportErrors) = 0;
    // Puts a filled-in skin description back under its path name.
    virtual void replaceSkinDescription(const std::string& path, const VLValue::Dictionary& description) = 0;
    virtual std::string themeCapsString() = 0;
    virtual VLDialogDescription uiDescriptionForPopup(const std::string& title, const std::string& body) = 0;
    virtual VLDialogDescription uiDescriptionForSplashDialog() = 0;
    virtual VLDialogDescription uiDescriptionForTwoButtonDialog(const std::string& title, const std::string& body,
                                                                const std::string& button1, const std::string& button2) = 0;
    virtual VLDialogDescription uiDescriptionForOneButtonDialog(const std::string& title, const std::string& body,
                                                                const std::string& button1) = 0;
};

class VLReachabilityService {
public:
    virtual ~VLReachabilityService() = default;
    // 0 not reachable, 1 over the cellular network, 2 over Wi-Fi or a local network.
    virtual int currentReachabilityStatus() = 0;
    // From now on every change is announced with "VelluminNetworkReachabilityChangedNotification".
    virtual void startNotifier() {}
};

// The application window the SDK's views go over (the host's, or a test's).
class VLWindow {
public:
    virtual ~VLWindow() = default;
    // The class name of the window's delegate, empty when it has none or cannot have one.
    virtual std::string delegateClassName() const = 0;
    virtual bool hasDelegateAccessors() const = 0;
    virtual void clearDelegate() = 0;
    virtual void makeKeyAndVisible() = 0;
};

class VLPullTabDelegate {
public:
    virtual ~VLPullTabDelegate() = default;
    virtual void onPullTabViewControllerDeactivated() = 0;
};

struct VLPullTabParameters {
    VLPullTabDelegate* delegate = nullptr;
    std::string landscapeView, portraitView;
    VLWindow* parentView = nullptr;
    int edge = 0;
    int state = 1;
    std::optional<std::string> launchUrl;
    VLValue::Dictionary frameData, configData;
};

class VLPullTabController {
public:
    virtual ~VLPullTabController() = default;
    virtual void setTwoStageMode(bool on) = 0;
    virtual void setLeaderboardId(const std::string& id) = 0;
    virtual void deactivateWithAnimation(bool animated) = 0;
    virtual void resetVelluminPullTabState() = 0;
    virtual void userSignedInChange() = 0;
};

class VLModalPopupController;
class VLModalPopupObserver {
public:
    virtual ~VLModalPopupObserver() = default;
    virtual void modalPopupFinished(VLModalPopupController* popup) = 0;
};
class VLModalPopupController {
public:
    virtual ~VLModalPopupController() = default;
};
struct VLPopupParameters {
    bool workaroundController = false;  // the workaround controller in place of the popup controller
    VLDialogDescription uiDescription;
    VLWindow* parentView = nullptr;
    bool workarounds = true;
    VLModalPopupObserver* observer = nullptr;
};

class VLModalViewController;
class VLModalViewDelegate {
public:
    virtual ~VLModalViewDelegate() = default;
    virtual void modalViewController(VLModalViewController* dialog, const std::string& buttonId) = 0;
};
class VLModalViewController {
public:
    virtual ~VLModalViewController() = default;
    virtual void removeViewFromSuperview() = 0;
};
struct VLDialogParameters {
    VLDialogDescription uiDescription;
    VLWindow* parentView = nullptr;
    bool workarounds = true, fullScreen = false, inPopover = false;
    VLModalViewDelegate* delegate = nullptr;
};

// The full-edition root controller (a global navigation controller, or the pad tab controller on a tablet).
class VLRootController {
public:
    virtual ~VLRootController() = default;
    virtual bool isPadTabController() const = 0;
    virtual bool isNavControllerBase() const = 0;
    virtual void activateWithDefaultTabId(const std::string& tab, const std::optional<std::string>& url, bool loginRequired) = 0;
    virtual void willRotateToInterfaceOrientation(int orientation, double duration) = 0;
    virtual void didRotateFromInterfaceOrientation(int orientation) = 0;
    virtual void displayIncomingPushNotice(const std::string& alert, const std::string& url, const std::string& tab) = 0;
    // Slides the pad bar out, then calls done.
    virtual void animatePadBarOutOfViewAndTell(std::function<void()> done) = 0;
    virtual void addViewToWindow(VLWindow* window) = 0;
    virtual void removeViewFromSuperview() = 0;
};

class VLEmbeddedDelegate {
public:
    virtual ~VLEmbeddedDelegate() = default;
    virtual void onEmbeddedViewControllerDeactivated() = 0;
    virtual void onEmbeddedViewControllerFailedToLoadPage() = 0;
};
class VLEmbeddedController {
public:
    virtual ~VLEmbeddedController() = default;
    virtual void doDeactivation() = 0;
};
struct VLRect {
    double x = 0, y = 0, width = 0, height = 0;
};

class VLAnalyticsService {
public:
    virtual ~VLAnalyticsService() = default;
    virtual void initialiseAnalyticsDataAndBeginNewSession(bool newSession) = 0;
    virtual void prepareAnalyticsDataForPosting() = 0;
    virtual void setPostCurrentSessionAnalytics(bool on) = 0;
    virtual void analyticsSignificantTimeChange() = 0;
    virtual void analyticsDidEnterBackground() = 0;
    virtual void analyticsWillEnterForeground() = 0;
    virtual void analyticsDidBecomeActive() = 0;
    virtual void analyticsWillResignActive() = 0;
    virtual void analyticsWillTerminate() = 0;
};

class VLGameCenterService {
public:
    virtual ~VLGameCenterService() = default;
    virtual bool isGameCenterAvailable() = 0;
    virtual void startGameCenterPostManager() = 0;
    virtual void updateSecretForGameCenterPlayerId() = 0;
    virtual void requestHistoricLeaderboardAndAchievementData() = 0;
};

class VLResultBuffer {
public:
    virtual ~VLResultBuffer() = default;
    virtual void clearBuffer() = 0;
    virtual bool postAchievement(const std::string& id, bool obtained, const std::string& description,
                                 bool alwaysPopup, const std::string& gameCenterId) = 0;
};

class VLStoreKitService {
public:
    virtual ~VLStoreKitService() = default;
    virtual void startProductInformationUpdate(const std::vector<std::string>& productIds) = 0;
    virtual void createTransactionHandler() = 0;
};

struct VLSessionServices {
    std::shared_ptr<VLThemeService> theming;
    std::shared_ptr<VLFetchService> fetch;
    std::shared_ptr<VLAnalyticsService> analytics;
    std::shared_ptr<VLGameCenterService> gameCenter;
    std::shared_ptr<VLStoreKitService> storeKit;
    // A null result: "Failed to create reachability object" and no session. Missing: always reachable over Wi-Fi.
    std::function<std::unique_ptr<VLReachabilityService>(const std::string& host)> makeReachability;
    std::function<std::unique_ptr<VLPostManagerService>()> makePostManager;
    std::function<std::shared_ptr<VLGameCenterPostService>()> gameCenterPostManager;
    std::function<std::shared_ptr<VLServerData>(const std::string& url)> makeNullPost;
    std::function<std::shared_ptr<VLServerData>(const std::optional<std::string>& token, const std::string& url)> makeDeviceToken;
    // The application's window list (first is the top window); empty when there is none.
    std::function<std::vector<VLWindow*>()> windows;
    std::function<std::unique_ptr<VLPullTabController>(const VLPullTabParameters&)> makePullTab;
    std::function<std::unique_ptr<VLModalPopupController>(const VLPopupParameters&)> makePopup;
    std::function<std::unique_ptr<VLModalViewController>(const VLDialogParameters&)> makeDialog;
    std::function<std::unique_ptr<VLRootController>(bool pad, const std::string& tab, const std::optional<std::string>& url,
                                                    bool loginRequired)>
        makeRootController;
    std::function<std::unique_ptr<VLEmbeddedController>(VLEmbeddedDelegate*, const VLRect&, VLWindow*, const std::string&)>
        makeEmbedded;

    static VLSessionServices& current();
};
