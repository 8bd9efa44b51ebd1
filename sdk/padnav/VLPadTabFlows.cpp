// The pad tab controller's short flows: push notices, dialogs, the input blocker, affiliate redirects, text
// messages with their report to the server, picture posts and the legacy social-network page refreshes.
#include "platform/alerts/AlertView.h"

#include "sdk/data/VLJson.h"

#include "platform/host/RunLoop.h"
#include "platform/ui/Window.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLValueJson.h"
#include "sdk/navigation/VLAddressBookUtils.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/padnav/VLPadTabController.h"

#include "sdk/views/VLFormModel.h"
#include "sdk/protocol/VLUIDescription.h"

using Json = VLJson;

// The push notice's URL waits in pendingUrlString_ until the alert is answered, because the answer
// brings back only a button index. The tab has to be non-empty but is not used further: an
// accepted notice opens under "challengestab" whatever tab it named.
void VLPadTabController::displayIncomingPushNotice(const std::string& alert, const std::string& url, const std::string& tab) {
    VLLog("[VLPadTabController] displayIncomingPushNotice");
    if (alert.empty() || url.empty() || tab.empty())
        return VLLog("[VLPadTabController] need to have all params on displayIncomingPushNotice %s %s %s", alert.c_str(), url.c_str(),
                     tab.c_str());
    pendingUrlString_ = url;
    // The alert can outlive the controller, so its callback checks the token before it touches
    // this. Button indexes follow the order of the titles: 0 is "Cancel", anything else counts as
    // "OK".
    std::weak_ptr<bool> alive = alive_;
    Platform::AlertView::Show({"Incoming Notification", alert, {"Cancel", "OK"}, [this, alive](int index) {
                                   if (auto a = alive.lock(); a && *a) alertViewClickedButtonAtIndex(index == 0 ? "Cancel" : "OK");
                               }});
}

// Branches on the button's title, not its index. The pending URL is dropped whatever the answer,
// so one notice opens at most one page.
void VLPadTabController::alertViewClickedButtonAtIndex(const std::string& title) {
    if (title == "Cancel") {
        VLLog("[VLPadTabController] User cancelled showing challenge information form push notification");
    } else if (title == "OK") {
        VLLog("[VLPadTabController] Showing challenge information from push notification");
        if (pendingUrlString_) pushView(pageForUrl(*pendingUrlString_), std::string("challengestab"), 2);
    }
    pendingUrlString_.reset();
}

// The dialog belongs to the page on display, which also gets the delegate. With no page open the
// request ends here without a log line.
void VLPadTabController::displayDialogWithUiDescription(std::shared_ptr<VLUIDescription> dialog, VLPageUI::VLModalViewDelegate* delegate) {
    if (!dialog) return VLLog("[VLPadTabController] no UI description for the dialog in displayDialogWithUiDescription");
    if (auto* page = currentDisplayedGenericTableViewController()) page->displayDialogWithUiDescription(std::move(dialog), delegate);
}

void VLPadTabController::clearTopTableSelection() {
    if (auto* page = currentDisplayedGenericTableViewController()) page->clearSelection();
}

// Blocks are not counted: a second true replaces the blocker with a new one, and a single false
// ends the blocking however many calls came before.
void VLPadTabController::blockUserInput(bool block) {
    if (block) {
        blockUiViewController_ = std::make_unique<VLBlockUIViewController>();
        Platform::UI::Window::Top().AddSubview(blockUiViewController_->viewShared());
    } else {
        blockUiViewController_.reset();
    }
}

void VLPadTabController::initiateAffiliateRedirect(const std::string& url) {
    if (!Platform::UI::Window::TopIfMade()) return VLLog("[VLPadTabController] no root view for the affiliate redirect");
    // One redirect at a time: a further request is ignored until affiliateRedirectComplete has
    // emptied the pointer.
    if (redirectViewController_) return;
    redirectViewController_ = std::make_unique<VLRedirectViewController>(nullptr, url);
    std::weak_ptr<bool> alive = alive_;
    redirectViewController_->setRedirectDidComplete([this, alive] {
        if (auto a = alive.lock(); a && *a) affiliateRedirectComplete();
    });
    auto& top = Platform::UI::Window::Top();
    top.AddSubview(redirectViewController_->viewShared());
    top.BringSubviewToFront(redirectViewController_->view());
}

