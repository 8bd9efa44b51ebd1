/*
 * Gives the session a maker for pull tabs and wraps the page container in the controller interface
 * that the session holds. The installer fills the services entry; the maker checks for a window,
 * and the adapter then builds the container with the session's hooks. Calls that move the tab go
 * through the container to its state machine, while sign-in changes and the leaderboard id stop at
 * the container. The adapter owns the container, so the two end together.
 */
#include "sdk/pulltab/VLPullTabFactory.h"

#include "sdk/data/VLJson.h"

#include "sdk/core/VLLog.h"
#include "sdk/data/VLValueJson.h"
#include "sdk/pulltab/VLPullTabContainer.h"
#include "sdk/session/VLPrivateSession.h"
#include "sdk/views/VLToolkitWindow.h"

namespace {

class VLPullTabSessionController : public VLPullTabController {
public:
    explicit VLPullTabSessionController(const VLPullTabParameters& p) {
        VLPullTabDelegate* delegate = p.delegate;
        VLPrivateSession* session = VLPrivateSession::sharedInstance();
        VLPullTabContainer::Hooks hooks;
        hooks.session = session;
        hooks.retina4 = session && session->isRunningOnRetina4Device();
        // The hooks look the session up at the time of the call instead of capturing the pointer
        // above, so they do nothing when there is no session by then.
        hooks.disableAvoidBackgroundActivity = [] {
            if (VLPrivateSession* s = VLPrivateSession::sharedInstance()) s->disableAvoidBackgroundActivity();
        };
        hooks.updateVelluminLastViewedTimestamp = [] {
            if (VLPrivateSession* s = VLPrivateSession::sharedInstance()) s->updateVelluminLastViewedTimestamp();
        };
        // The container takes the landscape skin before the portrait one, both as strings, so
        // swapping them would still compile. The delegate is captured as a plain pointer and must
        // live until the deactivation call.
        container_ = std::make_unique<VLPullTabContainer>(
            [delegate] {
                if (delegate) delegate->onPullTabViewControllerDeactivated();
            },
            p.landscapeView, p.portraitView, VLToolkitWindow::viewOf(p.parentView), p.edge, p.state,
            VLValueJson::toJson(VLValue(p.frameData)), VLValueJson::toJson(VLValue(p.configData)), std::move(hooks));
    }
    void setTwoStageMode(bool on) override { container_->tab().setTwoStageMode(on); }
    void setLeaderboardId(const std::string& id) override { container_->setLeaderboardId(id); }
    void deactivateWithAnimation(bool animated) override { container_->tab().deactivateWithAnimation(animated); }
    void resetVelluminPullTabState() override { container_->tab().resetVelluminPullTabState(); }
    void userSignedInChange() override { container_->userSignedInChange(); }
    VLPullTabContainer* container() const { return container_.get(); }

private:
    std::unique_ptr<VLPullTabContainer> container_;
};

}  // namespace

void VLInstallPullTab() {
    auto& services = VLSessionServices::current();
    // The first installed maker stays; a later call changes nothing.
    if (services.makePullTab) return;
    services.makePullTab = [](const VLPullTabParameters& p) -> std::unique_ptr<VLPullTabController> {
        // Tested before the adapter is built, because the container lays its views on this window
        // while it is being constructed.
        if (!VLToolkitWindow::viewOf(p.parentView)) {
            VLLog("[VLPullTabViewController] no window to lay the pull tab on");
            return nullptr;
        }
        return std::make_unique<VLPullTabSessionController>(p);
    };
}

VLPullTabContainer* VLPullTabContainerOf(VLPullTabController* controller) {
    auto* made = dynamic_cast<VLPullTabSessionController*>(controller);
    return made ? made->container() : nullptr;
}
