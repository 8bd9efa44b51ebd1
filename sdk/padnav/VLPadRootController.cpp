/*
 * Fits VLPadTabController to the root controller interface the session works with, and gives that
 * controller its way back to the session. The wrapper owns the controller, loads its view while
 * being constructed, and then passes calls straight through. VLInstallPadNav registers the maker
 * that builds the wrapper, so it has to run before a pad root controller is asked for.
 */
#include "sdk/padnav/VLPadRootController.h"

#include "sdk/globalnav/VLRootControllerFactory.h"
#include "sdk/padnav/VLPadTabController.h"
#include "sdk/session/VLPrivateSession.h"
#include "sdk/views/VLToolkitWindow.h"

// One set of operations is shared by all pad tab controllers and built on first use. The first two
// lambdas look the session up when they run, so they hold no pointer that could go stale and do
// nothing without a session.
VLPadTabController::Session& VLPadTabController::session() {
    static Session s{
        [] {
            if (auto* s = VLPrivateSession::sharedInstance()) s->deactivateVelluminUI();
        },
        [](bool on) {
            if (auto* s = VLPrivateSession::sharedInstance()) s->tellClientiPadPopoversActivated(on);
        },
        [] { VLViewServices::current().notifyStartChallengeConfirmed(); },
    };
    return s;
}

VLPadRootController::VLPadRootController(const std::string& tab, const std::optional<std::string>& url, bool loginRequired)
    : controller_(std::make_unique<VLPadTabController>(tab.empty() ? std::nullopt : std::optional(tab), url, loginRequired)) {
    // The order matters: viewDidLoad schedules the first page only if loadView has already left
    // one pending.
    controller_->loadView();
    controller_->viewDidLoad();
}

VLPadRootController::~VLPadRootController() = default;

void VLPadRootController::activateWithDefaultTabId(const std::string& tab, const std::optional<std::string>& url, bool loginRequired) {
    controller_->activateWithDefaultTabId(tab, url, loginRequired);
}
void VLPadRootController::willRotateToInterfaceOrientation(int orientation, double duration) {
    controller_->willRotateToInterfaceOrientation(orientation, duration);
}
void VLPadRootController::didRotateFromInterfaceOrientation(int orientation) { controller_->didRotateFromInterfaceOrientation(orientation); }
void VLPadRootController::displayIncomingPushNotice(const std::string& alert, const std::string& url, const std::string& tab) {
    controller_->displayIncomingPushNotice(alert, url, tab);
}
void VLPadRootController::animatePadBarOutOfViewAndTell(std::function<void()> done) {
    controller_->animatePadBarOutOfViewAndTell(std::move(done));
}

void VLPadRootController::addViewToWindow(VLWindow* window) {
    auto* view = controller_->view();
    auto* into = VLToolkitWindow::viewOf(window);
    // The superview test makes a repeated call harmless.
    if (view && into && view->Superview() != into) into->AddSubview(view->SharedFromThis());
}

void VLPadRootController::removeViewFromSuperview() {
    if (auto* view = controller_->view()) view->RemoveFromSuperview();
}

void VLInstallPadNav() {
    auto& maker = VLPadRootControllerMaker();
    // A maker that is already set is kept, so a second call changes nothing.
    if (maker) return;
    maker = [](const std::string& tab, const std::optional<std::string>& url, bool loginRequired) -> std::unique_ptr<VLRootController> {
        return std::make_unique<VLPadRootController>(tab, url, loginRequired);
    };
}
