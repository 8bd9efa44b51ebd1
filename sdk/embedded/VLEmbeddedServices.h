#pragma once
// The session's embedded UI over the UI toolkit: the factory lays an embedded controller on the toolkit view of
// the window the session names, inside the rectangle it gives. The adapter stands between the controller and the
// session: once the session has heard that the UI went, it hears nothing more from it.
#include <memory>
#include <string>

#include "sdk/embedded/VLEmbeddedViewController.h"
#include "sdk/session/VLServices.h"

class VLEmbeddedUI : public VLEmbeddedController, private VLEmbeddedViewControllerDelegate {
public:
    VLEmbeddedUI(VLEmbeddedDelegate* delegate, Platform::UI::Rect frame, const std::shared_ptr<Platform::UI::View>& host,
                 const std::string& launchUrl);
    ~VLEmbeddedUI() override;
    void doDeactivation() override { controller_->doDeactivation(); }
    VLEmbeddedViewController& controller() const { return *controller_; }

    // The session's factory: nullptr (logged) for a window that is not the toolkit's or a frame that is not a
    // finite rectangle of sizes of at least 0.
    static std::unique_ptr<VLEmbeddedController> make(VLEmbeddedDelegate* delegate, const VLRect& frame, VLWindow* window,
                                                      const std::string& launchUrl);

private:
    void onEmbeddedViewControllerDeactivated() override;
    void onEmbeddedViewControllerFailedToLoadPage() override;

    VLEmbeddedDelegate* delegate_;  // the session; not owned
    std::unique_ptr<VLEmbeddedViewController> controller_;
};

// Puts the embedded UI's factory into the session's services (where none is set yet).
void VLInstallEmbeddedServices();
