#pragma once
// The phone's full-screen SDK UI: one server page at a time in a 320 x 320 page area, with bars drawn from the
// theme's skins around it. The full UI (signed in, or as a guest) has the global nav bar with its tabs and, with
// status-bar themes, the global status bar; the basic UI (signed out) has the basic bars over the splash page.
// A page is built as the incoming page, slides in (or the page on screen slides away over it) and then becomes
// the primary page; the URL history records every page shown with its table offset, so that going back puts
// the previous page and its offset back. Besides pages it follows the fetch answers the router waits for (a
// challenge start, an earn-currency post, a create-SMS post) and its own page, and runs the push notice, the
// router's dialogs, the input blocker, affiliate redirects, the text-message composer and picture posts.
// Everything runs on the main thread; the page stack and the page shown agree after every step.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/data/VLJson.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/host/RunLoop.h"
#include "platform/image/ImageDecoder.h"
#include "platform/ui/ImageView.h"
#include "sdk/navigation/VLGenericTableViewController.h"
#include "sdk/navigation/VLHelperControllers.h"
#include "sdk/navigation/VLLegacySocialDelegates.h"
#include "sdk/navigation/VLModalViewController.h"
#include "sdk/navigation/VLNavControllerBase.h"
#include "sdk/navigation/VLSMSViewController.h"
#include "sdk/views/VLSkinnedView.h"

class VLUIDescription;

