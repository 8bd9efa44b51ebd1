/*
 * Sends input to a headless game by two routes and checks what the keyboard, mouse and touch state
 * report. Scripted input is delivered for a frame number just before that frame is fired; window
 * input is made of hand-built SDL events passed to the window event handler. Reading the touch
 * state is itself a step: a released touch is reported by one read and gone from the next, so the
 * number and place of the GetState calls matter. Window events are also checked for their effect
 * on the application's state.
 */
#include <SDL2/SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "HeadlessRun.h"
#include "framework/host/HostInput.h"
#include "framework/input/KeyboardState.h"
#include "framework/input/Mouse.h"
#include "framework/input/TouchPanel.h"
#include "platform/host/HostClock.h"
#include "platform/host/InputScript.h"
#include "platform/host/WindowEvents.h"

using namespace HostTest;
using Input::Keyboard;
using Input::Keys;
using Input::Touch::TouchCollection;
using Input::Touch::TouchLocationState;
using Input::Touch::TouchPanel;

namespace {

Platform::InputScript ScriptOf(const std::string& text) {
    auto path = std::filesystem::temp_directory_path() / ("zell-input-" + std::to_string(::getpid()) + ".txt");
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before Load opens the file.
    std::ofstream(path) << text;
    auto script = Platform::InputScript::Load(path.string());
    // The script is used after its file is gone, so Load has to have taken in all of it.
    std::filesystem::remove(path);
    return script;
}

// Input state as read inside one Update, kept so that the checks can run after the loop.
struct Seen {
    int frame;
    bool leftDown;
    TouchCollection touches;
};

// The braces zero the fields not set here. x and y are window pixels; which names the mouse, with
// SDL_TOUCH_MOUSEID for events that SDL makes up from touches.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// state is the mask of buttons held during the motion, unlike the single button number of a press.
SDL_Event MouseMotion(int x, int y, Uint32 state, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = state;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// x and y are fractions of the window, 0 to 1, and not pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

}  // namespace

// Each script line begins with its frame. The key goes down at 3 and up at 5, so it is seen held
// at 3 and 4; the touch is pressed at 2 and released at 4.
TEST_P(HeadlessRun, ScriptedKeysAndTouchesReachTheGameInTheirFrame) {
    auto script = ScriptOf(
        "2 touch down 0 100 50\n"
        "3 key down Left\n"
        "4 touch up 0 110 60\n"
        "5 key up Left\n");
    std::vector<Seen> seen;
    // Declared outside the loop because the update hook reads it by reference.
    int frame = 0;
    app->game->OnUpdate = [&] {
        seen.push_back({frame, Keyboard::GetState().IsKeyDown(Keys::Left), TouchPanel::GetState()});
    };
    std::vector<double> deliveredAt;
    for (frame = 0; frame < 7; ++frame) {
        // Read before the frame's input is delivered; under the virtual clock the touch times can
        // be compared with it for exact equality.
        deliveredAt.push_back(double(Platform::HostClock::NowTicks()) / double(Platform::HostClock::TicksPerSecond));
        // Delivery has to come before Fire, or the update would see the input a frame late.
        HostInput::DeliverFrame(script, frame);
        Fire();
    }
    ASSERT_EQ(seen.size(), 6u);  // frame 0 reports no time and runs no update
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.frame);
        EXPECT_EQ(s.leftDown, s.frame == 3 || s.frame == 4);
        if (s.frame == 2) {
            ASSERT_EQ(s.touches.Count(), 1);
            EXPECT_EQ(s.touches[0].State(), TouchLocationState::Pressed);
            EXPECT_EQ(s.touches[0].Position(), Vector2(100, 50));
            EXPECT_EQ(s.touches[0].Time(), deliveredAt[2]);  // taken as its frame began
        } else if (s.frame == 4) {
            ASSERT_EQ(s.touches.Count(), 1);
            EXPECT_EQ(s.touches[0].State(), TouchLocationState::Released);
            EXPECT_EQ(s.touches[0].Position(), Vector2(110, 60));
            EXPECT_EQ(s.touches[0].Time(), deliveredAt[4]);
        } else if (s.frame != 3) {
            // Frame 3 is left out because the finger is still down then; by frame 5 the released
            // touch is gone.
            EXPECT_EQ(s.touches.Count(), 0);
        }
    }
}