void VLPadTabController::affiliateRedirectComplete() {
    if (redirectViewController_) {
        redirectViewController_->setRedirectDidComplete(nullptr);
        // The follower is in its own call: it leaves on the next turn.
        std::shared_ptr<VLRedirectViewController> gone(std::move(redirectViewController_));
        // The closure does nothing when run; its capture is the point, holding the last reference
        // until the run loop is done with it. The move above has already emptied the member, so a
        // new redirect can start at once.
        Platform::RunLoop::Main().PerformAfter(0, [gone] {});
    }
    clearTopTableSelection();
}


void VLPadTabController::initiateSendSMSMessage(const std::string& body, const std::vector<std::string>& recipients) {
    if (!Platform::UI::Window::TopIfMade()) return VLLog("[VLPadTabController] no root view for the text message");
    if (smsViewController_) return;
    // The message controller gets a bare pointer to the relay, so the relay is kept in a member,
    // made once and reused for later messages.
    if (!smsRelay_) smsRelay_ = std::make_shared<VLSMSDelegateRelay>(this, alive_);
    smsViewController_ = std::make_unique<VLSMSViewController>(smsRelay_.get(), body, recipients);
    auto& top = Platform::UI::Window::Top();
    top.AddSubview(smsViewController_->viewShared());
    top.BringSubviewToFront(smsViewController_->view());
}

// Reports the message's outcome to the server by pushing a report page built from the current
// page's URL, the result and the recipients. Without a current page there is nothing to report
// against, and only the message controller is let go.
void VLPadTabController::SMSCompletedWithResult(int result) {
    auto dropHost = [this] {
        if (!smsViewController_) return;
        std::shared_ptr<VLSMSViewController> gone(std::move(smsViewController_));
        // The relay travels with the controller, which still points to it, so it cannot go first
        // even if this object is destroyed before the next turn.
        Platform::RunLoop::Main().PerformAfter(0, [gone, relay = smsRelay_] {});
    };
    auto* top = currentDisplayedGenericTableViewController();
    if (!top || !top->_currentUIDescription()) return dropHost();
    std::vector<std::string> recipients;
    // The recipients are copied out while the message controller is still held; dropHost empties
    // the pointer.
    if (smsViewController_) recipients = smsViewController_->_smsRecipients();
    auto page = textMessageReportPage(top->_currentUIDescription()->_url(), result, recipients, "[VLPadTabController]");
    pushView(page, std::nullopt, 0, true);
    dropHost();
}

// Opens a popover for the picture picker and remembers the URL the picture will be posted to;
// imagePickerFinished picks up from there.
void VLPadTabController::initiateImagePickerWithType(int type, const std::string& url, const VLRectF& rect, const void* view) {
    pendingUrlString_ = url;
    Rect anchor{rect.x, rect.y, rect.w, rect.h};
    // A rect 300 wide becomes 295 when no popover is open and 30 when one is. The stack is tested
    // before an earlier picker popover is closed below, so that one counts as open too.
    anchor.Width -= popoverInfoStack_.empty() ? 5 : 270;
    auto content = std::make_shared<Platform::UI::View>();
    content->SetBackgroundColor(Platform::UI::Color::FromWhite(0.9f, 1));
    if (pickerPopover_) clearPopover(pickerPopover_.get());
    pickerPopover_ = std::make_shared<Platform::UI::PopoverController>(content);
    pickerPopover_->SetDelegate(this);
    pickerPopover_->SetPassthroughViews(popoverPassthroughViews());
    // The cast is unchecked: callers must pass a pointer that was a Platform::UI::View* when it
    // became void. Null anchors the popover to the left bar, and the rect is then read in the
    // bar's coordinates.
    auto* in = static_cast<Platform::UI::View*>(const_cast<void*>(view));
    if (!in) in = leftBarView_.get();
    pickerPopover_->PresentFromRect(anchor, in, Platform::UI::PopoverArrowLeft, true);
    // The stack keeps anchors in big-button coordinates, so the rect is converted from the view it
    // was given in.
    addPopoverToStack(pickerPopover_, normalisedRectForRect(anchor, in));
    rearrangePopoversWithForce(false, true);
    picker_ = std::make_unique<VLImagePickerUnderlay>();
    std::weak_ptr<bool> alive = alive_;
    picker_->initiateImagePickerWithType(type, [this, alive](std::shared_ptr<Platform::DecodedImage> picture) {
        if (auto a = alive.lock(); a && *a) imagePickerFinished(std::move(picture));
    });
}

