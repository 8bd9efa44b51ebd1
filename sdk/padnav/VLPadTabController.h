#pragma once
// The tablet's full edition: a vertical bar of tabs (the pad bar) at the left edge of the screen, drawn with a
// skin of the theme, and the tabs' server pages in popovers to the right of it, their arrows at the bar item of
// their tab. One popover shows the current page and each further page replaces its content (the history of the
// navigation base goes back); in multi-popover mode every page opens a popover to the right of the last, the
// lower ones dimmed and spread out when they no longer fit. Behind the bar and the popovers lies a full-screen
// button that closes the popovers on a tap elsewhere and hands taps on the bar back to it.
//
// Everything runs on the main thread; a tab's page is opened one run-loop turn after the press (further bar
// presses are ignored meanwhile). A page controller that is replaced or closed leaves a little later (after any
// link it posted has gone out), no longer ours, so a page may call back into the controller that replaces it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/data/VLJson.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/View.h"
#include "sdk/navigation/VLGenericTableViewController.h"
#include "sdk/navigation/VLHelperControllers.h"
#include "sdk/navigation/VLLegacySocialDelegates.h"
#include "sdk/navigation/VLNavControllerBase.h"
#include "sdk/navigation/VLSMSViewController.h"
#include "sdk/views/VLSkinnedView.h"

class VLUIDescription;

// One open popover: the popover, its anchor in big-button coordinates (its x moves with the popover), the x of
// its view when added, and the x it was last moved to and the x the latest rearrangement wants (0 = none).
struct VLPopoverInfo {
    std::shared_ptr<Platform::UI::PopoverController> popover;
    Platform::UI::Rect startrect;
    float startx = 0;
    std::optional<float> currentx, wantedx;
};

