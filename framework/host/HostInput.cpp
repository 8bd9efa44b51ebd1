/*
 * Turns window keys and a script's events for one frame into calls on the keyboard state, the
 * alert and the current game view. Both key paths end in Keyboard::SetKeyState with the same Keys
 * codes, so game code reads them alike. Scripted keys and touches are offered to the UI first, and
 * what it takes goes no further. No state is kept here.
 */
#include "framework/host/HostInput.h"

#include "framework/host/CorbelTouchGameView.h"
#include "framework/host/GraphicsDeviceManager.h"
#include "framework/input/KeyboardState.h"
#include "framework/input/Keys.h"
#include "platform/alerts/AlertView.h"
#include "platform/host/HostClock.h"
#include "platform/host/Window.h"
#include "platform/host/WindowEvents.h"

namespace Corbel::Framework {

namespace {
void RotateKeyWindow() {
    if (auto* window = Platform::Window::KeyWindow()) window->RotateToNext();
}
}  // namespace

void HostInput::WindowKey(int sdlKeycode, bool down, bool repeat) {
    Input::Keys key = Input::KeysFromSdl(sdlKeycode);
    // None has code 0, which KeyboardState would store as an ordinary bit, so an unmapped key must
    // stop here or it would show up as pressed.
    if (key != Input::Keys::None) Input::Keyboard::SetKeyState(key, down);
    // The repeat test matters for the rotation; SetKeyState already ignores a press of a key that
    // is down.
    if (down && !repeat && key == Input::Keys::F12) RotateKeyWindow();
}

void HostInput::DeliverFrame(const Platform::InputScript& script, int frame) {
    using Kind = Platform::ScriptEvent::Kind;
    for (const auto& ev : script.EventsForFrame(frame)) {
        if (ev.Type == Kind::KeyDown || ev.Type == Kind::KeyUp) {
            const bool down = ev.Type == Kind::KeyDown;
            if (Platform::WindowEvents::TakesScriptKey(ev.Key, down)) continue;  // a text field of the UI has it
            Input::Keys key = Input::KeysFromName(ev.Key);
            if (key != Input::Keys::None) Input::Keyboard::SetKeyState(key, down);
            if (down && key == Input::Keys::F12) RotateKeyWindow();
            continue;
        }
        if (ev.Type == Kind::AlertAnswer) {
            Platform::AlertView::Answer(ev.Answer);
            continue;
        }
        // Finger 0 becomes handle 2 and finger 1 becomes 3, so no finger shares the mouse's
        // handle.
        const uintptr_t handle = uintptr_t(ev.Finger) + 2;  // handle 1 is the window's mouse
        const Platform::TouchPhase phase = ev.Type == Kind::TouchDown   ? Platform::TouchPhase::Began
                                           : ev.Type == Kind::TouchMove ? Platform::TouchPhase::Moved
                                           : ev.Type == Kind::TouchUp   ? Platform::TouchPhase::Ended
                                                                        : Platform::TouchPhase::Cancelled;
        if (Platform::WindowEvents::TakesTouch(handle, phase, ev.X, ev.Y)) continue;  // the UI over the game took it
        CorbelTouchGameView* view = GraphicsDeviceManager::CurrentGameView;
        // The UI was asked before this test, so it can take touches while there is no game view;
        // otherwise the touch is dropped here.
        if (!view) continue;
        Platform::Touch t;
        t.Handle = handle;
        t.Phase = phase;
        t.X = ev.X;
        t.Y = ev.Y;
        // Taken now: with the frame's other events, before its updates.
        t.Time = double(Platform::HostClock::NowTicks()) / double(Platform::HostClock::TicksPerSecond);
        switch (phase) {
        case Platform::TouchPhase::Began: view->TouchesBegan({t}); break;
        case Platform::TouchPhase::Moved: view->TouchesMoved({t}); break;
        case Platform::TouchPhase::Ended: view->TouchesEnded({t}); break;
        default: view->TouchesCancelled({t}); break;
        }
    }
}

}  // namespace Corbel::Framework
