#pragma once
// The embedded UI: the SDK's server pages inside a rectangle of a view the game supplies, instead of an overlay of
// their own. A plain container of the launch frame lies in the host view; it holds two page areas (portrait and
// landscape, the one of the session's orientation visible), each a 320 x 320 area scaled to the launch frame from
// its top-left corner. Pages change without any movement; the URL history, the form models and the router are the
// navigation base's. A first page that cannot be loaded with nothing to go back to is reported to the delegate on
// a phone; on a tablet it stays.
//
// Pages let go are taken off the screen at once and released on a later turn of the run loop, so a page that is
// calling in is never destroyed under its own call; the teardown releases whatever is still waiting. After deactivation the delegate is not told anything more.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/data/VLJson.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"
#include "sdk/navigation/VLGenericTableViewController.h"
#include "sdk/navigation/VLHelperControllers.h"
#include "sdk/navigation/VLNavControllerBase.h"
#include "sdk/navigation/VLSMSViewController.h"
#include "sdk/session/VLServices.h"
#include "sdk/views/VLSkinnedView.h"

// The session's side: told when the embedded UI has gone, or cannot load its only page.
using VLEmbeddedViewControllerDelegate = VLEmbeddedDelegate;

// The tablet's image picker popover: where it was presented from and its arrow (the picker itself is the
// platform's, which shows nothing here).
struct VLEmbeddedPickerPopover {
    Platform::UI::Rect fromRect;
    unsigned arrowDirection = 0;
};

class VLEmbeddedViewController : public VLNavControllerBase, public VLSkinnedViewDelegate, public VLSMSDelegate {
public:
    using Json = VLJson;
    static constexpr float PageSide = 320;

    // Builds the container in the host view and shows the first page (the launch URL, or the profile page).
    VLEmbeddedViewController(VLEmbeddedViewControllerDelegate* delegate, Platform::UI::Rect launchFrame,
                             const std::shared_ptr<Platform::UI::View>& parentView, std::optional<std::string> launchUrl);
    ~VLEmbeddedViewController() override;

    // Takes the pages away, cleans up and tells the delegate; nothing before the first page is on screen.
    void doDeactivation();
    void cleanUp();
    void removePrimaryView();
    void loadView() override;

    // ---- fields ----
    Platform::UI::View* view() const { return view_.get(); }
    Platform::UI::View* _portraitPullTabView() const { return portraitPullTabView_.get(); }
    Platform::UI::View* _landscapePullTabView() const { return landscapePullTabView_.get(); }
    VLGenericTableViewController* _primaryViewController() const { return primaryViewController_.get(); }
    VLGenericTableViewController* _incomingViewController() const { return incomingViewController_.get(); }
    const std::shared_ptr<VLUIDescription>& _currentUIDescription() const { return currentUIDescription_; }
    VLEmbeddedViewControllerDelegate* _delegate() const { return delegate_; }
    void set_delegate(VLEmbeddedViewControllerDelegate* delegate) { delegate_ = delegate; }
    const std::optional<std::string>& _launchUrlString() const { return launchUrlString_; }
    Platform::UI::Rect _launchFrame() const { return launchFrame_; }
    const std::optional<std::string>& leaderboardId() const { return leaderboardId_; }
    void setLeaderboardId(std::optional<std::string> id) { leaderboardId_ = std::move(id); }
    const std::optional<std::string>& _selectedTabId() const { return selectedTabId_; }
    const std::optional<std::string>& _pendingUrlString() const { return pendingUrlString_; }
    int _pendingImagePickerType() const { return pendingImagePickerType_; }
    bool _backgroundThreadRunning() const { return backgroundThreadRunning_; }
    VLRedirectViewController* _redirectViewController() const { return redirectViewController_.get(); }
    VLImagePickerUnderlay* _imagePickerUnderlay() const { return imagePickerUnderlay_.get(); }
    VLSMSViewController* _smsViewController() const { return smsViewController_.get(); }
    VLBlockUIViewController* _blockUiViewController() const { return blockUiViewController_.get(); }
    const std::optional<VLEmbeddedPickerPopover>& _imagePickerPopover() const { return imagePickerPopover_; }
    bool deactivated() const { return deactivated_; }

