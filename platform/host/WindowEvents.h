#pragma once
// The window's SDL events: lifecycle to the application, the mouse as one finger and touch-screen fingers
// to a view (in points of the interface orientation), keys to a handler.
#include <cstdint>
#include <functional>

union SDL_Event;

namespace Platform {

class View;

class WindowEvents {
public:
    // SDL key code, pressed or released, and whether it is a held key's repeat.
    using KeyHandler = std::function<void(int sdlKeycode, bool down, bool repeat)>;

    // The mouse is touch handle 1; finger n of a touch screen is handle n + 2.
    static constexpr uintptr_t MouseHandle = 1;
    static constexpr uintptr_t FirstFingerHandle = 2;

    // Handles one event; returns false when the window was closed.
    static bool Handle(const SDL_Event& event, View* view, const KeyHandler& keys);
    // Handles every pending event.
    static bool Pump(View* view, const KeyHandler& keys);
};

}  // namespace Platform