// A null picture means nothing was chosen: the last popover closes and nothing is posted.
void VLPadTabController::imagePickerFinished(std::shared_ptr<Platform::DecodedImage> picture) {
    if (picture)
        doImagePickerWithImage(picture);
    else
        clearLastPopover();
}

void VLPadTabController::doImagePickerWithImage(const std::shared_ptr<Platform::DecodedImage>& picture) {
    if (!pendingUrlString_) {
        VLLog("[VLPadTabController] need a URL to go to in doImagePickerWithImage");
        return;
    }
    const std::vector<uint8_t> jpeg = postedPictureJpeg(picture);
    if (jpeg.empty()) return;
    auto page = std::make_shared<VLUIDescription>(*pendingUrlString_, 10, 0);
    // The string is built from the byte range, so zero bytes inside the JPEG do not cut it short.
    page->set_postData(std::string(jpeg.begin(), jpeg.end()));
    VLFetchManager::sharedInstance().queueServerDataForPost(page);
    // The picker's popover goes before the push, so the reply page does not land on top of it. The
    // page pushed is the same object that was queued for the post.
    clearLastPopover();
    pushView(page, std::nullopt, 0, true);
}

void VLPadTabController::twitterSessionRequiredPageRefresh() {
    twitterSessionRequiredPageRefreshWithUrl(VLServerConfig::pageBase() + "twitter_settings.cuid");
}

void VLPadTabController::facebookSessionRequiredPageRefresh() {
    // The local pointer keeps the page alive while the push replaces what is displayed. With no
    // page on display nothing is refreshed.
    if (auto page = currentDisplayedUiDescription()) facebookSessionRequiredPageRefreshWithUrl(page->_url());
}

namespace {
void RefreshInPlace(VLPadTabController& pad, const char* why, const std::string& url) {
    VLLog("[VLPadTabController] refreshing %s because of %s input", url.c_str(), why);
    auto page = std::make_shared<VLUIDescription>(url, 10, 0);
    // The cached copy is dropped before the push; otherwise the page could be filled from the
    // state before the session changed.
    VLFetchManager::sharedInstance().clearUrlFromCache(url);
    pad.pushView(page, std::nullopt, 0, true);
}
// Unlike RefreshInPlace, this leaves the cache alone and queues the fetch itself, then pushes the
// same page object the fetch was queued for.
void LoginPage(VLPadTabController& pad, const std::string& url) {
    auto page = std::make_shared<VLUIDescription>(url, 10, 0);
    VLFetchManager::sharedInstance().queueServerDataForFetch(page, 10, 0);
    pad.pushView(page, std::nullopt, 0, true);
}
}  // namespace

void VLPadTabController::twitterSessionRequiredPageRefreshWithUrl(const std::string& url) { RefreshInPlace(*this, "Twitter", url); }
void VLPadTabController::facebookSessionRequiredPageRefreshWithUrl(const std::string& url) { RefreshInPlace(*this, "Facebook", url); }
void VLPadTabController::twitterUserLogin(const std::string& url) { LoginPage(*this, url); }
void VLPadTabController::facebookUserLogin(const std::string& url) { LoginPage(*this, url); }
