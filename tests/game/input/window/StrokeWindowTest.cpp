// Strokes of the mouse in a real window under Xvfb, read as the game reads them: the X server's pointer events
// with its times, through SDL and the host's event reading, the game view and the touch panel, to the game's
// input state and the world carousel, at 5 to 60 frames a second. The host's clock is virtual and the events'
// server times are set on it (as a client may set them), so each stroke keeps its timing exactly, whatever the
// machine's load. Without xvfb-run the tests are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "framework/host/CorbelTouchGameView.h"
#include "framework/input/TouchPanel.h"
#include "game/Input/SwipeInput.h"
#include "game/UI/ScrollPanel.h"
#include "platform/host/Application.h"
#include "platform/host/DeviceFacts.h"
#include "platform/host/EventTimes.h"
#include "platform/host/HostClock.h"
#include "platform/host/HostDisplay.h"
#include "platform/host/WindowEvents.h"

// Last: Xlib's macros (None, Status, ...), which SDL's window-system header brings too, would clash with the
// game's names.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

using Corbel::Framework::Point;
using Corbel::Framework::Rectangle;
using Quenby::Platform::DeviceInfo;

// A page of the carousel: a button of half the page's size, without a picture, that counts its clicks.
class Page : public Quenby::UI::RectWidget {
public:
    Page(int x, int y, int width, int height, int& clicks)
        : RectWidget([&clicks](std::any) { ++clicks; }, x, y, ""), width(width), height(height) {}
    Rectangle GetBoundsAt(Point offset) const override {
        return Rectangle(offset.X + int(Position.X) - width / 2, offset.Y + int(Position.Y) - height / 2, width, height);
    }
    void SetTexture(Quenby::Content::ContentCache&) override {}
    int width, height;
};

// A point of a finger's path: where it is (points of the screen) `at` seconds after it went down.
struct PathPoint {
    double at, x, y;
};
// A stroke: the finger's path from its press, sampled as a mouse reports it, lifted where the path ends.
using Path = std::function<PathPoint(double at)>;
struct Stroke {
    const char* name;
    double seconds;  // from the press to the lift
    Path path;
    bool turns;
};

// Straight stretches one after another, each of (dx, dy) in so many seconds, from (x, y).
Path Stretches(double x, double y, std::vector<std::array<double, 3>> stretches) {
    return [=](double at) {
        double px = x, py = y, left = at;
        for (const auto& [dx, dy, seconds] : stretches) {
            const double f = seconds > 0.0 ? std::clamp(left / seconds, 0.0, 1.0) : 1.0;
            px += dx * f, py += dy * f;
            left -= seconds;
        }
        return PathPoint{at, px, py};
    };
}

class StrokeWindowTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no X display: Xvfb (xvfb-run) is not installed";
        const std::string device = GetParam();
        const auto facts = Platform::DeviceFacts::ForDevice(device, "6.1");
        Platform::DeviceFacts::SetCurrent(facts);
        Platform::Application::Shared().StatusBarOrientation = Platform::OrientationLandscapeRight;
        width = facts.ScreenHeightPoints, height = facts.ScreenWidthPoints;
        scale = facts.ScreenScale;
        DeviceInfo::Family = facts.IsTablet ? DeviceInfo::FamilyTablet : DeviceInfo::FamilyPhone;
        DeviceInfo::DisplayScale = facts.ScreenScale;
        Quenby::Display::Screen::SetResolution(width, height);
        // SDL drops a click that comes within 10 ms of the window taking the focus; these come at once.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        Platform::HostDisplay::OpenWindow("strokes", int(width * scale), int(height * scale));
        SDL_ShowWindow(Platform::HostDisplay::Window());
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(Platform::HostDisplay::Window(), &info)) << SDL_GetError();
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
        x11 = info.info.x11.display;
        window = info.info.x11.window;
        view = std::make_unique<Corbel::Framework::CorbelTouchGameView>(
            nullptr, nullptr, Corbel::Framework::FrameRect{0, 0, float(width), float(height)});
        view->RotatesWithInterface = true;
        input = std::make_unique<ZellCore::Input::SwipeInput>(nullptr);
        clock.SetElapsedSeconds(1.0f / 60.0f);
        carousel = std::make_unique<ZellCore::UI::ListScrollPanel>(0, 0, 3 * width, height, 0, 0, width, height,
                                                                   Quenby::UI::ScrollPanel::Horizontal);
        for (int i = 0; i < 3; ++i)
            carousel->AddWidget(std::make_shared<Page>(width / 2 + width * i, height / 2, width / 2, height / 2, clicks));
        // The host's clock from now on moves with the frames. The server's, as the host places it: a first pointer
        // event (no button down) read as it happens.
        Platform::HostClock::SetVirtual(true);
        Platform::EventTimes::Reset();
        Send(MotionNotify, width / 2, height / 2, ServerTime(now), 0);
        Frame(1);
    }
    void TearDown() override {
        Platform::HostClock::SetVirtual(false);
        view.reset();
        Platform::HostDisplay::Close();
        Platform::Application::Shared().StatusBarOrientation = Platform::OrientationPortrait;
    }

    // An event of the pointer at (x, y) in points, stamped by the server (milliseconds), delivered to the window.
    void Send(int type, double x, double y, uint32_t time, unsigned state) {
        XEvent e{};
        auto fill = [&](auto& event) {
            event.type = type;
            event.display = x11;
            event.window = window;
            event.root = DefaultRootWindow(x11);
            event.time = time;
            event.x = int(std::lround(x * scale)), event.y = int(std::lround(y * scale));
            event.state = state;
            event.same_screen = True;
        };
        if (type == MotionNotify) {
            fill(e.xmotion);
        } else {
            fill(e.xbutton);
            e.xbutton.button = Button1;
        }
        const long mask = type == MotionNotify ? PointerMotionMask : type == ButtonPress ? ButtonPressMask : ButtonReleaseMask;
        XSendEvent(x11, window, False, mask, &e);
    }
    // The server's stamp of a moment of the host's clock: milliseconds, the moment's or the one before.
    static uint32_t ServerTime(double hostSeconds) { return 5000000u + uint32_t(std::floor(hostSeconds * 1000.0)); }
    // A frame: the host's clock at its start, the events the server has delivered by then read, then its updates;
    // the next one starts when these updates' time has passed.
    void Frame(int updates) {
        Platform::HostClock::AdvanceTo(int64_t(std::llround(now * Platform::HostClock::TicksPerSecond)));
        now += updates / 60.0;
        XSync(x11, False);
        Platform::WindowEvents::Pump(view.get(), {});
        for (int i = 0; i < updates; ++i) {
            input->Update(clock);
            carousel->HandleInput(clock, *input);
        }
    }
    // What strokes did to the carousel: the page it came to rest on, how often it turned, how often a page
    // was clicked.
    struct Outcome {
        int page, changes, clicks;
    };
    // Strokes one after another at that frame rate, the first pressed `phase` eighths into a frame, each
    // `apart` seconds after the one before it, their events `eventSeconds` apart, from the first page.
    Outcome Play(const std::vector<Stroke>& strokes, double apart, int fps, int phase, double eventSeconds) {
        carousel->JumpTo(0);
        Frame(2);
        changes = clicks = 0;
        carousel->SetSelectionChanged([this] { ++changes; });
        struct Event {
            double time;  // on the host's clock
            PathPoint at;
            int type;
        };
        const double frame = 1.0 / fps, first = now + phase * frame / 8;
        std::vector<Event> events;
        for (size_t s = 0; s < strokes.size(); ++s) {
            const Stroke& stroke = strokes[s];
            const double down = first + double(s) * apart;
            events.push_back({down, stroke.path(0.0), ButtonPress});
            const int moves = int(std::ceil(stroke.seconds / eventSeconds - 1e-9));
            for (int i = 1; i <= moves; ++i) {
                const double t = std::min(i * eventSeconds, stroke.seconds);
                events.push_back({down + t, stroke.path(t), MotionNotify});
            }
            events.push_back({down + stroke.seconds, stroke.path(stroke.seconds), ButtonRelease});
        }
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
        for (size_t next = 0; next < events.size();) {
            for (; next < events.size() && events[next].time <= now; ++next) {
                const Event& e = events[next];
                // SDL places a button's event where the pointer last moved to, as it has before a press.
                if (e.type == ButtonPress) Send(MotionNotify, e.at.x, e.at.y, ServerTime(e.time), 0);
                Send(e.type, e.at.x, e.at.y, ServerTime(e.time), e.type == ButtonPress ? 0 : Button1Mask);
            }
            Frame(60 / fps);
        }
        for (int i = 0; i < 60; ++i) Frame(1);
        carousel->SetSelectionChanged(nullptr);
        return {carousel->GetCurrentIndex(), changes, clicks};
    }
    // The stroke at that frame rate, its press `phase` eighths into a frame, its events `eventSeconds` apart:
    // whether it turned the carousel on, by one page and without a click.
    bool Turns(const Stroke& stroke, int fps, int phase, double eventSeconds) {
        const Outcome o = Play({stroke}, 0.0, fps, phase, eventSeconds);
        const bool turned = o.page == 1;
        EXPECT_EQ(o.changes, turned ? 1 : 0);
        EXPECT_EQ(o.clicks, 0);
        return turned;
    }
    // How many of eight strokes turn the carousel, pressed at eight points through a frame.
    int TurnsOfEight(const Stroke& stroke, int fps, double eventSeconds = 0.008) {
        int turned = 0;
        for (int phase = 0; phase < 8; ++phase) turned += Turns(stroke, fps, phase, eventSeconds) ? 1 : 0;
        return turned;
    }
    // A stroke from the right of the screen's middle height, to the left for a swipe to the next world.
    Path From(std::vector<std::array<double, 3>> stretches) const {
        return Stretches(0.75 * width, 0.5 * height, std::move(stretches));
    }

    int width = 0, height = 0;
    float scale = 1.0f;
    ::Display* x11 = nullptr;
    ::Window window = 0;
    double now = 10.0;  // the host's clock at the next frame, in seconds
    std::unique_ptr<Corbel::Framework::CorbelTouchGameView> view;
    std::unique_ptr<ZellCore::Input::SwipeInput> input;
    Quenby::Utilities::GameClock clock;
    std::unique_ptr<ZellCore::UI::ListScrollPanel> carousel;
    int changes = 0, clicks = 0;
};

