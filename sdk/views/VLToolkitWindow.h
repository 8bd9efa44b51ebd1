#pragma once
// The SDK's window handle over the UI toolkit's top window: the session's window list holds it, and the page
// UI's factories turn it back into the view their controllers lie on.
#include "platform/ui/Window.h"
#include "sdk/session/VLServices.h"

class VLToolkitWindow : public VLWindow {
public:
    // The one handle of the toolkit's top window (made on first use).
    static VLToolkitWindow& top();
    // The view a handle stands for: the toolkit window of a VLToolkitWindow, else nullptr.
    static Platform::UI::View* viewOf(VLWindow* window);
    // Puts the window list into the session's services (where none is set yet).
    static void install();

    Platform::UI::Window& window() const { return Platform::UI::Window::Top(); }

    // The toolkit window has no delegate.
    std::string delegateClassName() const override { return {}; }
    bool hasDelegateAccessors() const override { return false; }
    void clearDelegate() override {}
    void makeKeyAndVisible() override;
};
