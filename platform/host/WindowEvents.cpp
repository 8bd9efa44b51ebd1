/*
 * Turns SDL events into application state changes, touches and key calls. Pump drains SDL's queue
 * into Handle, which sorts by event type; mouse and finger positions become points and go through
 * Deliver to the view. The touch and key filters are asked first, and what they take goes no
 * further. A false result from either function comes from SDL_QUIT alone and means the caller's
 * loop should end.
 */
#include "platform/host/WindowEvents.h"

#include <SDL2/SDL.h>

#include "platform/host/Application.h"
#include "platform/host/DeviceFacts.h"
#include "platform/host/EventTimes.h"
#include "platform/host/HostDisplay.h"
#include "platform/host/View.h"

namespace Platform {
namespace {

// Each call carries a single touch, even with several fingers down. The callers here send only
// Began, Moved and Ended; the default branch treats the remaining phases as a cancel.
void Deliver(View* view, uintptr_t handle, TouchPhase phase, float x, float y, double time) {
    if (WindowEvents::TakesTouch(handle, phase, x, y)) return;
    Touch t;
    t.Handle = handle;
    t.Phase = phase;
    t.X = x;
    t.Y = y;
    t.Time = time;
    switch (phase) {
    case TouchPhase::Began: view->TouchesBegan({t}); break;
    case TouchPhase::Moved: view->TouchesMoved({t}); break;
    case TouchPhase::Ended: view->TouchesEnded({t}); break;
    default: view->TouchesCancelled({t}); break;
    }
}

// The screen's width and height in points as the interface shows it.
void InterfacePoints(float& width, float& height) {
    // The facts hold the portrait size, so landscape exchanges the two: 320 x 480 reads as 480 x
    // 320.
    const auto& f = DeviceFacts::Current();
    int o = Application::Shared().StatusBarOrientation;
    bool landscape = o == OrientationLandscapeLeft || o == OrientationLandscapeRight;
    width = float(landscape ? f.ScreenHeightPoints : f.ScreenWidthPoints);
    height = float(landscape ? f.ScreenWidthPoints : f.ScreenHeightPoints);
}

}  // namespace

// Empty until set. Each use tests the function first, because calling an empty std::function
// throws.
std::function<bool(uintptr_t, TouchPhase, float, float)> WindowEvents::TouchFilter;
std::function<bool(int, bool, bool)> WindowEvents::KeyFilter;
std::function<bool(const std::string&, bool)> WindowEvents::ScriptKeyFilter;
std::function<void(const std::string&)> WindowEvents::TextFilter;

bool WindowEvents::Handle(const SDL_Event& e, View* view, const KeyHandler& keys) {
    auto& app = Application::Shared();
    switch (e.type) {
    case SDL_QUIT: app.Quit(); return false;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        // On a desktop another window taking the keyboard is not leaving the app (two windows side by
        // side race each other); only a window out of sight resigns active.
        case SDL_WINDOWEVENT_HIDDEN: app.FocusLost(); break;
        case SDL_WINDOWEVENT_SHOWN: app.FocusGained(); break;
        case SDL_WINDOWEVENT_MINIMIZED: app.Minimised(); break;
        case SDL_WINDOWEVENT_RESTORED: app.Restored(); break;
        default: break;
        }
        break;
    case SDL_SYSWMEVENT: EventTimes::Note(e); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const double time = EventTimes::Pointer(e);
        // Touch screens also report a made-up mouse; their fingers come as finger events.
        if (!view || e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        // With 2 pixels per point, a click at x = 300 lands at 150 points.
        float ppp = HostDisplay::PixelsPerPoint();
        Deliver(view, MouseHandle, e.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began : TouchPhase::Ended,
                float(e.button.x) / ppp, float(e.button.y) / ppp, time);
        break;
    }
    case SDL_MOUSEMOTION: {
        const double time = EventTimes::Pointer(e);
        // Motion without the left button held is mere hovering, which has no counterpart in a
        // touch.
        if (!view || e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
        float ppp = HostDisplay::PixelsPerPoint();
        Deliver(view, MouseHandle, TouchPhase::Moved, float(e.motion.x) / ppp, float(e.motion.y) / ppp, time);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        // The id is cast to an unsigned handle below, so a negative one is dropped first.
        if (!view || e.tfinger.fingerId < 0) break;
        // Finger positions are fractions of the window.
        float width, height;
        InterfacePoints(width, height);
        TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                           : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                    : TouchPhase::Moved;
        // Finger 0 gets handle 2, clear of the mouse's 1. At 0.5 across an interface 480 points
        // wide it lands at x = 240.
        Deliver(view, uintptr_t(e.tfinger.fingerId) + FirstFingerHandle, phase, e.tfinger.x * width,
                e.tfinger.y * height, EventTimes::Sdl(e));
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Press and release are offered separately, so the filter may take one and leave the other
        // to the handler.
        if (KeyFilter && KeyFilter(int(e.key.keysym.sym), e.type == SDL_KEYDOWN, e.key.repeat != 0)) break;
        if (keys) keys(int(e.key.keysym.sym), e.type == SDL_KEYDOWN, e.key.repeat != 0);
        break;
    case SDL_TEXTINPUT:
        if (TextFilter) TextFilter(e.text.text);
        break;
    default: break;
    }
    return true;
}

bool WindowEvents::Pump(View* view, const KeyHandler& keys) {
    // The static's initialiser runs once, so Enable is called on the first Pump, before any event
    // is polled.
    static const bool stamped = (EventTimes::Enable(), true);
    (void)stamped;
    SDL_Event e;
    // Events queued behind SDL_QUIT stay unhandled, since the loop returns at once.
    while (SDL_PollEvent(&e))
        if (!Handle(e, view, keys)) return false;
    return true;
}

}  // namespace Platform
