#include "framework/host/HostInput.h"

#include "framework/host/CorbelTouchGameView.h"
#include "framework/host/GraphicsDeviceManager.h"
#include "framework/input/KeyboardState.h"
#include "framework/input/Keys.h"
#include "platform/alerts/AlertView.h"
#include "platform/host/Window.h"

namespace Corbel::Framework {

namespace {
void RotateKeyWindow() {
    if (auto* window = Platform::Window::KeyWindow()) window->RotateToNext();
}
}  // namespace

void HostInput::WindowKey(int sdlKeycode, bool down, bool repeat) {
    Input::Keys key = Input::KeysFromSdl(sdlKeycode);
    if (key != Input::Keys::None) Input::Keyboard::SetKeyState(key, down);
    if (down && !repeat && key == Input::Keys::F12) RotateKeyWindow();
}

void HostInput::DeliverFrame(const Platform::InputScript& script, int frame) {
    using Kind = Platform::ScriptEvent::Kind;
    for (const auto& ev : script.EventsForFrame(frame)) {
        if (ev.Type == Kind::KeyDown || ev.Type == Kind::KeyUp) {
            const bool down = ev.Type == Kind::KeyDown;
            Input::Keys key = Input::KeysFromName(ev.Key);
            if (key != Input::Keys::None) Input::Keyboard::SetKeyState(key, down);
            if (down && key == Input::Keys::F12) RotateKeyWindow();
            continue;
        }
        if (ev.Type == Kind::AlertAnswer) {
            Platform::AlertView::Answer(ev.Answer);
            continue;
        }
        CorbelTouchGameView* view = GraphicsDeviceManager::CurrentGameView;
        if (!view) continue;
        Platform::Touch t;
        t.Handle = uintptr_t(ev.Finger) + 2;  // handle 1 is the window's mouse
        t.X = ev.X;
        t.Y = ev.Y;
        switch (ev.Type) {
        case Kind::TouchDown: t.Phase = Platform::TouchPhase::Began; view->TouchesBegan({t}); break;
        case Kind::TouchMove: t.Phase = Platform::TouchPhase::Moved; view->TouchesMoved({t}); break;
        case Kind::TouchUp: t.Phase = Platform::TouchPhase::Ended; view->TouchesEnded({t}); break;
        case Kind::TouchCancel: t.Phase = Platform::TouchPhase::Cancelled; view->TouchesCancelled({t}); break;
        default: break;
        }
    }
}

}  // namespace Corbel::Framework
