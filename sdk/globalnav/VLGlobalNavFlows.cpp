// The global navigation besides its pages: the fetch answers it waits for, the push notice, dialogs, the input
// blocker, affiliate redirects, text messages, picture posts and the legacy social-network callbacks.
#include "platform/host/HostClock.h"

#include "sdk/data/VLJson.h"

#include "sdk/core/VLLog.h"
#include "sdk/globalnav/VLGlobalNavController.h"
#include "sdk/globalnav/VLGlobalNavServices.h"
#include "sdk/navigation/VLAddressBookUtils.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/themes/VLTheming.h"
#include "sdk/views/VLViewServices.h"

namespace {

using VLJsonRead::member;
}  // namespace

// ---- fetch answers ----

void VLGlobalNavController::fetchUpdateNotification(const Platform::Notification& n) {
    auto& fetch = VLFetchManager::sharedInstance();
    std::optional<std::string> u = n.String("url");
    // A notification that names no URL is taken to be about the page on screen. With no page
    // either, the URL becomes an empty string and the checks below still run.
    if (!u) {
        VLLog("[VLGlobalNavController] fetch notification without a URL");
        if (currentUIDescription_) u = currentUIDescription_->_url();
    }
    std::string url = u.value_or("");
    // A missing status becomes -1, which can't pass the status == 1 test that guards the page
    // update below. The three awaited answers are matched by URL alone, and there the status is
    // just logged.
    int status = int(n.Integer("status").value_or(-1));
    std::optional<std::string> redirect = n.String("redirecturl");

    if (_startChallengeUrl() && url == *_startChallengeUrl()) {
        VLLog("[VLGlobalNavController] got start challenge status %d with URL %s", status, url.c_str());
        auto data = fetch.serverDataForURL(url);
        // The awaited URL is cleared once its answer has come, so a second notification for the
        // same URL isn't taken for a challenge start again. The earn-currency and SMS branches do
        // the same.
        set_startChallengeUrl(std::nullopt);
        // No main object in the answer counts as confirmation and ends the handling. With one,
        // control falls through, because the same URL may also be the page on screen or carry a
        // redirect.
        if (!VLJsonRead::mainObject(data)) {
            VLLog("[VLGlobalNavController] got no received data so assuming start challenge confirmed");
            VLViewServices::current().notifyStartChallengeConfirmed();
            return;
        }
    }
    if (_earnVCRedirectUrl() && url == *_earnVCRedirectUrl()) {
        VLLog("[VLGlobalNavController] got earn virtual currency status %d with URL %s", status, url.c_str());
        auto data = fetch.serverDataForURL(url);
        set_earnVCRedirectUrl(std::nullopt);
        const VLJson* link = member(VLJsonRead::mainObject(data), "vellumin-affiliate");
        // The redirect starts only for a link that is a string. Either way the answer is used up
        // here and doesn't reach the page update below.
        if (link && link->is_string()) initiateAffiliateRedirect(link->get<std::string>());
        return;
    }
    if (_createSmsUrl() && url == *_createSmsUrl()) {
        VLLog("[VLGlobalNavController] got create multiple sms status %d with URL %s", status, url.c_str());
        auto data = fetch.serverDataForURL(url);
        set_createSmsUrl(std::nullopt);
        const VLJson* sms = member(VLJsonRead::mainObject(data), "createsms");
        const VLJson* recipients = member(sms, "recipients");
        // An answer without recipients opens no composer and goes on to the page checks.
        // Recipients that are present but not an array still open it, with an empty list. In an
        // array, entries that aren't strings are skipped: "a", 7, "b" gives "a" and "b".
        if (recipients) {
            std::vector<std::string> to;
            if (recipients->is_array())
                for (const auto& r : *recipients)
                    if (r.is_string()) to.push_back(r.get<std::string>());
            const VLJson* text = member(sms, "sms-text");
            initiateSendSMSMessage(text && text->is_string() ? text->get<std::string>() : std::string(), to);
            return;
        }
    }
    if (currentUIDescription_ && url == currentUIDescription_->_url() && status == 1) {
        if (auto page = std::dynamic_pointer_cast<VLUIDescription>(fetch.serverDataForURL(url))) {
            // The freshly fetched description replaces the one held, so later URL comparisons and
            // bar drawing work from the new page. This step redraws the bars and pushes nothing.
            currentUIDescription_ = page;
            VLJson element = page->flatUIElement().value_or(VLJson::object());
            std::vector<VLSkinnedView*> bars{portraitNavBarView_.get(), landscapeNavBarView_.get()};
            // The status bars join the list only under a status-bar theme. Bars that were never
            // created are null and are passed over in the loop.
            if (statusBarTheme_) bars.insert(bars.end(), {portraitStatusBarView_.get(), landscapeStatusBarView_.get()});
            for (auto* bar : bars)
                if (bar) {
                    bar->updateWithUIElement(element, nullptr, true);
                    bar->SetNeedsDisplay();
                }
        }
    }
    if (redirect) {
        auto page = std::dynamic_pointer_cast<VLUIDescription>(fetch.serverDataForURL(url));
        // The history entry is changed only when the fetched page itself asks for it through its
        // cache control; a redirect in the notification isn't enough.
        if (page && page->isCacheControlViewStackUseRedirect()) updateurlHistoryForUrl(url, *redirect);
    }
}

