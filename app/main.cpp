// The program: reads the host options, sets up the device stand-in and runs the game on the main run loop.
#include <SDL2/SDL.h>

#include <cstdio>
#include <optional>
#include <string>

#include "app/demo/DemoApplication.h"
#include "framework/core/DateTime.h"
#include "framework/host/CorbelTouchGameView.h"
#include "framework/host/GraphicsDeviceManager.h"
#include "platform/host/Application.h"
#include "platform/host/DeviceFacts.h"
#include "platform/host/Folders.h"
#include "platform/host/GLContext.h"
#include "platform/host/HostClock.h"
#include "platform/host/HostDisplay.h"
#include "platform/host/HostOptions.h"
#include "platform/host/InputScript.h"
#include "framework/input/TouchPanel.h"
#include "platform/host/RunLoop.h"
#include "platform/host/Window.h"

namespace {

using Corbel::Framework::GraphicsDeviceManager;

// Window events to the application, touches and keys. Returns false when the loop should end.
bool PumpWindowEvents() {
    auto& app = Platform::Application::Shared();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        auto* view = GraphicsDeviceManager::CurrentGameView;
        float ppp = Platform::HostDisplay::PixelsPerPoint();
        switch (e.type) {
        case SDL_QUIT: app.Quit(); return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) app.FocusLost();
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) app.FocusGained();
            else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) app.Minimised();
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED) app.Restored();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: {
            if (!view || e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) {
                if (e.type != SDL_MOUSEMOTION || !(e.motion.state & SDL_BUTTON_LMASK) || !view) break;
            }
            Platform::Touch t;
            t.Handle = 1;  // the mouse is one finger
            t.X = float(e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x) / ppp;
            t.Y = float(e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y) / ppp;
            if (e.type == SDL_MOUSEBUTTONDOWN) { t.Phase = Platform::TouchPhase::Began; view->TouchesBegan({t}); }
            else if (e.type == SDL_MOUSEBUTTONUP) { t.Phase = Platform::TouchPhase::Ended; view->TouchesEnded({t}); }
            else { t.Phase = Platform::TouchPhase::Moved; view->TouchesMoved({t}); }
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            if (!view) break;
            auto* w = Platform::HostDisplay::Window();
            int ww = 1, wh = 1;
            SDL_GetWindowSize(w, &ww, &wh);
            Platform::Touch t;
            t.Handle = uintptr_t(e.tfinger.fingerId) + 2;
            t.X = e.tfinger.x * float(ww) / ppp;
            t.Y = e.tfinger.y * float(wh) / ppp;
            if (e.type == SDL_FINGERDOWN) { t.Phase = Platform::TouchPhase::Began; view->TouchesBegan({t}); }
            else if (e.type == SDL_FINGERUP) { t.Phase = Platform::TouchPhase::Ended; view->TouchesEnded({t}); }
            else { t.Phase = Platform::TouchPhase::Moved; view->TouchesMoved({t}); }
            break;
        }
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F12 && !e.key.repeat) {
                if (auto* win = Platform::Window::KeyWindow()) win->RotateToNext();
            }
            // TODO(input): feed the keyboard (Keyboard::SetKeyState(KeysFromSdl(sym), true)) when it lands.
            break;
        case SDL_KEYUP:
            // TODO(input): Keyboard::SetKeyState(KeysFromSdl(sym), false).
            break;
        default: break;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = Platform::HostOptions::Parse(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "zell: %s\n%s", error.c_str(), Platform::HostOptions::Usage("zell").c_str());
        return 2;
    }
    if (options->Help) {
        std::fputs(Platform::HostOptions::Usage("zell").c_str(), stdout);
        return 0;
    }
    Platform::DeviceFacts::SetCurrent(Platform::DeviceFacts::ForDevice(options->Device, options->OsVersion));
    if (!options->Documents.empty()) Platform::Folders::SetDocuments(options->Documents);
    std::optional<Platform::InputScript> script;
    if (!options->Input.empty()) {
        try {
            script = Platform::InputScript::Load(options->Input);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zell: %s\n", e.what());
            return 2;
        }
    }
    {
        using Corbel::Framework::Input::Touch::TouchPanel;
        auto& t = Corbel::Framework::CorbelTouchGameView::Touches;
        t.Lock = [] { TouchPanel::TouchLock.lock(); };
        t.Unlock = [] { TouchPanel::TouchLock.unlock(); };
        t.Pressed = TouchPanel::TouchPressed;
        t.Moved = TouchPanel::TouchMoved;
        t.Released = TouchPanel::TouchReleased;
    }

    try {
        if (options->Headless) {
            // Repeatable time: a virtual clock from a fixed date, in UTC.
            Platform::HostClock::SetVirtual(true);
            const int64_t start = Corbel::Framework::DateTime(2013, 6, 1, 12, 0, 0).Ticks;
            Corbel::Framework::DateTime::SetClockSource([start] { return start + Platform::HostClock::NowTicks(); });
            Corbel::Framework::DateTime::SetLocalOffset([] { return int64_t(0); });
            Platform::HostDisplay::OpenHeadless();
        } else {
            const auto& f = Platform::DeviceFacts::Current();
            Platform::HostDisplay::OpenWindow("Zell", int(f.ScreenHeightPoints * f.ScreenScale),
                                              int(f.ScreenWidthPoints * f.ScreenScale));
            Platform::RunLoop::Main().EventSource = PumpWindowEvents;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zell: %s\n", e.what());
        return 1;
    }

    int firings = 0;
    int status = 0;
    int delivered = -1;
    if (script) {
        // Each frame's events go in before that frame tick's update; the first tick is frame 0.
        auto previous = Platform::RunLoop::Main().EventSource;
        Platform::RunLoop::Main().EventSource = [&, previous] {
            if (previous && !previous()) return false;
            auto* view = GraphicsDeviceManager::CurrentGameView;
            if (!view || delivered >= firings) return true;
            delivered = firings;
            for (const auto& ev : script->EventsForFrame(firings)) {
                Platform::Touch t;
                t.Handle = uintptr_t(ev.Finger) + 2;
                t.X = ev.X;
                t.Y = ev.Y;
                using K = Platform::ScriptEvent::Kind;
                switch (ev.Type) {
                case K::TouchDown: t.Phase = Platform::TouchPhase::Began; view->TouchesBegan({t}); break;
                case K::TouchMove: t.Phase = Platform::TouchPhase::Moved; view->TouchesMoved({t}); break;
                case K::TouchUp: t.Phase = Platform::TouchPhase::Ended; view->TouchesEnded({t}); break;
                case K::TouchCancel: t.Phase = Platform::TouchPhase::Cancelled; view->TouchesCancelled({t}); break;
                case K::KeyDown:
                    if (ev.Key == "F12") {
                        if (auto* win = Platform::Window::KeyWindow()) win->RotateToNext();
                    }
                    // TODO(input): Keyboard::SetKeyState(KeysFromName(ev.Key), true) once the feed exists.
                    break;
                default: break;  // key up, alert answers: for their stand-ins
                }
            }
            return true;
        };
    }
    Platform::GLView::AfterFiring = [&](Platform::GLView& view) {
        ++firings;
        if (options->Frames > 0 && firings >= options->Frames) {
            if (!options->Screenshot.empty()) {
                std::string pngError;
                auto pixels = view.ReadPixels();
                if (!Platform::WritePng(options->Screenshot, view.RenderbufferWidth(), view.RenderbufferHeight(), pixels,
                                        &pngError)) {
                    std::fprintf(stderr, "zell: cannot write %s: %s\n", options->Screenshot.c_str(), pngError.c_str());
                    status = 1;
                }
            }
            Platform::Application::Shared().Quit();
        }
    };

    ZellCore::Demo::DemoApplication delegate;
    auto& app = Platform::Application::Shared();
    app.SetDelegate(&delegate);
    try {
        app.Launch();
        Platform::RunLoop::Main().Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zell: %s\n", e.what());
        status = 1;
    }
    if (app.CurrentState() != Platform::Application::State::Terminated) app.Quit();
    Platform::GLView::AfterFiring = nullptr;
    delegate.Game.reset();
    app.SetDelegate(nullptr);
    Platform::HostDisplay::Close();
    return status;
}