class VLGlobalNavController : public VLNavControllerBase,
                              public VLSkinnedViewDelegate,
                              public VLPageUI::VLModalViewDelegate,
                              public VLSMSDelegate,
                              public VLLegacyTwitterDelegate,
                              public VLLegacyFacebookDelegate {
public:
    using Json = VLJson;
    using Rect = Platform::UI::Rect;

    // Opens on the tab, at the URL when one is given; in the full UI when login is required, else in the basic UI.
    VLGlobalNavController(std::string defaultTabId, std::optional<std::string> url, bool loginRequired);
    explicit VLGlobalNavController(std::string defaultTabId, std::optional<std::string> url = std::nullopt)
        : VLGlobalNavController(std::move(defaultTabId), std::move(url), true) {}
    ~VLGlobalNavController() override;

    // ---- view and layout ----
    void loadView() override;
    // The root view, loaded on first use.
    const std::shared_ptr<Platform::UI::View>& view();
    bool isViewLoaded() const { return view_ != nullptr; }
    bool shouldAutorotateToInterfaceOrientation(int orientation);
    void willRotateToInterfaceOrientation(int orientation, double duration);
    void didRotateFromInterfaceOrientation(int previous);
    void keyboardWillAppearNotification(const Platform::Notification& n);
    void keyboardWillDisappearNotification(const Platform::Notification& n);
    void reachabilityChanged();

    // ---- bars ----
    void useNavBarWithPortraitSkin(const std::string& portrait, const std::string& landscape);
    void useStatusBarWithPortraitSkin(const std::string& portrait, const Rect& portraitRect, const std::string& landscape);
    void useLandscapeBasicNavBannerWithPortraitSkin(const std::string& portrait, const std::string& landscape);
    void setBackButtonDisabled(bool disabled, bool lazy);
    void setBackgroundImageForView(Platform::UI::View& view);

    // ---- skin lookups and tab URLs ----
    std::optional<Json> skinItemForId(const std::string& id, bool inPortrait);
    std::optional<Json> skinItemForId(const std::string& id, const std::optional<Json>& skin);
    std::optional<Json> skinObjectForKey(const std::string& key, const std::string& itemId, bool forPortrait);
    std::optional<Json> skinObjectForKey(const std::string& key, const std::string& itemId, const std::optional<Json>& skin);
    std::optional<std::string> tabUrlStringForTabId(const std::string& tab) override;
    std::optional<std::string> tabUrlStringForTabId(const std::string& tab, const std::optional<Json>& skin);
    std::optional<std::string> defaultTabUrlString();
    std::optional<std::string> defaultTabUrlStringInSkin(const std::optional<Json>& skin);
    std::optional<std::string> defaultTabPathStringInSkin(const std::optional<Json>& skin);

    // ---- activation, tabs and the page stack ----
    void activateGlobalNavUiAsGuest(bool guest, const std::string& tab, const std::string& url) override;
    void activateGlobalNavUiAsGuest(bool guest, const std::string& tab) override;
    void activateBasicNavUiWithTab(bool tab) override;
    void activateBasicNavUiWithTab(bool tab, const std::string& url) override;
    void activateWithDefaultTabId(const std::string& tab, const std::optional<std::string>& url, bool loginRequired) override;
    void loadUiDescription() override;
    using VLMainNavControllerInterface::pushView;
    void pushView(std::shared_ptr<VLUIDescription> page, const std::optional<std::string>& tab, int animation, bool noStackPush) override;
    void popViewWithAnimation(int animation) override;
    void genericTableViewControllerFailedToLoadPage(VLGenericTableViewController* page) override;
    void genericTableViewControllerLoadedPage(VLGenericTableViewController*) override {}
    std::shared_ptr<VLUIDescription> currentDisplayedUiDescription() override;
    void clearTopTableSelection() override;
    void skinnedView(VLSkinnedView* view, const std::string& buttonId, const std::string& itemType,
                     const std::optional<std::string>& themeUrl) override;
    void startFetchingTimerMethod();
    // A tab's page: the press marks the controller busy, the page is pushed on the next turn of the run loop.
    void doOpenUrlOnTab(const std::optional<std::string>& path);
    void doDoOpenUrlOnTab(const std::optional<std::string>& path);
    Rect rectForBeforeAnimation(int animation);
    Rect rectForAfterAnimation(int animation);
    void animationDidStop(const std::string& animationId, bool finished);
    void setPrimaryViewControllerNil();
    VLPointF getCurrentRowOffset();

    // ---- fetch results and auxiliary flows ----
    void fetchUpdateNotification(const Platform::Notification& n);
    void displayIncomingPushNotice(const std::string& text, const std::string& url, const std::string& tab) override;
    void modalViewController(VLPageUI::VLModalViewController* dialog, const std::string& buttonId) override;
    void displayDialogWithUiDescription(std::shared_ptr<VLUIDescription> dialog, VLPageUI::VLModalViewDelegate* delegate) override;
    void blockUserInput(bool block) override;
    void initiateAffiliateRedirect(const std::string& url) override;
    void affiliateRedirectComplete();
    void initiateSendSMSMessage(const std::string& body, const std::vector<std::string>& recipients) override;
    void SMSCompletedWithResult(int result) override;
    void initiateImagePickerWithType(int type, const std::string& url, const VLRectF& rect, const void* view) override;
    void doInitiateImagePicker();
    // The picker closed: with the picture chosen, or null when cancelled.
    void imagePickerFinished(std::shared_ptr<Platform::DecodedImage> picture);
    void clearUnderlayTimerMethod();
    void doImagePickerWithImage(const std::shared_ptr<Platform::DecodedImage>& picture);
    void twitterSessionRequiredPageRefresh() override;
    void twitterSessionRequiredPageRefreshWithUrl(const std::string& url) override;
    void twitterUserLogin(const std::string& url) override;
    void facebookSessionRequiredPageRefresh() override;
    void facebookSessionRequiredPageRefreshWithUrl(const std::string& url) override;
    void facebookUserLogin(const std::string& url) override;

    // ---- fields ----
    VLSkinnedView* _portraitNavBarView() const { return portraitNavBarView_.get(); }
    VLSkinnedView* _landscapeNavBarView() const { return landscapeNavBarView_.get(); }
    VLSkinnedView* _portraitStatusBarView() const { return portraitStatusBarView_.get(); }
    VLSkinnedView* _landscapeStatusBarView() const { return landscapeStatusBarView_.get(); }
    VLSkinnedView* _portraitBasicNavBannerView() const { return portraitBasicNavBannerView_.get(); }
    VLSkinnedView* _landscapeBasicNavBannerView() const { return landscapeBasicNavBannerView_.get(); }
    VLGenericTableViewController* _primaryViewController() const { return primaryViewController_.get(); }
    VLGenericTableViewController* _incomingViewController() const { return incomingViewController_.get(); }
    VLImagePickerUnderlay* _imagePickerUnderlay() const { return imagePickerUnderlay_.get(); }
    VLRedirectViewController* _redirectViewController() const { return redirectViewController_.get(); }
    VLBlockUIViewController* _blockUiViewController() const { return blockUiViewController_.get(); }
    VLSMSViewController* _smsViewController() const { return smsViewController_.get(); }
    Platform::UI::View* _containerView() const { return containerView_.get(); }
    Platform::UI::ImageView* _imageView() const { return imageView_.get(); }
    const std::shared_ptr<VLUIDescription>& _currentUIDescription() const { return currentUIDescription_; }
    bool _keyboardIsOut() const { return keyboardIsOut_; }
    const std::optional<std::string>& _defaultTabId() const { return defaultTabId_; }
    const std::optional<std::string>& _launchUrlStringMainNav() const { return launchUrlStringMainNav_; }
    const std::optional<std::string>& _launchUrlStringBasicNav() const { return launchUrlStringBasicNav_; }
    const std::optional<std::string>& _pendingUrlString() const { return pendingUrlString_; }
    const std::optional<std::string>& _pendingTabId() const { return pendingTabId_; }
    const std::optional<std::string>& _selectedTabId() const { return selectedTabId_; }
    int _pendingImagePickerType() const { return pendingImagePickerType_; }
    VLPageUI::VLModalViewController* _modalViewController() const { return modalViewController_.get(); }
    bool _uiHasBeenActivated() const { return uiHasBeenActivated_; }
    bool _backgroundThreadRunning() const { return backgroundThreadRunning_; }
    bool _isFirstPageOfSession() const { return isFirstPageOfSession_; }

private:
    bool landscape() const;
    bool statusBarTheme() const;
    // The page's resting frame, keyboard up or not, for the session's orientation.
    Rect pageFrame() const;
    Platform::UI::View& pageParent() const;
    std::optional<Json> barElement() const;
    // The cached page of the URL, or a new description for it (priority 10).
    static std::shared_ptr<VLUIDescription> pageForUrl(const std::string& url);
    void placeRootView(bool inLandscape);
    void showBarsForOrientation();
    void showBackgroundImage(bool global);
    void exchangePages();
    void later(std::function<void()> work, int64_t ticks = 0);
    void redrawBars(VLSkinnedView* a, VLSkinnedView* b);
    void setDepressedTab(const std::string& tab);

    std::shared_ptr<VLSkinnedView> portraitNavBarView_, landscapeNavBarView_;
    std::shared_ptr<VLSkinnedView> portraitStatusBarView_, landscapeStatusBarView_;
    std::shared_ptr<VLSkinnedView> landscapeBasicNavBannerView_, portraitBasicNavBannerView_;
    std::shared_ptr<VLGenericTableViewController> primaryViewController_, incomingViewController_;
    std::unique_ptr<VLImagePickerUnderlay> imagePickerUnderlay_;
    std::unique_ptr<VLRedirectViewController> redirectViewController_;
    std::unique_ptr<VLBlockUIViewController> blockUiViewController_;
    std::unique_ptr<VLSMSViewController> smsViewController_;
    std::shared_ptr<Platform::UI::View> view_, containerView_;
    std::shared_ptr<Platform::UI::ImageView> imageView_;
    std::shared_ptr<VLUIDescription> currentUIDescription_;
    bool keyboardIsOut_ = false;
    VLJsonHolder navBarPortraitSkin_, navBarLandscapeSkin_, statusBarPortraitSkin_, statusBarLandscapeSkin_;
    VLJsonHolder navBannerBasicLandscapeSkin_, navBannerBasicPortraitSkin_;
    std::optional<std::string> defaultTabId_, launchUrlStringMainNav_, launchUrlStringBasicNav_;
    std::optional<std::string> pendingUrlString_, pendingTabId_, selectedTabId_;
    int pendingImagePickerType_ = 0;
    std::unique_ptr<VLPageUI::VLModalViewController> modalViewController_;
    bool uiHasBeenActivated_ = false;
    bool backgroundThreadRunning_ = false;
    bool isFirstPageOfSession_ = false;
    bool statusBarTheme_ = false;
    // Work scheduled on the run loop does nothing once the controller has gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