class VLPadTabController : public VLNavControllerBase,
                           public VLSkinnedViewDelegate,
                           public Platform::UI::PopoverControllerDelegate,
                           public VLSMSDelegate,
                           public VLLegacyTwitterDelegate,
                           public VLLegacyFacebookDelegate {
public:
    using Rect = Platform::UI::Rect;

    // What the controller tells the session (the live session's operations unless a test sets them).
    struct Session {
        std::function<void()> deactivateVelluminUI;
        std::function<void(bool)> tellClientiPadPopoversActivated;
        std::function<void()> notifyStartChallengeConfirmed;
    };
    static Session& session();

    explicit VLPadTabController(const std::optional<std::string>& tab);
    VLPadTabController(const std::optional<std::string>& tab, const std::optional<std::string>& url);
    VLPadTabController(const std::optional<std::string>& tab, const std::optional<std::string>& url, bool loginRequired);
    VLPadTabController(const std::optional<std::string>& tab, const std::optional<std::string>& url, int tabPosition, bool loginRequired);
    ~VLPadTabController() override;

    // ---- view and bar ----
    void loadView() override;
    void viewDidLoad();
    void delayedViewDidLoad();
    void viewDidUnload();
    Platform::UI::View* view() const { return mainView_.get(); }
    bool shouldAutorotateToInterfaceOrientation(int orientation);
    void setPadTabPosition(int position);
    void useNavBarWithLeftSkin(const std::string& left, const std::string& bottom);
    std::optional<VLJson> skinItemForId(const std::string& id, bool isLeft);
    std::optional<VLJson> skinItemForId(const std::string& id, const std::optional<VLJson>& skin);
    std::optional<VLJson> skinObjectForKey(const std::string& key, const std::string& id, bool isLeft);
    std::optional<VLJson> skinObjectForKey(const std::string& key, const std::string& id, const std::optional<VLJson>& skin);
    std::optional<std::string> tabUrlStringForTabId(const std::string& tab) override;
    std::optional<std::string> tabUrlStringForTabId(const std::string& tab, const std::optional<VLJson>& skin);
    std::optional<std::string> defaultTabUrlString();
    std::optional<std::string> defaultTabUrlStringInSkin(const std::optional<VLJson>& skin);
    void setBackButtonDisabled(bool disabled, bool lazy);
    void updateMainViewShouldIntercept(bool intercept, bool opaque);
    void do_bigButton(Platform::UI::View* sender);
    void animatePadBarOutOfViewAndTell(std::function<void()> done);
    void animationDidStop(const std::string& animationId, bool finished, void* context);
    void tellClientiPadPopoversActivated();
    void tellClientiPadPopoversDeactivated();

    // ---- popover stack ----
    using VLNavControllerBase::pushView;
    void pushView(std::shared_ptr<VLUIDescription> page, const std::optional<std::string>& tab, int animation, bool noStackPush) override;
    void pushView(std::shared_ptr<VLUIDescription> page, const std::optional<std::string>& tab, int animation, const Rect& rect,
                  Platform::UI::View* view, bool noStackPush);
    void popViewWithAnimation(int animation) override;
    void delayedAddPopover(const std::shared_ptr<Platform::UI::PopoverController>& popover);
    void addPopoverToStack(const std::shared_ptr<Platform::UI::PopoverController>& popover, const Rect& rect);
    Rect normalisedRectForRect(const Rect& rect, Platform::UI::View* view);
    void rearrangePopoversWithForce(bool force, bool leaveGap);
    void dimPopovers();
    void clearAllPopoversAndTellClient(bool tell);
    void clearLastPopover();
    void clearPopover(Platform::UI::PopoverController* popover);
    Platform::UI::View* popoverViewForController(Platform::UI::PopoverController* popover);
    std::vector<std::weak_ptr<Platform::UI::View>> popoverPassthroughViews();
    VLGenericTableViewController* currentDisplayedGenericTableViewController();
    std::shared_ptr<VLUIDescription> currentDisplayedUiDescription() override;
    VLPointF getCurrentRowOffset();
    void genericTableViewControllerLoadedPage(VLGenericTableViewController* page) override;
    void genericTableViewControllerFailedToLoadPage(VLGenericTableViewController* page) override;
    void genericTableViewControllerGotTouchPoint(float x, float y, VLGenericTableViewController* page, const void* view) override;
    void genericTableViewControllerGotBackNav() override;
    bool PopoverControllerShouldDismissPopover(Platform::UI::PopoverController&) override { return false; }
    void PopoverControllerDidDismissPopover(Platform::UI::PopoverController&) override { lastPopoverAdded_ = nullptr; }
    void willRotateToInterfaceOrientation(int orientation, double duration);
    void didRotateFromInterfaceOrientation(int orientation);
    void doRemoveLastPopoverForOrientationChange();
    void doOpenLastPopoverForOrientationChange(const std::optional<std::string>& url);
    // The page controller a popover shows (null for the picture picker's).
    VLGenericTableViewController* pageOfPopover(const Platform::UI::PopoverController* popover) const;

    // ---- activation, tabs, pages ----
    void activateWithDefaultTabId(const std::string& tab, const std::optional<std::string>& url, bool loginRequired) override;
    void activateGlobalNavUiAsGuest(bool guest, const std::string& tab) override;
    void activateGlobalNavUiAsGuest(bool guest, const std::string& tab, const std::string& url) override;
    void activateGlobalNavUiAsGuest(bool guest, const std::optional<std::string>& tab, const std::optional<std::string>& url);
    void activateBasicNavUiWithTab(bool tab) override;
    void activateBasicNavUiWithTab(bool tab, const std::string& url) override;
    void startFetchingTimerMethod();
    void loadUiDescription() override;
    void skinnedView(VLSkinnedView* view, const std::string& buttonId, const std::string& itemType,
                     const std::optional<std::string>& themeUrl) override;
    void doOpenUrlOnTab(const std::optional<std::string>& path);
    void doDoOpenUrlOnTab(const std::optional<std::string>& path);
    void fetchUpdateNotification(const Platform::Notification& notification);
    // The activation mode test: true for the full UI (and _uiHasBeenActivated set).
    bool activationModeIsFull();

    // ---- notices, dialogs, messages, redirects, pictures ----
    void displayIncomingPushNotice(const std::string& alert, const std::string& url, const std::string& tab) override;
    void alertViewClickedButtonAtIndex(const std::string& title);
    void displayDialogWithUiDescription(std::shared_ptr<VLUIDescription> dialog, VLPageUI::VLModalViewDelegate* delegate) override;
    void blockUserInput(bool block) override;
    void clearTopTableSelection() override;
    void initiateAffiliateRedirect(const std::string& url) override;
    void affiliateRedirectComplete();
    void initiateSendSMSMessage(const std::string& body, const std::vector<std::string>& recipients) override;
    void SMSCompletedWithResult(int result) override;
    void initiateImagePickerWithType(int type, const std::string& url, const VLRectF& rect, const void* view) override;
    void imagePickerFinished(std::shared_ptr<Platform::DecodedImage> picture);
    void doImagePickerWithImage(const std::shared_ptr<Platform::DecodedImage>& picture);
    void twitterSessionRequiredPageRefresh() override;
    void twitterSessionRequiredPageRefreshWithUrl(const std::string& url) override;
    void twitterUserLogin(const std::string& url) override;
    void facebookSessionRequiredPageRefresh() override;
    void facebookSessionRequiredPageRefreshWithUrl(const std::string& url) override;
    void facebookUserLogin(const std::string& url) override;

    // ---- fields ----
    VLSkinnedView* _leftBarView() const { return leftBarView_.get(); }
    VLSkinnedView* _outgoingBarView() const { return outgoingBarView_.get(); }
    const VLJsonHolder& _leftBarSkin() const { return leftBarSkin_; }
    VLRedirectViewController* _redirectViewController() const { return redirectViewController_.get(); }
    VLBlockUIViewController* _blockUiViewController() const { return blockUiViewController_.get(); }
    VLSMSViewController* _smsViewController() const { return smsViewController_.get(); }
    const std::shared_ptr<VLUIDescription>& _currentUIDescription() const { return currentUIDescription_; }
    const std::shared_ptr<VLUIDescription>& _pendingUIDescription() const { return pendingUIDescription_; }
    const std::vector<VLPopoverInfo>& _popoverInfoStack() const { return popoverInfoStack_; }
    const std::optional<std::string>& _defaultTabId() const { return defaultTabId_; }
    const std::optional<std::string>& _launchUrlStringMainNav() const { return launchUrlStringMainNav_; }
    const std::optional<std::string>& _launchUrlStringBasicNav() const { return launchUrlStringBasicNav_; }
    const std::optional<std::string>& _selectedTabId() const { return selectedTabId_; }
    const std::optional<std::string>& _pendingUrlString() const { return pendingUrlString_; }
    int _currentPadTabPosition() const { return currentPadTabPosition_; }
    bool _uiHasBeenActivated() const { return uiHasBeenActivated_; }
    bool _isFirstPageOfSession() const { return isFirstPageOfSession_; }
    bool _backgroundThreadRunning() const { return backgroundThreadRunning_; }
    bool _tabViewGotButton() const { return tabViewGotButton_; }
    bool _popoversActivatedBuffer() const { return popoversActivatedBuffer_; }
    bool _recreatePopoverPostOrientation() const { return recreatePopoverPostOrientation_; }
    const std::optional<std::string>& _urlPostOrientation() const { return urlPostOrientation_; }
    float _firstPopoverNormalisedX() const { return firstPopoverNormalisedX_; }
    float _lastPopoverShift() const { return lastPopoverShift_; }
    float _firstPopoverGap() const { return firstPopoverGap_; }
    Platform::UI::PopoverController* _lastPopoverAdded() const { return lastPopoverAdded_; }
    VLEventButton* _bigButton() const { return bigButton_; }
    bool _useSinglePopover() const { return useSinglePopover_; }
    void set_useSinglePopover(bool on) { useSinglePopover_ = on; }
    unsigned barRedraws() const { return barRedraws_; }

private:
    struct Shown {
        std::shared_ptr<Platform::UI::PopoverController> popover;
        std::unique_ptr<VLGenericTableViewController> page;
    };
    std::shared_ptr<VLUIDescription> pageForUrl(const std::string& url);
    void redrawBar(VLSkinnedView* bar);
    void showBarByPosition();
    void setPageOfPopover(const std::shared_ptr<Platform::UI::PopoverController>& popover, std::unique_ptr<VLGenericTableViewController> page);
    void dropPopover(Platform::UI::PopoverController* popover, bool animated);
    void retire(std::unique_ptr<VLGenericTableViewController> page);
    void later(std::function<void()> work, int64_t ticks = 0);

    std::shared_ptr<VLSkinnedView> leftBarView_, outgoingBarView_;
    VLJsonHolder leftBarSkin_;
    std::unique_ptr<VLRedirectViewController> redirectViewController_;
    std::unique_ptr<VLBlockUIViewController> blockUiViewController_;
    std::unique_ptr<VLSMSViewController> smsViewController_;
    std::shared_ptr<VLSMSDelegate> smsRelay_;
    std::shared_ptr<VLUIDescription> currentUIDescription_, pendingUIDescription_;
    std::vector<VLPopoverInfo> popoverInfoStack_;
    std::optional<std::string> defaultTabId_, launchUrlStringMainNav_, launchUrlStringBasicNav_, selectedTabId_, pendingUrlString_;
    int currentPadTabPosition_ = 1;
    bool uiHasBeenActivated_ = false;
    bool isFirstPageOfSession_ = false;
    bool backgroundThreadRunning_ = false;
    bool tabViewGotButton_ = false;
    bool popoversActivatedBuffer_ = false;
    bool recreatePopoverPostOrientation_ = false;
    std::optional<std::string> urlPostOrientation_;
    Platform::UI::View* previousRectView_ = nullptr;
    Rect previousRectRect_;
    float firstPopoverNormalisedX_ = 0;
    float lastPopoverShift_ = 0;
    float firstPopoverGap_ = 0;
    Platform::UI::PopoverController* lastPopoverAdded_ = nullptr;
    VLEventButton* bigButton_ = nullptr;
    std::function<void()> animateOut_;
    bool useSinglePopover_ = true;

    std::shared_ptr<Platform::UI::View> mainView_;
    std::vector<Shown> shown_;
    std::shared_ptr<Platform::UI::PopoverController> pickerPopover_;
    std::unique_ptr<VLImagePickerUnderlay> picker_;
    unsigned barRedraws_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