// ---- push notice and dialogs ----

void VLGlobalNavController::displayIncomingPushNotice(const std::string& text, const std::string& url, const std::string& tab) {
    if (text.empty() || url.empty() || tab.empty()) {
        VLLog("[VLGlobalNavController] need to have all params on displayIncomingPushNotice %s %s %s", text.c_str(), url.c_str(),
              tab.c_str());
        return;
    }
    // The target is kept in fields because the dialog reports nothing but a button id.
    // modalViewController reads them when the user answers.
    pendingTabId_ = tab;
    pendingUrlString_ = url;
    auto description = VLTheming::sharedInstance().uiDescriptionForTwoButtonDialog("Incoming Notification", text, "OK", "Cancel");
    // A new notice replaces one still waiting for an answer. The old dialog's view leaves the
    // screen before the assignment below destroys its controller.
    if (modalViewController_) modalViewController_->removeViewFromSuperview();
    modalViewController_ = VLPageUI::VLModalViewController::create(description, view().get(), false, false, false);
    if (modalViewController_) modalViewController_->setDelegate(this);
}

void VLGlobalNavController::modalViewController(VLPageUI::VLModalViewController* dialog, const std::string& buttonId) {
    // Only "button1" opens the pending page. Another button just drops the pending tab and URL, so
    // a declined notice can't be opened by a later dialog.
    if (buttonId == "button1" && pendingUrlString_) pushView(pageForUrl(*pendingUrlString_), pendingTabId_, 2);
    pendingTabId_.reset();
    pendingUrlString_.reset();
    if (dialog) dialog->removeViewFromSuperview();
    if (modalViewController_.get() == dialog) {
        // The dialog is calling from inside its own method, so destroying it here would pull the
        // object from under its caller. Ownership moves into the posted closure, which releases it
        // on a later turn of the run loop. It becomes a shared_ptr because a closure kept in a
        // std::function must be copyable.
        std::shared_ptr<VLPageUI::VLModalViewController> gone(std::move(modalViewController_));
        Platform::RunLoop::Main().PerformAfter(0, [gone] {});
    }
}

void VLGlobalNavController::displayDialogWithUiDescription(std::shared_ptr<VLUIDescription> dialog, VLPageUI::VLModalViewDelegate* delegate) {
    if (!dialog) return VLLog("[VLGlobalNavController] no uiDescription in displayDialogWithUiDescription");
    if (!primaryViewController_) return VLLog("[VLGlobalNavController] unable to display dialog in displayDialogWithUiDescription");
    // The page on screen owns this dialog and answers go to the caller's delegate, so
    // modalViewController_ and the pending push target aren't touched.
    primaryViewController_->displayDialogWithUiDescription(std::move(dialog), delegate);
}

// ---- input blocker and redirects ----

