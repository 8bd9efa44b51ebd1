// The pull tab's services that leave the page: dialogs over the page, the input blocker, picking and posting a
// picture, the text-message composer and its result post, and affiliate redirects.
#include "platform/host/Application.h"

#include "sdk/data/VLJson.h"

#include "platform/host/HostClock.h"
#include "platform/ui/Window.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLValueJson.h"
#include "sdk/navigation/VLAddressBookUtils.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/protocol/VLUIDescription.h"
#include "platform/userdata/ImagePicker.h"
#include "sdk/pulltab/VLPullTabContainer.h"

using Json = VLJson;
using Platform::UI::View;

namespace {

constexpr const char* FlowsClassTag = "[VLPullTabViewController]";

}  // namespace

// Blocking again swaps in a new blocker, since blocker_ holds one at a time. With no window the
// blocker is still made, but its view is added nowhere.
void VLPullTabContainer::blockUserInput(bool block) {
    if (!block) {
        blocker_.reset();
        return;
    }
    View* window = topWindow();
    blocker_ = std::make_unique<VLBlockUIViewController>();
    if (window) window->AddSubview(blocker_->viewShared());
}

// Hands the dialog on to the primary page's controller. Without a description or a primary page
// the request is logged and dropped, and the delegate hears nothing from here.
void VLPullTabContainer::displayDialogWithUiDescription(std::shared_ptr<VLUIDescription> dialog, VLPageUI::VLModalViewDelegate* delegate) {
    if (!dialog) {
        VLLog("%s no uiDescription in displayDialogWithUiDescription", FlowsClassTag);
        return;
    }
    if (!primary_) {
        VLLog("%s unable to display dialog in displayDialogWithUiDescription", FlowsClassTag);
        return;
    }
    primary_->controller().displayDialogWithUiDescription(std::move(dialog), delegate);
}

// ---- pictures ----

void VLPullTabContainer::initiateImagePickerWithType(int type, const std::string& url, const VLRectF& rect, const void* view) {
    // Kept in members because both are read after this call returns: the URL when a picture
    // arrives, the type on the later turn that starts the underlay's picker.
    pendingUrlString_ = url;
    pendingImagePickerType_ = type;
    // The picker may answer after the container is gone, so its callbacks test this token before
    // they touch any member.
    std::weak_ptr<bool> alive = alive_;
    if (isRunningOniPad()) {
        // The picker in a popover beside the anchor, narrowed by 270 points, its arrow pointing left.
        closeImagePicker();
        auto content = std::make_shared<View>(Platform::UI::Rect{0, 0, 320, 480});
        content->SetBackgroundColor(Platform::UI::Color::FromWhite(0.9f, 1));
        imagePickerPopover_ = std::make_shared<Platform::UI::PopoverController>(content);
        imagePickerPopover_->SetDelegate(this);
        // The anchor comes untyped and must really be a View. A null one falls back to the top
        // window.
        auto* in = static_cast<View*>(const_cast<void*>(view));
        if (!in) in = topWindow();
        // An anchor 320 points wide, for instance, is passed on as 50.
        imagePickerPopover_->PresentFromRect({rect.x, rect.y, rect.w - 270, rect.h}, in, Platform::UI::PopoverArrowLeft, true);
        Platform::ImagePicker::Present(type, [this, alive](std::shared_ptr<Platform::DecodedImage> picture) {
            auto a = alive.lock();
            if (!a || !*a) return;
            // A picture goes to doImagePickerWithImage, which closes the popover itself once the
            // post is queued. A null picture just closes the popover.
            if (picture)
                doImagePickerWithImage(picture);
            else
                closeImagePicker();
        });
        return;
    }
    // Dropped before the new one is built; a plain assignment would construct the second underlay
    // while the first still existed.
    underlay_.reset();
    underlay_ = std::make_unique<VLImagePickerUnderlay>();
    if (View* window = topWindow()) {
        underlay_->viewShared()->SetFrame(window->Bounds());
        window->AddSubview(underlay_->viewShared());
    }
    // Started on a later turn of the run loop.
    later([this] {
        // The underlay may have been released between the request and this turn.
        if (!underlay_) return;
        std::weak_ptr<bool> alive = alive_;
        underlay_->initiateImagePickerWithType(pendingImagePickerType_, [this, alive](std::shared_ptr<Platform::DecodedImage> picture) {
            auto a = alive.lock();
            if (!a || !*a) return;
            if (picture) doImagePickerWithImage(picture);
            if (underlay_) underlay_->dismissModalViewControllerAnimated(true);
            std::weak_ptr<bool> alive = alive_;
            // The dismissal is animated, so the underlay is kept for another two seconds before it
            // is cleared away.
            Platform::RunLoop::Main().PerformAfter(2 * Platform::HostClock::TicksPerSecond, [this, alive] {
                auto a = alive.lock();
                if (a && *a) clearUnderlayTimerMethod();
            });
        });
    });
}