// A flick after a slow start: a slow drag that ends in a fast flick, and a flick after a short wind-up the other
// way, turn the carousel at 5 frames a second as at 10, 20 and 60, from every point of a frame they start at.
TEST_P(StrokeWindowTest, AFlickAfterASlowStartTurnsTheCarouselAtEveryFrameRate) {
    const Stroke strokes[] = {
        {"60 at 200 a second, then 100 in 60 ms", 0.36, From({{-60, 0, 0.3}, {-100, 0, 0.06}}), true},
        {"80 back, then 144 in 120 ms", 0.32, From({{80, 0, 0.2}, {-144, 0, 0.12}}), true},
    };
    for (const Stroke& stroke : strokes)
        for (const int fps : {5, 10, 20, 60}) {
            SCOPED_TRACE(testing::Message() << stroke.name << " at " << fps << " frames a second");
            EXPECT_EQ(TurnsOfEight(stroke, fps), 8);
        }
}

// At 5 frames a second the quick strokes that always turned the carousel still do: short, diagonal and curved,
// and a flick from a mouse that reports every millisecond; a slow drag turns it at no frame rate, lifted as it
// moves or after it stops.
TEST_P(StrokeWindowTest, QuickStrokesTurnTheCarouselAtFiveFramesASecondAndSlowDragsNever) {
    const double r = 150.0;
    const Stroke quick[] = {
        {"160 in 100 ms", 0.1, From({{-160, 0, 0.1}}), true},
        {"short: 90 in 50 ms", 0.05, From({{-90, 0, 0.05}}), true},
        {"diagonal: 144 left and 72 down in 120 ms", 0.12, From({{-144, 72, 0.12}}), true},
        {"curved: a quarter circle of 150 in 150 ms", 0.15,
         [=, this](double at) {
             const double a = std::min(at / 0.15, 1.0) * 3.14159265358979 / 2;
             return PathPoint{at, 0.75 * width - r * std::sin(a), 0.3 * height + r * (1 - std::cos(a)) / 2};
         },
         true},
    };
    for (const Stroke& stroke : quick) {
        SCOPED_TRACE(stroke.name);
        EXPECT_EQ(TurnsOfEight(stroke, 5), 8);
    }
    {
        SCOPED_TRACE("60 at 200 a second, then 100 in 60 ms, an event every millisecond");
        EXPECT_EQ(TurnsOfEight({"", 0.36, From({{-60, 0, 0.3}, {-100, 0, 0.06}}), true}, 5, 0.001), 8);
    }
    const Stroke slow[] = {
        {"160 at 267 a second", 0.6, From({{-160, 0, 0.6}}), false},
        {"160 at 400 a second, then still for 200 ms", 0.6, From({{-160, 0, 0.4}, {0, 0, 0.2}}), false},
        {"80 back, then 144 at 400 a second", 0.56, From({{80, 0, 0.2}, {-144, 0, 0.36}}), false},
    };
    for (const Stroke& stroke : slow)
        for (const int fps : {5, 10, 20, 60}) {
            SCOPED_TRACE(testing::Message() << stroke.name << " at " << fps << " frames a second");
            EXPECT_EQ(TurnsOfEight(stroke, fps), 0);
        }
}