TEST_P(HeadlessRun, WindowMouseAndFingersReachTheTouchPanel) {
    auto* view = GraphicsDeviceManager::CurrentGameView;
    std::vector<std::pair<int, bool>> keys;
    auto onKey = [&](int sym, bool down, bool) { keys.push_back({sym, down}); };
    auto handle = [&](const SDL_Event& e) { return Platform::WindowEvents::Handle(e, view, onKey); };

    // Without a window a point is the screen scale's pixels (2 on this phone); the interface is landscape.
    handle(MouseButton(SDL_MOUSEBUTTONDOWN, 200, 100));
    handle(MouseButton(SDL_MOUSEBUTTONDOWN, 300, 100, SDL_BUTTON_RIGHT));                  // not a finger
    handle(MouseButton(SDL_MOUSEBUTTONDOWN, 300, 100, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));  // made up by a touch
    handle(Finger(SDL_FINGERDOWN, 0, 0.5f, 0.25f));
    TouchCollection touches = TouchPanel::GetState();
    // The left button and the finger; a higher count would mean that the right button or the
    // made-up event got through.
    ASSERT_EQ(touches.Count(), 2);
    Input::Touch::TouchLocation mouse, finger;
    ASSERT_TRUE(touches.FindById(int(Platform::WindowEvents::MouseHandle), mouse));
    ASSERT_TRUE(touches.FindById(int(Platform::WindowEvents::FirstFingerHandle), finger));
    // Pixels over the screen scale: 200 / 2 and 100 / 2.
    EXPECT_EQ(mouse.Position(), Vector2(100, 50));
    // Fractions of 480 x 320 points: 0.5 * 480 = 240 and 0.25 * 320 = 80.
    EXPECT_EQ(finger.Position(), Vector2(240, 80));
    EXPECT_EQ(Input::Mouse::GetState().LeftButton, 1);

    handle(MouseMotion(240, 120, 0));  // no button held: no drag
    // The left button is in the mask, so this one is a drag, to 220 / 2 and 120 / 2.
    handle(MouseMotion(220, 120, SDL_BUTTON_LMASK));
    handle(Finger(SDL_FINGERMOTION, 0, 0.25f, 0.5f));
    touches = TouchPanel::GetState();
    ASSERT_TRUE(touches.FindById(int(Platform::WindowEvents::MouseHandle), mouse));
    ASSERT_TRUE(touches.FindById(int(Platform::WindowEvents::FirstFingerHandle), finger));
    EXPECT_EQ(mouse.State(), TouchLocationState::Moved);
    EXPECT_EQ(mouse.Position(), Vector2(110, 60));
    EXPECT_EQ(finger.Position(), Vector2(120, 160));

    handle(MouseButton(SDL_MOUSEBUTTONUP, 220, 120));
    handle(Finger(SDL_FINGERUP, 0, 0.25f, 0.5f));
    touches = TouchPanel::GetState();
    EXPECT_EQ(touches.Count(), 2);
    for (const auto& t : touches) EXPECT_EQ(t.State(), TouchLocationState::Released);
    // The read above has already reported the releases, so this one finds nothing.
    EXPECT_EQ(TouchPanel::GetState().Count(), 0);
    EXPECT_EQ(Input::Mouse::GetState().LeftButton, 0);

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_LEFT;
    handle(key);
    key.type = SDL_KEYUP;
    handle(key);
    EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{{SDLK_LEFT, true}, {SDLK_LEFT, false}}));

    // Keyboard focus going to another window of the desktop leaves the game active (two windows side by
    // side race each other); a hidden or minimised window resigns active, shown or restored it is back.
    using AppState = Platform::Application::State;
    // The order matters, as each event starts from the state the one before left. The last hides
    // the window again, so that quitting is tried from an inactive application.
    const std::pair<Uint8, AppState> windowEvents[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, AppState::Active}, {SDL_WINDOWEVENT_FOCUS_GAINED, AppState::Active},
        {SDL_WINDOWEVENT_HIDDEN, AppState::Inactive},   {SDL_WINDOWEVENT_SHOWN, AppState::Active},
        {SDL_WINDOWEVENT_MINIMIZED, AppState::Background}, {SDL_WINDOWEVENT_RESTORED, AppState::Active},
        {SDL_WINDOWEVENT_HIDDEN, AppState::Inactive}};
    for (const auto& [event, state] : windowEvents) {
        SDL_Event window{};
        window.type = SDL_WINDOWEVENT;
        window.window.event = event;
        handle(window);
        EXPECT_EQ(Platform::Application::Shared().CurrentState(), state) << int(event);
        // The game's own flag has to follow the application: Inactive and Background both count as
        // not active.
        EXPECT_EQ(app->game->IsActive(), state == AppState::Active) << int(event);
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Handle reports a quit by returning false, besides terminating the application.
    EXPECT_FALSE(handle(quit));
    EXPECT_EQ(Platform::Application::Shared().CurrentState(), Platform::Application::State::Terminated);
}

TEST_P(HeadlessRun, WindowKeysReachTheKeyboardAndF12TurnsOnce) {
    auto* view = GraphicsDeviceManager::CurrentGameView;
    auto key = [&](Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        // Here the events go on to the host's own key handler and not to a recording one, so they
        // change the keyboard state.
        Platform::WindowEvents::Handle(e, view, HostInput::WindowKey);
    };
    key(SDL_KEYDOWN, SDLK_a);
    EXPECT_TRUE(Keyboard::GetState().IsKeyDown(Keys::A));
    key(SDL_KEYUP, SDLK_a);
    EXPECT_TRUE(Keyboard::GetState().IsKeyUp(Keys::A));

    // Hides the fixture's member of the same name: this is the shared application, not the test's
    // delegate.
    auto& app = Platform::Application::Shared();
    // A copy, since the turn changes the application's own value.
    const int before = app.StatusBarOrientation;
    key(SDL_KEYDOWN, SDLK_F12);
    key(SDL_KEYDOWN, SDLK_F12, true);  // a held key's repeats do not turn again
    key(SDL_KEYUP, SDLK_F12);
    EXPECT_EQ(before, Platform::OrientationLandscapeRight);
    // Exactly one turn from LandscapeRight: a second, from the repeat or the release, would have
    // moved it on from here.
    EXPECT_EQ(app.StatusBarOrientation, Platform::OrientationLandscapeLeft);
    // After the same turn the touch panel's orientation depends on the OS path: Portrait above
    // version 5, LandscapeRight otherwise.
    EXPECT_EQ(TouchPanel::DisplayOrientation,
              GetParam() > 5 ? DisplayOrientation::Portrait : DisplayOrientation::LandscapeRight);
}
