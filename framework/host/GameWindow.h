/*
 * Holds the client area and orientation as plain values and notifies listeners when they are set.
 * It has no link to a system window, so the title, handle and resizing members are fixed answers
 * that ignore what is set.
 */
#pragma once
#include <string>

#include "framework/graphics/DisplayOrientation.h"
#include "framework/host/Disposable.h"
#include "framework/math/Rectangle.h"

namespace Corbel::Framework {

class GameWindow {
public:
    EventHandler ClientSizeChanged;
    EventHandler OrientationChanged;
    EventHandler ScreenDeviceNameChanged;

    const Rectangle& ClientBounds() const { return clientBounds_; }
    // The bounds are stored before the event, so handlers read the new ones. The event is raised
    // even if nothing changed.
    void SetClientBounds(const Rectangle& bounds) {
        clientBounds_ = bounds;
        ClientSizeChanged.Raise(this, EventArgs::Empty);
    }
    // For callers that must not set off the size handlers.
    void SetClientBoundsSilently(const Rectangle& bounds) { clientBounds_ = bounds; }

    DisplayOrientation CurrentOrientation() const { return orientation_; }
    void SetCurrentOrientation(DisplayOrientation o) {
        orientation_ = o;
        OrientationChanged.Raise(this, EventArgs::Empty);
    }

    std::string Title() const { return {}; }
    void SetTitle(const std::string&) {}
    std::string ScreenDeviceName() const { return {}; }
    void* Handle() const { return nullptr; }
    bool AllowUserResizing() const { return false; }
    void SetAllowUserResizing(bool) {}

private:
    // Reported until the first bounds are set.
    Rectangle clientBounds_{0, 0, 800, 600};
    DisplayOrientation orientation_ = DisplayOrientation::Default;
};

}  // namespace Corbel::Framework
