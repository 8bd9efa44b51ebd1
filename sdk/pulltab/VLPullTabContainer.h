#pragma once
// The pull tab as a page container: it builds the overlay from the theme (the device config, the frames of the
// screen edge, the portrait and landscape skins with their tab strip and overlay images), lays it on the parent
// view, and hosts the server pages inside the visible pull-tab view. Pages come through the fetch manager and are
// pushed and popped with a slide; the URL history and form models are the navigation base's. The state machine
// (VLPullTabViewController) moves the views; this class answers what it asks (VLPullTabHost). The services that
// leave the page (dialogs, the input blocker, picture posts, text messages, affiliate links) hold their helper
// only while their flow runs. Everything runs on the main thread; work meant for a thread is queued on the run
// loop instead.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/data/VLJson.h"

#include "platform/host/RunLoop.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/View.h"
#include "sdk/navigation/VLGenericTableViewController.h"
#include "sdk/navigation/VLHelperControllers.h"
#include "sdk/navigation/VLLegacySocialDelegates.h"
#include "sdk/navigation/VLNavControllerBase.h"
#include "sdk/navigation/VLSMSViewController.h"
#include "sdk/pulltab/VLPullTabViewController.h"
#include "sdk/views/VLSkinnedView.h"

// Lets a helper go on the next run-loop turn (it may be the one calling).
template <typename T>
void VLPullTabReleaseLater(std::unique_ptr<T>& held, std::shared_ptr<void> keep = nullptr) {
    if (!held) return;
    std::shared_ptr<T> gone(std::move(held));
    // What it reports through (keep) lasts as long as it does.
    Platform::RunLoop::Main().PerformAfter(0, [gone, keep] {});
}

// A hosted table page as the state machine sees it.
class VLPullTabTablePage : public VLPullTabPage {
public:
    explicit VLPullTabTablePage(std::unique_ptr<VLGenericTableViewController> controller) : controller_(std::move(controller)) {}
    VLGenericTableViewController& controller() const { return *controller_; }
    std::shared_ptr<Platform::UI::View> view() override { return controller_->view(); }
    bool rowReadyForDisplay() const override { return controller_->_rowReadyForDisplay(); }
    int itemsInGroup0() const override;
    std::optional<int> firstVisibleRow() const override;
    std::optional<Platform::UI::Rect> rectForRow(int row) const override;
    void scrollToRowAtTop(int row, bool animated) override;
    void prefetchImageOfRow(int row) override;
    bool isTouching() const override { return controller_->tableView()._isTouching(); }
    bool isDragging() const override { return controller_->tableView().IsDragging(); }
    void setUserScrollingEnabled(bool on) override { controller_->tableView().SetScrollEnabled(on); }
    void scrollRowIntoView(int row, int section) override;

private:
    std::unique_ptr<VLGenericTableViewController> controller_;
};

// What the session gives the pull tab: its object (the sender of its rotation notices; null: any sender), the
// 4-inch phone check, and two calls into it.
struct VLPullTabSessionHooks {
    const void* session = nullptr;
    bool retina4 = false;
    std::function<void()> disableAvoidBackgroundActivity, updateVelluminLastViewedTimestamp;
};