// A flick right after the finger rests mid-stroke turns the carousel as one without the rest does: the rest
// is a rest, not a slow move spread over the flick. A slow drag after a rest still turns nothing.
TEST_P(StrokeWindowTest, AFlickAfterARestTurnsTheCarouselAtEveryFrameRate) {
    const Stroke strokes[] = {
        {"20 in 100 ms, still for 300 ms, then 90 in 60 ms", 0.46, From({{-20, 0, 0.1}, {0, 0, 0.3}, {-90, 0, 0.06}}), true},
        {"20 in 100 ms, still for 120 ms, then 90 in 60 ms", 0.28, From({{-20, 0, 0.1}, {0, 0, 0.12}, {-90, 0, 0.06}}), true},
        {"20 in 100 ms, still for 300 ms, then 100 in 100 ms", 0.5, From({{-20, 0, 0.1}, {0, 0, 0.3}, {-110, 0, 0.1}}), true},
        {"20 in 100 ms, still for 300 ms, then 160 at 400 a second", 0.8, From({{-20, 0, 0.1}, {0, 0, 0.3}, {-160, 0, 0.4}}), false},
        // Still from the press for 6, 18 and 30 frames at 60 a second, then a short flick in three.
        {"still for 100 ms, then 75 in 50 ms", 0.15, From({{0, 0, 0.1}, {-75, 0, 0.05}}), true},
        {"still for 300 ms, then 75 in 50 ms", 0.35, From({{0, 0, 0.3}, {-75, 0, 0.05}}), true},
        {"still for 500 ms, then 75 in 50 ms", 0.55, From({{0, 0, 0.5}, {-75, 0, 0.05}}), true},
    };
    for (const Stroke& stroke : strokes)
        for (const int fps : {5, 20, 60})
            for (const double eventSeconds : {0.008, 0.016}) {
                SCOPED_TRACE(testing::Message() << stroke.name << " at " << fps << " frames a second, events "
                                                << eventSeconds << " s apart");
                EXPECT_EQ(TurnsOfEight(stroke, fps, eventSeconds), stroke.turns ? 8 : 0);
            }
}

// Two quick flicks over a page's button turn two pages, the second pressed as the first lifts or while the
// carousel still moves from it, at 5 frames a second as at 20 and 60: no press of them is a tap on the button,
// nor is a tap as the carousel slides.
TEST_P(StrokeWindowTest, TwoQuickFlicksTurnTwoPagesAtEveryFrameRate) {
    struct Case {
        const char* name;
        double seconds, apart;  // each flick's, and from one press to the next
    } cases[] = {{"120 in 60 ms, 150 ms apart", 0.06, 0.15}, {"120 in 100 ms, 150 ms apart", 0.1, 0.15},
                 {"120 in 100 ms, 110 ms apart", 0.1, 0.11}};
    for (const Case& c : cases) {
        const Stroke flick{c.name, c.seconds, Stretches(0.6 * width, 0.5 * height, {{-120, 0, c.seconds}}), true};
        for (const int fps : {5, 20, 60})
            for (int phase = 0; phase < 8; ++phase) {
                SCOPED_TRACE(testing::Message() << c.name << " at " << fps << " frames a second, phase " << phase);
                const Outcome o = Play({flick, flick}, c.apart, fps, phase, 0.008);
                EXPECT_EQ(o.page, 2);
                EXPECT_EQ(o.changes, 2);
                EXPECT_EQ(o.clicks, 0);
            }
    }
    // A tap on the button 150 ms after a flick, as the carousel slides, is no click; once it rests, one is.
    const Stroke flick{"", 0.06, Stretches(0.6 * width, 0.5 * height, {{-120, 0, 0.06}}), true};
    const Stroke tap{"", 0.03, Stretches(0.5 * width, 0.5 * height, {}), false};
    for (const int fps : {5, 20, 60}) {
        SCOPED_TRACE(testing::Message() << "a flick, then a tap, at " << fps << " frames a second");
        for (const auto& [apart, clicks] : {std::pair{0.15, 0}, std::pair{1.2, 1}}) {
            const Outcome o = Play({flick, tap}, apart, fps, 3, 0.008);
            EXPECT_EQ(o.page, 1);
            EXPECT_EQ(o.clicks, clicks) << apart << " s apart";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, StrokeWindowTest, ::testing::Values("phone", "tablet"));

}  // namespace