void VLGlobalNavController::blockUserInput(bool block) {
    if (!block) {
        blockUiViewController_.reset();
        return;
    }
    // Blocks aren't counted. A second call with true replaces the first blocker, and a single call
    // with false then ends the blocking.
    blockUiViewController_ = std::make_unique<VLBlockUIViewController>();
    if (auto* window = VLGlobalNavServices::current().topWindow()) window->AddSubview(blockUiViewController_->viewShared());
}

void VLGlobalNavController::initiateAffiliateRedirect(const std::string& url) {
    Platform::UI::View* window = VLGlobalNavServices::current().topWindow();
    if (!window) return VLLog("[VLGlobalNavController] No root view controller for affiliate link redirect");
    // One redirect runs at a time; a request made meanwhile is dropped, not queued.
    if (redirectViewController_) return;
    std::weak_ptr<bool> alive = alive_;
    redirectViewController_ = std::make_unique<VLRedirectViewController>(nullptr, url);
    redirectViewController_->setRedirectDidComplete([this, alive] {
        // The alive flag is tested before this is used, since the callback may come after the
        // controller has gone. Completion is put off with later() because
        // affiliateRedirectComplete destroys the very object that is making this call.
        if (auto a = alive.lock(); a && *a) later([this] { affiliateRedirectComplete(); });
    });
    window->AddSubview(redirectViewController_->viewShared());
    window->BringSubviewToFront(redirectViewController_->view());
}

void VLGlobalNavController::affiliateRedirectComplete() {
    if (!redirectViewController_) return;
    redirectViewController_.reset();
    clearTopTableSelection();
}

// ---- text messages ----

void VLGlobalNavController::initiateSendSMSMessage(const std::string& body, const std::vector<std::string>& recipients) {
    // While a composer is open, a further request is ignored and its text and recipients are lost.
    if (smsViewController_) return;
    smsViewController_ = std::make_unique<VLSMSViewController>(this, body, recipients);
}

void VLGlobalNavController::SMSCompletedWithResult(int result) {
    // The composer reports from inside its own call: it is let go on the next turn.
    std::shared_ptr<VLSMSViewController> composer(std::move(smsViewController_));
    // Posted before the early return below, so the composer outlives this call on both paths. The
    // local pointer also keeps it valid for reading the recipients.
    Platform::RunLoop::Main().PerformAfter(0, [composer] {});
    if (!primaryViewController_ || !primaryViewController_->_currentUIDescription()) return;
    std::vector<std::string> recipients;
    if (composer) recipients = composer->_smsRecipients();
    // The report page is built from the URL of the page on screen, which is why a primary page
    // with a description is required above. It is pushed with noStackPush set.
    auto page = textMessageReportPage(primaryViewController_->_currentUIDescription()->_url(), result, recipients,
                                      "[VLGlobalNavController]");
    pushView(page, std::nullopt, 0, true);
}

// ---- pictures ----

void VLGlobalNavController::initiateImagePickerWithType(int type, const std::string& url, const VLRectF&, const void*) {
    // The URL and type wait in fields because the picker opens on a later turn:
    // doInitiateImagePicker reads the type, and doImagePickerWithImage reads the URL once a
    // picture is chosen.
    pendingUrlString_ = url;
    pendingImagePickerType_ = type;
    imagePickerUnderlay_ = std::make_unique<VLImagePickerUnderlay>();
    if (auto* window = VLGlobalNavServices::current().topWindow()) {
        imagePickerUnderlay_->view()->SetFrame({0, 0, 320, 480});
        window->AddSubview(imagePickerUnderlay_->viewShared());
    }
    later([this] { doInitiateImagePicker(); });
}

void VLGlobalNavController::doInitiateImagePicker() {
    // The underlay may have been cleared between the scheduling and this turn, in which case no
    // picker opens.
    if (!imagePickerUnderlay_) return;
    std::weak_ptr<bool> alive = alive_;
    imagePickerUnderlay_->initiateImagePickerWithType(pendingImagePickerType_, [this, alive](std::shared_ptr<Platform::DecodedImage> picture) {
        if (auto a = alive.lock(); a && *a) imagePickerFinished(std::move(picture));
    });
}

