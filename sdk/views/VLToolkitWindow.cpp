/*
 * Ties the session's window list to the toolkit's top window through one shared handle, which
 * viewOf turns back into a view.
 */
#include "sdk/views/VLToolkitWindow.h"

VLToolkitWindow& VLToolkitWindow::top() {
    static VLToolkitWindow handle;
    return handle;
}

Platform::UI::View* VLToolkitWindow::viewOf(VLWindow* window) {
    // A null window also casts to null.
    auto* toolkit = dynamic_cast<VLToolkitWindow*>(window);
    return toolkit ? &toolkit->window() : nullptr;
}

void VLToolkitWindow::install() {
    auto& services = VLSessionServices::current();
    if (!services.windows) services.windows = [] { return std::vector<VLWindow*>{&top()}; };
}

void VLToolkitWindow::makeKeyAndVisible() {
    window().SetHidden(false);
    window().MarkDirty();
}