void VLPullTabContainer::clearUnderlayTimerMethod() {
    VLPullTabReleaseLater(underlay_);
    clearTopTableSelection();
    const int orientation = currentDeviceOrientation();
    // A portrait orientation leaves the status bar as it is.
    if (VLPullTabGeometry::isLandscape(orientation)) Platform::Application::Shared().StatusBarOrientation = orientation;
}

void VLPullTabContainer::closeImagePicker() {
    if (!imagePickerPopover_) return;
    // Moved to a local first, so the member is already null if dismissing leads back here. The
    // delegate is cleared so that this dismissal isn't reported to the container.
    auto popover = std::move(imagePickerPopover_);
    popover->SetDelegate(nullptr);
    popover->Dismiss(true);
}

void VLPullTabContainer::PopoverControllerDidDismissPopover(Platform::UI::PopoverController& popover) {
    // Compared by identity, so a notice about an earlier popover can't drop a newer one.
    if (imagePickerPopover_.get() == &popover) imagePickerPopover_.reset();
}

void VLPullTabContainer::doImagePickerWithImage(const std::shared_ptr<Platform::DecodedImage>& picture) {
    if (!pendingUrlString_) {
        VLLog("%s doImagePickerWithImage needs a URL to go to", FlowsClassTag);
        return;
    }
    std::vector<uint8_t> jpeg = postedPictureJpeg(picture);
    if (jpeg.empty()) {
        VLLog("%s didn't manage to generate a JPEG representation to POST", FlowsClassTag);
        return;
    }
    auto post = std::make_shared<VLUIDescription>(*pendingUrlString_, 10, 0);
    // The string serves as a byte buffer. Building it from a range keeps zero bytes, which a C
    // string would end at.
    post->set_postData(std::string(jpeg.begin(), jpeg.end()));
    // The same description object is queued for the fetch and then pushed as the page, so its post
    // data has to be set before both.
    VLFetchManager::sharedInstance().queueServerDataForPost(post);
    if (isRunningOniPad()) closeImagePicker();
    pushView(post, std::nullopt, 0, true);
}

// ---- affiliate links ----

void VLPullTabContainer::initiateAffiliateRedirect(const std::string& url) {
    View* window = topWindow();
    if (!window) {
        VLLog("%s No root view controller for affiliate link redirect", FlowsClassTag);
        return;
    }
    // One redirect runs at a time: while redirect_ is set, a further URL is dropped.
    if (redirect_) return;
    // The callback holds a bare this. That relies on the container owning redirect_ and on
    // affiliateRedirectComplete clearing the callback before it lets go of the object.
    redirect_ = std::make_unique<VLRedirectViewController>([this] { affiliateRedirectComplete(); }, url);
    window->AddSubview(redirect_->viewShared());
    window->BringSubviewToFront(redirect_->view());
}

void VLPullTabContainer::affiliateRedirectComplete() {
    if (!redirect_) return;
    // This runs from the redirect's own callback, so the object goes to VLPullTabReleaseLater
    // instead of being reset here, and with its callback cleared it can't report twice.
    redirect_->setRedirectDidComplete(nullptr);
    VLPullTabReleaseLater(redirect_);
    clearTopTableSelection();
}

// ---- text messages ----

void VLPullTabContainer::initiateSendSMSMessage(const std::string& body, const std::vector<std::string>& recipients) {
    View* window = topWindow();
    if (!window) {
        VLLog("%s no window for the text message host", FlowsClassTag);
        return;
    }
    if (sms_) return;
    // The composer gets the relay as a raw pointer, so the relay must live at least as long. Both
    // are therefore released together in SMSCompletedWithResult.
    if (!smsRelay_) smsRelay_ = std::make_shared<VLSMSDelegateRelay>(this, alive_);
    sms_ = std::make_unique<VLSMSViewController>(smsRelay_.get(), body, recipients);
    View* host = sms_->_testViewController()->view();
    window->AddSubview(host->SharedFromThis());
    window->BringSubviewToFront(host);
}

void VLPullTabContainer::SMSCompletedWithResult(int result) {
    // The report needs the current page's URL and the composer's recipients, so it is built before
    // the composer is released. Without a current page no report is pushed, but the release still
    // happens.
    if (primary_ && sms_ && primary_->controller()._currentUIDescription())
        pushView(textMessageReportPage(primary_->controller()._currentUIDescription()->_url(), result, sms_->_smsRecipients(), FlowsClassTag),
                 std::nullopt, 0, true);
    VLPullTabReleaseLater(sms_, smsRelay_);
}
