/*
 * Supplies the function through which the session gets its root controller. On a phone it makes a
 * VLGlobalNavRootController, which owns a VLGlobalNavController and passes activation, rotation,
 * push notices and view placement on to it. On a pad it calls whatever VLPadRootControllerMaker()
 * holds at that moment. The factory must be installed before the session asks for a controller;
 * the pad maker can be filled later, up to the first pad request.
 */
#include "sdk/globalnav/VLRootControllerFactory.h"

#include "sdk/core/VLLog.h"
#include "sdk/globalnav/VLGlobalNavController.h"
#include "sdk/views/VLToolkitWindow.h"

namespace {

// The session's side of the phone's global navigation.
class VLGlobalNavRootController : public VLRootController {
public:
    VLGlobalNavRootController(const std::string& tab, const std::optional<std::string>& url, bool loginRequired)
        : controller_(std::make_unique<VLGlobalNavController>(tab, url, loginRequired)) {}
    bool isPadTabController() const override { return false; }
    bool isNavControllerBase() const override { return true; }
    void activateWithDefaultTabId(const std::string& tab, const std::optional<std::string>& url, bool loginRequired) override {
        controller_->activateWithDefaultTabId(tab, url, loginRequired);
    }
    void willRotateToInterfaceOrientation(int orientation, double duration) override {
        controller_->willRotateToInterfaceOrientation(orientation, duration);
    }
    void didRotateFromInterfaceOrientation(int orientation) override { controller_->didRotateFromInterfaceOrientation(orientation); }
    void displayIncomingPushNotice(const std::string& alert, const std::string& url, const std::string& tab) override {
        controller_->displayIncomingPushNotice(alert, url, tab);
    }
    // There is no pad bar on a phone.
    void animatePadBarOutOfViewAndTell(std::function<void()> done) override {
        // Called before returning, so a caller that waits for the bar to leave can go on. An empty
        // function is skipped, since calling it would throw.
        if (done) done();
    }
    void addViewToWindow(VLWindow* window) override {
        Platform::UI::View* view = VLToolkitWindow::viewOf(window);
        if (!view) return VLLog("[VLGlobalNavController] the window is not the UI toolkit's: nothing shown");
        view->AddSubview(controller_->view());
    }
    void removeViewFromSuperview() override {
        // Checked first so that view() is not called just to remove a view that was not loaded.
        if (controller_->isViewLoaded()) controller_->view()->RemoveFromSuperview();
    }

    // The root controller keeps ownership; the pointer is valid only as long as it lives.
    VLGlobalNavController* controller() const { return controller_.get(); }

private:
    std::unique_ptr<VLGlobalNavController> controller_;
};

}  // namespace

std::function<std::unique_ptr<VLRootController>(const std::string&, const std::optional<std::string>&, bool)>& VLPadRootControllerMaker() {
    // Returned by reference, so assigning to the result installs the maker. As a local static it
    // exists by the first call, whatever the order of start-up.
    static std::function<std::unique_ptr<VLRootController>(const std::string&, const std::optional<std::string>&, bool)> maker;
    return maker;
}

VLGlobalNavController* VLGlobalNavControllerOf(VLRootController* root) {
    // The cast gives null for a null root as well as for another kind of controller.
    auto* phone = dynamic_cast<VLGlobalNavRootController*>(root);
    return phone ? phone->controller() : nullptr;
}

void VLInstallRootControllerFactory() {
    auto& services = VLSessionServices::current();
    // A maker that is already set stays, so repeated calls change nothing.
    if (services.makeRootController) return;
    services.makeRootController = [](bool pad, const std::string& tab, const std::optional<std::string>& url,
                                     bool loginRequired) -> std::unique_ptr<VLRootController> {
        if (!pad) return std::make_unique<VLGlobalNavRootController>(tab, url, loginRequired);
        // Looked up on each request and not when the factory is installed, so a maker set in
        // between is found.
        auto& maker = VLPadRootControllerMaker();
        if (!maker) {
            VLLog("[VLPrivateSession] no tablet controller: main UI not shown");
            return nullptr;
        }
        return maker(tab, url, loginRequired);
    };
}
