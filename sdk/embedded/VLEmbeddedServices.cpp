/*
 * Joins the session's window and delegate types to the toolkit's embedded controller. The factory
 * turns the window into a host view, checks the frame and builds the adapter, which then passes
 * the controller's events on to the session.
 */
#include "sdk/embedded/VLEmbeddedServices.h"

#include <cmath>

#include "sdk/core/VLLog.h"
#include "sdk/views/VLToolkitWindow.h"

VLEmbeddedUI::VLEmbeddedUI(VLEmbeddedDelegate* delegate, Platform::UI::Rect frame, const std::shared_ptr<Platform::UI::View>& host,
                           const std::string& launchUrl)
    : delegate_(delegate) {
    VLEmbeddedViewControllerDelegate* self = this;
    controller_ = std::make_unique<VLEmbeddedViewController>(self, frame, host, launchUrl);
}

VLEmbeddedUI::~VLEmbeddedUI() {
    // Cleared before the controller goes, so nothing reported during its teardown reaches the
    // session.
    delegate_ = nullptr;
    controller_.reset();
}

void VLEmbeddedUI::onEmbeddedViewControllerDeactivated() {
    // The member is emptied before the call and not touched after it, because the session may
    // destroy this adapter from inside the callback.
    auto* delegate = delegate_;
    delegate_ = nullptr;
    if (delegate) delegate->onEmbeddedViewControllerDeactivated();
}

void VLEmbeddedUI::onEmbeddedViewControllerFailedToLoadPage() {
    if (delegate_) delegate_->onEmbeddedViewControllerFailedToLoadPage();
}

std::unique_ptr<VLEmbeddedController> VLEmbeddedUI::make(VLEmbeddedDelegate* delegate, const VLRect& frame, VLWindow* window,
                                                         const std::string& launchUrl) {
    Platform::UI::View* host = VLToolkitWindow::viewOf(window);
    if (!host) {
        VLLog("[VLEmbeddedViewController] the embedded UI needs the toolkit's window: not shown");
        return nullptr;
    }
    // The bound is tested on the doubles, before they are narrowed to float: 999999 passes,
    // 1000000 does not.
    auto usable = [](double v) { return std::isfinite(v) && std::fabs(v) < 1e6; };
    if (!usable(frame.x) || !usable(frame.y) || !usable(frame.width) || !usable(frame.height) || frame.width < 0 || frame.height < 0) {
        VLLog("[VLEmbeddedViewController] the embedded UI's frame is not a finite rectangle: not shown");
        return nullptr;
    }
    Platform::UI::Rect rect{float(frame.x), float(frame.y), float(frame.width), float(frame.height)};
    return std::make_unique<VLEmbeddedUI>(delegate, rect, host->SharedFromThis(), launchUrl);
}

void VLInstallEmbeddedServices() {
    auto& services = VLSessionServices::current();
    // A factory that is already set stays.
    if (!services.makeEmbedded) services.makeEmbedded = &VLEmbeddedUI::make;
}