class VLPullTabContainer : public VLNavControllerBase,
                           public VLPullTabHost,
                           public VLSkinnedViewDelegate,
                           public VLSMSDelegate,
                           public Platform::UI::PopoverControllerDelegate,
                           public VLLegacyTwitterDelegate,
                           public VLLegacyFacebookDelegate {
public:
    using Json = VLJson;

    using Hooks = VLPullTabSessionHooks;

    // Builds the overlay and adds it to the parent view (which shows it: the closed tab slides in, an open one
    // first opens its tab page). onDeactivated is told once the pull tab has torn itself down.
    VLPullTabContainer(std::function<void()> onDeactivated, std::string landscapeSkin, std::string portraitSkin,
                       Platform::UI::View* parentView, int edge, int initialState, Json frameData, Json configData, Hooks hooks = {});
    ~VLPullTabContainer() override;

    VLPullTabViewController& tab() { return *tab_; }
    const std::shared_ptr<VLPullTabView>& view() const { return tab_->view(); }
    VLSkinnedView* _portraitPullTabView() const { return portraitView_.get(); }
    VLSkinnedView* _landscapePullTabView() const { return landscapeView_.get(); }
    Platform::UI::View* _portraitOverlay() const { return portraitOverlay_.get(); }
    Platform::UI::View* _landscapeOverlay() const { return landscapeOverlay_.get(); }
    VLGenericTableViewController* primaryController() const { return primary_ ? &primary_->controller() : nullptr; }
    VLGenericTableViewController* incomingController() const { return incoming_ ? &incoming_->controller() : nullptr; }
    const std::shared_ptr<VLUIDescription>& _currentUIDescription() const { return currentUIDescription_; }
    bool _backgroundThreadRunning() const { return backgroundThreadRunning_; }
    VLBlockUIViewController* _blockUiViewController() const { return blocker_.get(); }
    VLRedirectViewController* _redirectViewController() const { return redirect_.get(); }
    VLSMSViewController* _smsViewController() const { return sms_.get(); }
    VLImagePickerUnderlay* _imagePickerUnderlay() const { return underlay_.get(); }
    const std::optional<std::string>& _pendingUrlString() const { return pendingUrlString_; }
    void setLeaderboardId(std::optional<std::string> id) { leaderboardId_ = std::move(id); }

    // ---- theme ----
    Json configDataFromThemeFile() const;
    Platform::UI::Rect rectFromThemeFileWithOrientation(const std::string& name) const;
    Platform::UI::Rect rectForOrientation(int orientation) const;
    bool iPadNewsBannersSupported() const;
    std::optional<Json> skinItemForId(const std::string& id, bool portrait, const std::optional<std::string>& suffix) const;
    std::optional<Json> findFirstTabUrlAndId() const;
    std::optional<Json> findTabUrlForId(const std::string& id) const;
    void usePullTabWithPortraitSkin(const std::string& portrait, const std::string& landscape);
    void attachOverlay();

    // ---- pages ----
    void doDoOpenUrlOnTab(const std::optional<std::string>& path);
    void doEndAnimations();
    void fetchUpdateNotification(const Platform::Notification& notification);
    void pullTabLinkSelected(const VLTableLink& link);
    void userSignedInChange();
    Platform::UI::Point getCurrentRowOffset() const;
    void setBackButtonDisabled(bool disabled, bool lazy);
    // The social accounts' refresh hooks: the shown page (or the given one) fetched anew in its place, and a
    // login page fetched and shown in place of the current one.
    void twitterSessionRequiredPageRefresh() override;
    void twitterSessionRequiredPageRefreshWithUrl(const std::string& url) override;
    void twitterUserLogin(const std::string& url) override;
    void facebookSessionRequiredPageRefresh() override;
    void facebookSessionRequiredPageRefreshWithUrl(const std::string& url) override;
    void facebookUserLogin(const std::string& url) override;
    // Asks the fetch manager to fetch ahead every page the tab strip links to.
    void prefetchUrls();

    // ---- VLPullTabHost ----
    VLPullTabPage* primaryPage() override { return primary_.get(); }
    VLPullTabPage* incomingPage() override { return incoming_.get(); }
    int currentDeviceOrientation() const override;
    size_t urlHistoryCount() const override { return VLNavControllerBase::urlHistoryCount(); }
    void emptyHistoryAndFormModels() override;
    void openTabPage(const std::optional<std::string>& href) override;
    void reregisterFetchObserver() override;
    void setDepressedButton(const std::optional<std::string>& id) override;
    void resignTextField(Platform::UI::View* editingItem) override;
    Platform::UI::AffineTransform workaroundTransform() const override;
    Platform::UI::Size screenSize() const override;
    bool isRunningOniPad() const override;
    void closeImagePickerPopover() override { closeImagePicker(); }
    void disableAvoidBackgroundActivity() override;
    void logUsageDataForTabActivated(const std::string& tabId) override;
    int appSessionCountSinceInstall() const override;
    bool userOptOut() const override;
    std::optional<std::string> storedLastBannerId() const override;
    void setLastBannerId(const std::string& id) override;
    void doDeactivation() override;

    // ---- VLMainNavControllerInterface ----
    void genericTableViewControllerFailedToLoadPage(VLGenericTableViewController* page) override;
    void genericTableViewControllerLoadedPage(VLGenericTableViewController*) override {}
    void displayIncomingPushNotice(const std::string&, const std::string&, const std::string&) override {}
    void loadUiDescription() override;
    void loadUiDescriptionAfterArrivalOf(const std::string& url) override;
    void takeBannerOverridesFromPage(const VLUIDescription& page) override;
    std::optional<float> liteBannerRowHeight(const VLUIDescription& page, int row) override;
    void activateWithDefaultTabId(const std::string& tab, const std::optional<std::string>& url, bool loginRequired) override;
    void activateGlobalNavUiAsGuest(bool guest, const std::string& tab, const std::string& url) override;
    void activateGlobalNavUiAsGuest(bool guest, const std::string& tab) override;
    void activateBasicNavUiWithTab(bool tab) override;
    void activateBasicNavUiWithTab(bool tab, const std::string& url) override;
    using VLMainNavControllerInterface::pushView;
    void pushView(std::shared_ptr<VLUIDescription> page, const std::optional<std::string>& tab, int animation,
                  bool noStackPush) override;
    void popViewWithAnimation(int animation) override;
    void initiateImagePickerWithType(int type, const std::string& url, const VLRectF& rect, const void* view) override;
    void initiateSendSMSMessage(const std::string& body, const std::vector<std::string>& recipients) override;
    void initiateAffiliateRedirect(const std::string& url) override;
    std::shared_ptr<VLUIDescription> currentDisplayedUiDescription() override;
    void clearTopTableSelection() override;
    void blockUserInput(bool block) override;
    void displayDialogWithUiDescription(std::shared_ptr<VLUIDescription> dialog, VLPageUI::VLModalViewDelegate* delegate) override;
    std::optional<std::string> tabUrlStringForTabId(const std::string&) override;
    void genericTableViewControllerGotBackNav() override { tab_->genericTableViewControllerGotBackNav(); }
    void prefetchUrlLoaded() override;
    void noPrefetchUrlsToLoad() override;

    // ---- service flows ----
    void doImagePickerWithImage(const std::shared_ptr<Platform::DecodedImage>& picture);
    void clearUnderlayTimerMethod();
    void closeImagePicker();
    Platform::UI::PopoverController* _imagePickerPopover() const { return imagePickerPopover_.get(); }
    // The tablet's picker popover.
    bool PopoverControllerShouldDismissPopover(Platform::UI::PopoverController&) override { return true; }
    void PopoverControllerDidDismissPopover(Platform::UI::PopoverController& popover) override;
    void affiliateRedirectComplete();
    void SMSCompletedWithResult(int result) override;

    // ---- VLSkinnedViewDelegate (the pull-tab views) ----
    void skinnedView(VLSkinnedView* view, const std::string& buttonId, const std::string& itemType,
                     const std::optional<std::string>& themeUrl) override;
    bool answersImageQuestions() const override { return true; }
    std::optional<std::string> normalImageForTabOrButton(const Json& item, const std::string& id) override;
    std::optional<std::string> depressedImageForTabOrButton(const Json&, const std::string&) override { return std::nullopt; }

private:
    void loadView() override;
    void showViewOfOrientation();
    void removePrimaryView();
    void cleanUp();
    void correctInitialState(const VLUIDescription& page);
    void redrawPullTabViews(const std::optional<Json>& element);
    std::string primaryUrl() const;
    void refreshForSocialInput(const std::string& url, const char* network, int viewType);
    void socialLogin(const std::string& url, int viewType);
    void later(std::function<void()> work);
    Platform::UI::View* topWindow() const;
    const VLNavControllerBase* owner() const { return this; }

    std::function<void()> onDeactivated_;
    Hooks hooks_;
    std::unique_ptr<VLPullTabViewController> tab_;
    Platform::UI::View* parentView_ = nullptr;  // not owned
    std::string portraitLaunchString_, landscapeLaunchString_;
    VLJsonHolder portraitSkin_, landscapeSkin_;
    std::shared_ptr<VLSkinnedView> portraitView_, landscapeView_;
    std::shared_ptr<Platform::UI::View> portraitOverlay_, landscapeOverlay_;
    VLJsonHolder frameData_, configData_;
    std::shared_ptr<VLUIDescription> currentUIDescription_;
    std::unique_ptr<VLPullTabTablePage> primary_, incoming_;
    bool backgroundThreadRunning_ = false;
    Platform::NotificationCenter::ObserverId fetchObserver_ = 0;
    std::optional<std::string> leaderboardId_;
    bool cleanedUp_ = false;
    std::optional<std::string> pendingUrlString_;
    int pendingImagePickerType_ = 0;
    std::unique_ptr<VLBlockUIViewController> blocker_;
    std::unique_ptr<VLRedirectViewController> redirect_;
    std::unique_ptr<VLSMSViewController> sms_;
    std::shared_ptr<VLSMSDelegate> smsRelay_;  // outlives sms_ (released a turn later)
    std::unique_ptr<VLImagePickerUnderlay> underlay_;
    std::shared_ptr<Platform::UI::PopoverController> imagePickerPopover_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