void VLGlobalNavController::imagePickerFinished(std::shared_ptr<Platform::DecodedImage> picture) {
    // A null picture means the user cancelled: nothing is posted, but the closing steps are the
    // same.
    if (picture) doImagePickerWithImage(picture);
    if (imagePickerUnderlay_) imagePickerUnderlay_->dismissModalViewControllerAnimated(true);
    // The dismissal is animated, so the underlay is kept for two more seconds and then destroyed
    // by clearUnderlayTimerMethod.
    later([this] { clearUnderlayTimerMethod(); }, 2 * Platform::HostClock::TicksPerSecond);
}

void VLGlobalNavController::clearUnderlayTimerMethod() {
    imagePickerUnderlay_.reset();
    clearTopTableSelection();
    int orientation = VLViewServices::current().currentDeviceOrientation();
    // Only orientations 3 and 4 are passed on to the status bar; for other values its orientation
    // is left alone.
    if (orientation == 3 || orientation == 4) VLGlobalNavServices::current().setStatusBarOrientation(orientation);
    if (!VLViewServices::current().isOnPreiOS5()) VLGlobalNavServices::current().setStatusBarHidden(true);
}

void VLGlobalNavController::doImagePickerWithImage(const std::shared_ptr<Platform::DecodedImage>& picture) {
    if (!pendingUrlString_) return VLLog("[VLGlobalNavController] doImagePickerWithImage needs a URL to go to");
    const std::vector<uint8_t> jpeg = postedPictureJpeg(picture);
    if (jpeg.empty()) return VLLog("[VLGlobalNavController] didn't manage to generate a JPEG representation to POST");
    // A new description is made rather than a cached page looked up, because this one carries the
    // picture as its post data. The same object is first queued for posting and then pushed.
    auto page = std::make_shared<VLUIDescription>(*pendingUrlString_, 10, 0);
    // Building the string from a range keeps the zero bytes a JPEG contains; a C string would end
    // at the first one.
    page->set_postData(std::string(jpeg.begin(), jpeg.end()));
    VLFetchManager::sharedInstance().queueServerDataForPost(page);
    pushView(page, std::nullopt, 0, true);
}

// ---- legacy social-network callbacks ----

namespace {
void refreshForSocialInput(VLGlobalNavController& nav, const std::string& url, const char* network) {
    if (!nav._primaryViewController()) return;
    VLLog("[VLGlobalNavController] refreshing page due to %s input URL %s", network, url.c_str());
    auto page = std::make_shared<VLUIDescription>(url, 10, 0);
    // The cached copy is dropped before the push, so the refresh can't be answered with the page
    // as it was before the social input.
    VLFetchManager::sharedInstance().clearUrlFromCache(url);
    nav.pushView(page, std::nullopt, 0, true);
}

void socialLogin(VLGlobalNavController& nav, const std::string& url) {
    auto page = std::make_shared<VLUIDescription>(url, 10, 0);
    // Unlike the refresh above, a login needs no primary page and leaves the cache alone. It
    // queues the fetch itself before pushing the same description.
    VLFetchManager::sharedInstance().queueServerDataForFetch(page, 10, 0);
    nav.pushView(page, std::nullopt, 0, true);
}

std::string shownUrl(VLGlobalNavController& nav) {
    auto page = nav.currentDisplayedUiDescription();
    // With no page displayed the URL is an empty string, which the refresh callbacks below pass on
    // as it is.
    return page ? page->_url() : std::string();
}
}  // namespace

void VLGlobalNavController::twitterSessionRequiredPageRefresh() { twitterSessionRequiredPageRefreshWithUrl(shownUrl(*this)); }
void VLGlobalNavController::twitterSessionRequiredPageRefreshWithUrl(const std::string& url) { refreshForSocialInput(*this, url, "Twitter"); }
void VLGlobalNavController::twitterUserLogin(const std::string& url) { socialLogin(*this, url); }
void VLGlobalNavController::facebookSessionRequiredPageRefresh() { facebookSessionRequiredPageRefreshWithUrl(shownUrl(*this)); }
void VLGlobalNavController::facebookSessionRequiredPageRefreshWithUrl(const std::string& url) { refreshForSocialInput(*this, url, "Facebook"); }
void VLGlobalNavController::facebookUserLogin(const std::string& url) { socialLogin(*this, url); }
