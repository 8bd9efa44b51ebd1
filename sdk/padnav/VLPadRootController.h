#pragma once
// The session's view of the pad tab controller: the full edition's root controller on a tablet.
#include <memory>
#include <optional>
#include <string>

#include "sdk/session/VLServices.h"

class VLPadTabController;

class VLPadRootController : public VLRootController {
public:
    // Creates the controller for the tab and URL (built, its view loaded, its first page pending).
    VLPadRootController(const std::string& tab, const std::optional<std::string>& url, bool loginRequired);
    ~VLPadRootController() override;
    VLPadTabController& controller() const { return *controller_; }

    bool isPadTabController() const override { return true; }
    bool isNavControllerBase() const override { return true; }
    void activateWithDefaultTabId(const std::string& tab, const std::optional<std::string>& url, bool loginRequired) override;
    void willRotateToInterfaceOrientation(int orientation, double duration) override;
    void didRotateFromInterfaceOrientation(int orientation) override;
    void displayIncomingPushNotice(const std::string& alert, const std::string& url, const std::string& tab) override;
    void animatePadBarOutOfViewAndTell(std::function<void()> done) override;
    void addViewToWindow(VLWindow* window) override;
    void removeViewFromSuperview() override;

private:
    std::unique_ptr<VLPadTabController> controller_;
};

// The pad root controller as the session's maker for tablets, and the controller's session operations.
void VLInstallPadNav();
