#pragma once
// The window's SDL events: lifecycle to the application, the mouse as one finger and touch-screen fingers
// to a view (in points of the interface orientation), keys to a handler. A hidden window resigns active and a
// shown one becomes active again; minimised and restored also leave and enter the background. Keyboard focus
// alone changes nothing: on a desktop another window taking it is not leaving the app.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/host/View.h"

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

    // Offered every touch (screen points of the interface orientation) and key before the game; each
    // returns true when it took the event (the UI over the game does). The script's touches and keys go
    // through them too (TakesTouch, TakesScriptKey).
    static std::function<bool(uintptr_t handle, TouchPhase phase, float x, float y)> TouchFilter;
    static std::function<bool(int sdlKeycode, bool down, bool repeat)> KeyFilter;
    static std::function<bool(const std::string& keyName, bool down)> ScriptKeyFilter;
    static std::function<void(const std::string& utf8)> TextFilter;
    static bool TakesTouch(uintptr_t handle, TouchPhase phase, float x, float y) {
        return TouchFilter && TouchFilter(handle, phase, x, y);
    }
    static bool TakesScriptKey(const std::string& keyName, bool down) { return ScriptKeyFilter && ScriptKeyFilter(keyName, down); }
};

}  // namespace Platform