    // ---- geometry ----
    Platform::UI::Rect primaryViewRectForOrientation(int) const { return {0, 0, PageSide, PageSide}; }
    Platform::UI::AffineTransform transformForOrientation(int) const;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const;

    // ---- VLMainNavControllerInterface ----
    void genericTableViewControllerFailedToLoadPage(VLGenericTableViewController* page) override;
    void genericTableViewControllerLoadedPage(VLGenericTableViewController*) override {}
    void displayIncomingPushNotice(const std::string&, const std::string&, const std::string&) override {}
    void loadUiDescription() override;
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
    void genericTableViewControllerGotBackNav() override { popViewWithAnimation(4); }
    void userSignedInChange();

    // ---- links, fetch results, rotation ----
    void listItemSelectedNotification(const VLTableLink& link);
    void fetchUpdateNotification(const Platform::Notification& notification);
    void willRotate();
    void didRotate();

    // ---- tabs (VLSkinnedViewDelegate) ----
    void skinnedView(VLSkinnedView* view, const std::string& buttonId, const std::string& itemType,
                     const std::optional<std::string>& themeUrl) override;
    bool answersImageQuestions() const override { return true; }
    std::optional<std::string> normalImageForTabOrButton(const Json& item, const std::string& id) override;
    std::optional<std::string> depressedImageForTabOrButton(const Json&, const std::string&) override { return std::nullopt; }
    void doOpenUrlOnTab(const std::optional<std::string>& path);
    void doDoOpenUrlOnTab(const std::optional<std::string>& path);
    Json findFirstTabUrlAndId() const;
    void setBackButtonDisabled(bool, bool) {}

    // ---- image posting, affiliate links, text messages ----
    // The picked picture (null: cancelled), as the platform's picker reports it.
    void imagePickerFinished(const std::shared_ptr<Platform::DecodedImage>& picture);
    void doImagePickerWithImage(const std::shared_ptr<Platform::DecodedImage>& picture);
    void clearUnderlayTimerMethod();
    void closeImagePicker();
    void affiliateRedirectComplete();
    void SMSCompletedWithResult(int result) override;

    // ---- steps ----
    void doEndAnimations();
    VLPointF getCurrentRowOffset() const;

private:
    void buildView();
    Platform::UI::View* visiblePageArea() const;
    void showPageAreaOfOrientation();
    // Takes the page's view away now and releases the page on a later turn.
    void letGo(std::shared_ptr<VLGenericTableViewController> page);
    void later(std::function<void()> work, int64_t ticks = 0);
    void releaseLater(std::shared_ptr<void> object);
    std::shared_ptr<VLUIDescription> cachedOrNewPage(const std::string& url, int viewType);
    Platform::UI::View* topWindow() const;
    bool isPad() const;

    std::unique_ptr<VLRedirectViewController> redirectViewController_;
    std::unique_ptr<VLImagePickerUnderlay> imagePickerUnderlay_;
    int underlayGeneration_ = 0;  // which underlay the picker shown last stands on
    std::unique_ptr<VLSMSViewController> smsViewController_;
    std::unique_ptr<VLBlockUIViewController> blockUiViewController_;
    std::shared_ptr<VLUIDescription> currentUIDescription_;
    VLEmbeddedViewControllerDelegate* delegate_ = nullptr;  // not owned
    std::weak_ptr<Platform::UI::View> parentView_;
    std::shared_ptr<VLGenericTableViewController> primaryViewController_, incomingViewController_;
    std::optional<std::string> selectedTabId_;
    std::optional<std::string> leaderboardId_;
    std::optional<std::string> pendingUrlString_;
    int pendingImagePickerType_ = 0;
    std::optional<VLEmbeddedPickerPopover> imagePickerPopover_;
    bool backgroundThreadRunning_ = false;
    std::shared_ptr<Platform::UI::View> view_, portraitPullTabView_, landscapePullTabView_;
    std::optional<std::string> launchUrlString_;
    Platform::UI::Rect launchFrame_;
    bool deactivated_ = false;
    std::vector<std::shared_ptr<void>> letGone_;  // pages and hosts let go, released on the next turn
    // Work queued on the run loop does nothing once the controller has gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
