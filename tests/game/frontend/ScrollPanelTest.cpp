#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/Input/InputState.h"
#include "engine/Utilities/GameClock.h"
#include "framework/input/KeyboardState.h"
#include "framework/input/TouchPanel.h"
#include "game/UI/ButtonWidget.h"
#include "game/UI/ScrollPanel.h"
#include "tests/engine/display/EngineContentFixture.h"

namespace {

using Corbel::Framework::Point;
using Corbel::Framework::Rectangle;
using Corbel::Framework::Vector2;
using Corbel::Framework::Input::Touch::TouchPanel;
using Quenby::UI::ScrollPanel;

// A button of a fixed size without a texture.
class Box : public Quenby::UI::RectWidget {
public:
    Box(int x, int y, int size, std::vector<int>& clicks)
        : RectWidget([&clicks](std::any id) { clicks.push_back(std::any_cast<int>(id)); }, x, y, ""), size(size) {}
    Rectangle GetBoundsAt(Point offset) const override {
        return Rectangle(offset.X + int(Position.X) - size / 2, offset.Y + int(Position.Y) - size / 2, size, size);
    }
    void SetTexture(Quenby::Content::ContentCache&) override {}
    int size;
};

class ScrollPanelTest : public EngineTest::EngineContentFixture {
protected:
    void WriteContent() override {
        WriteImage("iPhone/thumb", 10, 40, {255, 255, 255, 255});
        WriteImage("iPhone/track", 8, 100, {255, 255, 255, 255});
    }
    void SetUp() override {
        EngineContentFixture::SetUp();
        clock.SetElapsedSeconds(1.0f / 60.0f);
        input = std::make_unique<Quenby::Input::InputState>(nullptr);
    }
    void TearDown() override {
        TouchPanel::TouchReleased(1, 0, 0, true);
        input->Update(clock);
        input->Update(clock);
        EngineContentFixture::TearDown();
    }
    // One update on the virtual clock: the input snapshot, then the panel.
    void Frame(ScrollPanel& panel) {
        input->Update(clock);
        panel.HandleInput(clock, *input);
        offsets.push_back(panel.GetOffset());
    }
    // A finger put down at (x, y), moved by (dx, dy) on each of `frames` updates and lifted.
    void Drag(ScrollPanel& panel, int x, int y, int dx, int dy, int frames) {
        TouchPanel::TouchPressed(1, x, y);
        Frame(panel);
        for (int i = 0; i < frames; ++i) {
            x += dx;
            y += dy;
            TouchPanel::TouchMoved(1, x, y);
            Frame(panel);
        }
        TouchPanel::TouchReleased(1, x, y, false);
        Frame(panel);
    }
    // A quick stroke: the finger leaves the screen while it moves.
    void Swipe(ScrollPanel& panel, int x, int y, int dx) {
        TouchPanel::TouchPressed(1, x, y);
        Frame(panel);
        TouchPanel::TouchMoved(1, x + dx, y);
        Frame(panel);
        TouchPanel::TouchReleased(1, x + 2 * dx, y, false);
        Frame(panel);
        Frame(panel);
    }
    void Idle(ScrollPanel& panel, int frames) {
        for (int i = 0; i < frames; ++i) Frame(panel);
    }
    float LargestStep(int axis) const {
        float largest = 0.0f;
        for (size_t i = 1; i < offsets.size(); ++i)
            largest = std::max(largest, std::fabs(axis == 0 ? offsets[i].X - offsets[i - 1].X : offsets[i].Y - offsets[i - 1].Y));
        return largest;
    }

    Quenby::Utilities::GameClock clock;
    std::unique_ptr<Quenby::Input::InputState> input;
    std::vector<Vector2> offsets;
};

// A panel over a strip of content, dragged on the virtual clock: how far it moves, how fast, and where it
// stops. The finger moving left moves the window right through the content (the offset grows).
struct DragCase {
    const char* name;
    int contentWidth, contentHeight, axes;
    int dx, dy, frames;
    float startX;           // offset before the drag
    float largestStep;      // the largest movement in one update
    float finalX, finalY;   // where the content rests
    float tolerance;
};

TEST_F(ScrollPanelTest, DragsGlideBrakeAndClampAsTheTableSays) {
    const DragCase cases[] = {
        // Speeds 2, 3.8, 5.42, ... toward 20 an update while dragging, 10 % less on the release update
        // (the finger is still there and does not move), then 2 % less an update until below 2.
        {"a slow drag glides on and stops", 4000, 320, ScrollPanel::Horizontal, -10, 0, 10, 0.0f, 13.026f, 569.88f, 0.0f, 0.05f},
        {"a fast drag moves at most 50 an update", 8000, 320, ScrollPanel::Horizontal, -40, 0, 11, 0.0f, 50.0f, 2749.75f, 0.0f, 0.05f},
        {"the right edge stops it with no speed left", 600, 320, ScrollPanel::Horizontal, -40, 0, 11, 0.0f, 32.761f, 120.0f, 0.0f, 0.0f},
        {"the left edge pins it at 0", 4000, 320, ScrollPanel::Horizontal, 40, 0, 11, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"a drag back from the middle", 4000, 320, ScrollPanel::Horizontal, 10, 0, 10, 2000.0f, 13.026f, 1430.12f, 0.0f, 0.05f},
        {"content as wide as the window never scrolls", 480, 320, ScrollPanel::Horizontal, -40, 0, 11, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"content narrower than the window stays at 0", 300, 320, ScrollPanel::Horizontal, -40, 0, 11, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"a vertical panel ignores sideways drags", 4000, 4000, ScrollPanel::Vertical, -40, 0, 11, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"a vertical panel follows an upward drag", 480, 4000, ScrollPanel::Vertical, 0, -10, 10, 0.0f, 13.026f, 0.0f, 569.88f, 0.05f},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        offsets.clear();
        ScrollPanel panel(0, 0, c.contentWidth, c.contentHeight, 0, 0, 480, 320, c.axes);
        panel.SetOffset(Vector2(c.startX, 0.0f));
        offsets.push_back(panel.GetOffset());
        // Every drag stays on the screen.
        Drag(panel, c.dx > 0 ? 10 : 470, c.dy < 0 ? 310 : 10, c.dx, c.dy, c.frames);
        Idle(panel, 600);
        EXPECT_NEAR(LargestStep(c.axes == ScrollPanel::Vertical ? 1 : 0), c.largestStep, 0.01f);
        EXPECT_LE(LargestStep(0), 50.0f);
        EXPECT_NEAR(panel.GetOffset().X, c.finalX, c.tolerance);
        EXPECT_NEAR(panel.GetOffset().Y, c.finalY, c.tolerance);
        EXPECT_EQ(panel.GetVelocity(), Vector2(0.0f, 0.0f));
        EXPECT_FALSE(panel.IsMoving());
        EXPECT_EQ(panel.GetWindow().X, int(panel.GetOffset().X));
    }
}

TEST_F(ScrollPanelTest, TheSpeedEasesTowardTheFingerThenLosesTwoPercentAnUpdate) {
    ScrollPanel panel(0, 0, 4000, 320, 0, 0, 480, 320, ScrollPanel::Horizontal);
    offsets.push_back(panel.GetOffset());
    Drag(panel, 400, 300, -10, 0, 3);
    // Down (no movement yet), then speeds 2, 3.8 and 5.42; the release update brakes toward the still
    // finger (4.878), the next ones by 2 %.
    ASSERT_EQ(offsets.size(), 6u);
    EXPECT_FLOAT_EQ(offsets[2].X, 2.0f);
    EXPECT_FLOAT_EQ(offsets[3].X, 5.8f);
    EXPECT_NEAR(offsets[4].X, 11.22f, 1e-4);
    EXPECT_NEAR(offsets[5].X - offsets[4].X, 4.878f, 1e-4);
    const float before = panel.GetVelocity().X;
    Frame(panel);
    EXPECT_NEAR(panel.GetVelocity().X, before * 0.98f, 1e-4);
    // The glide ends when the speed falls under 2.
    Idle(panel, 200);
    EXPECT_EQ(panel.GetVelocity().X, 0.0f);
}

TEST_F(ScrollPanelTest, LockedPanelsAndTheExclusionAreaDoNotDrag) {
    ScrollPanel locked(0, 0, 4000, 320, 0, 0, 480, 320, ScrollPanel::Horizontal);
    locked.SetLocked(true);
    Drag(locked, 400, 300, -20, 0, 10);
    EXPECT_EQ(locked.GetOffset().X, 0.0f);

    ScrollPanel excluded(0, 0, 4000, 320, 0, 0, 480, 320, ScrollPanel::Horizontal);
    excluded.SetExclusionRect(Rectangle(300, 200, 200, 200));
    Drag(excluded, 400, 300, -20, 0, 4);
    EXPECT_EQ(excluded.GetOffset().X, 0.0f);
}

TEST_F(ScrollPanelTest, AWidgetScrolledOutOfTheWindowGetsNoTouch) {
    std::vector<int> clicks;
    ScrollPanel panel(0, 0, 2000, 320, 0, 0, 480, 320, ScrollPanel::Horizontal);
    panel.AddWidget(std::make_shared<Box>(100, 100, 60, clicks));
    panel.AddWidget(std::make_shared<Box>(700, 100, 60, clicks));
    // A tap at (100, 100) reaches widget 0; with the content moved 600 along it reaches widget 1.
    auto tap = [&](int x, int y) {
        TouchPanel::TouchPressed(1, x, y);
        Frame(panel);
        TouchPanel::TouchReleased(1, x, y, false);
        Frame(panel);
        Frame(panel);
    };
    tap(100, 100);
    EXPECT_EQ(clicks, std::vector<int>{0});
    panel.SetOffset(Vector2(600.0f, 0.0f));
    Frame(panel);
    clicks.clear();
    tap(100, 100);
    EXPECT_EQ(clicks, std::vector<int>{1});
}

// A carousel of three screen-wide pages.
class CarouselTest : public ScrollPanelTest {
protected:
    void SetUp() override {
        ScrollPanelTest::SetUp();
        carousel = std::make_unique<ZellCore::UI::ListScrollPanel>(0, 0, 3 * 480, 320, 0, 0, 480, 320, ScrollPanel::Horizontal);
        for (int i = 0; i < 3; ++i) carousel->AddWidget(std::make_shared<Box>(240 + 480 * i, 160, 100, clicks));
        carousel->SetSelectionChanged([this] { ++changes; });
    }
    void Key(Corbel::Framework::Input::Keys key) {
        Corbel::Framework::Input::Keyboard::SetKeyState(key, true);
        Frame(*carousel);
        Corbel::Framework::Input::Keyboard::SetKeyState(key, false);
        Frame(*carousel);
    }
    std::unique_ptr<ZellCore::UI::ListScrollPanel> carousel;
    std::vector<int> clicks;
    int changes = 0;
};

TEST_F(CarouselTest, EachItemHasTheStopThatCentresIt) {
    EXPECT_EQ(carousel->GetStops(), (std::vector<int>{0, 480, 960}));
    carousel->JumpTo(2);
    Frame(*carousel);
    EXPECT_EQ(carousel->GetOffset().X, 960.0f);
    EXPECT_EQ(changes, 0);  // a jump is not a selection
    carousel->JumpTo(3);
    carousel->JumpTo(-1);
    Frame(*carousel);
    EXPECT_EQ(carousel->GetCurrentIndex(), 2);
}

TEST_F(CarouselTest, ASelectionSlidesForThreeQuartersOfASecondWithSmootherstep) {
    carousel->Select(1);
    EXPECT_EQ(changes, 1);
    for (int frame = 1; frame <= 45; ++frame) {
        Frame(*carousel);
        const double t = std::min(1.0, frame / 60.0 / 0.75);
        const double s = t * t * t * (10 + t * (6 * t - 15));
        ASSERT_NEAR(carousel->GetOffset().X, 480.0 * s, 0.05) << frame;
        if (frame < 44) {
            EXPECT_FALSE(carousel->IsSettled()) << frame;
            EXPECT_TRUE(frame == 1 || carousel->IsMoving()) << frame;
        }
    }
    Frame(*carousel);
    EXPECT_TRUE(carousel->IsSettled());
    EXPECT_EQ(carousel->GetOffset().X, 480.0f);
    Frame(*carousel);
    EXPECT_FALSE(carousel->IsMoving());
}

TEST_F(CarouselTest, SwipesAndArrowKeysStepOneItemAndStopAtTheEnds) {
    using Corbel::Framework::Input::Keys;
    // A swipe to the right and the left arrow on the first item do nothing.
    Swipe(*carousel, 200, 160, 40);
    Key(Keys::Left);
    Idle(*carousel, 60);
    EXPECT_EQ(carousel->GetCurrentIndex(), 0);
    EXPECT_EQ(carousel->GetOffset().X, 0.0f);
    EXPECT_EQ(changes, 0);
    // A swipe to the left goes on to the next item; the right arrow to the last.
    Swipe(*carousel, 300, 160, -40);
    Idle(*carousel, 60);
    EXPECT_EQ(carousel->GetCurrentIndex(), 1);
    EXPECT_EQ(carousel->GetOffset().X, 480.0f);
    Key(Keys::Right);
    Key(Keys::Right);
    Idle(*carousel, 60);
    EXPECT_EQ(carousel->GetCurrentIndex(), 2);
    EXPECT_EQ(carousel->GetOffset().X, 960.0f);
    EXPECT_EQ(changes, 2);
    // Enter clicks the item in view.
    Key(Keys::Enter);
    EXPECT_EQ(clicks, std::vector<int>{2});
}

// One finger path fed as a window feeds it at 5, 20 and 60 frames a second: at each frame the touch panel's
// reading of the finger, then that frame's updates (60 / fps of them, as the game loop runs them). The finger
// moves from x = 400 at a steady speed until `stops` and comes up there at `lifts` (seen at the first frame
// at or after it). Fast strokes turn the carousel to the next world at every rate, lifted at once or a frame
// or two after the last move; slow ones turn it at none.
TEST_F(CarouselTest, OneFingerPathTurnsTheCarouselAlikeAtFiveTwentyAndSixtyFramesASecond) {
    struct Path {
        const char* name;
        double speed, stops, lifts;  // units a second; seconds
        bool turns;
    } paths[] = {
        {"fast, lifted while moving", -900, 0.4, 0.4, true},
        {"fast, lifted a little after", -900, 0.4, 0.45, true},
        {"fast over a short stroke", -1500, 0.2, 0.2, true},
        {"slow", -300, 0.6, 0.6, false},
        {"slow, lifted a little after", -450, 0.4, 0.45, false},
        {"fast, lifted after a rest", -900, 0.4, 0.8, false},
    };
    for (const Path& path : paths)
        for (const int fps : {5, 20, 60}) {
            SCOPED_TRACE(testing::Message() << path.name << " at " << fps << " frames a second");
            carousel->JumpTo(0);
            Idle(*carousel, 2);
            changes = 0;
            auto at = [&](double t) { return int(std::lround(400 + path.speed * std::min(t, path.stops))); };
            for (int frame = 0;; ++frame) {
                const double t = double(frame) / fps;
                const bool lifted = t >= path.lifts - 1e-9;
                if (lifted)
                    TouchPanel::TouchReleased(1, at(path.lifts), 160, false);
                else if (frame == 0)
                    TouchPanel::TouchPressed(1, at(t), 160);
                else
                    TouchPanel::TouchMoved(1, at(t), 160);
                Idle(*carousel, 60 / fps);
                if (lifted) break;
            }
            Idle(*carousel, 60);
            EXPECT_EQ(carousel->GetCurrentIndex(), path.turns ? 1 : 0);
            EXPECT_EQ(changes, path.turns ? 1 : 0);
        }
}

// One finger path as a window delivers it at 5, 20 and 60 frames a second: the pointer's events, one every 8 ms
// and each with the time the host took it, pile up while a frame runs and reach the touch panel as the next one
// begins; then that frame's updates run (60 / fps of them). The finger goes down at x = 400, rests there for a
// while or not, and moves left at a steady speed, lifted as it stops; the stroke starts at eight points through a
// frame. Quick strokes turn the carousel to the next world at every rate and from every start, slow ones at none.
TEST_F(CarouselTest, AFingerPathByItsEventTimesTurnsTheCarouselAlikeAtFiveTwentyAndSixtyFramesASecond) {
    struct Path {
        const char* name;
        double length, seconds;
        bool turns;
        double rest = 0.0;  // at the press point before it moves
    } paths[] = {
        {"fast: 160 in 100 ms", 160, 0.1, true},
        {"quick: 144 in 120 ms", 144, 0.12, true},
        {"long: 320 in 200 ms", 320, 0.2, true},
        {"slow: 267 a second", 160, 0.6, false},
        {"slow: 400 a second", 160, 0.4, false},
        {"fast after a rest of 150 ms", 160, 0.1, true, 0.15},
        {"quick after a rest of 60 ms", 144, 0.12, true, 0.06},
        {"slow after a rest of 300 ms", 160, 0.4, false, 0.3},
    };
    struct Event {
        double time;
        int x;
        bool last;
    };
    for (const Path& path : paths)
        for (const int fps : {5, 20, 60})
            for (int phase = 0; phase < 8; ++phase) {
                SCOPED_TRACE(testing::Message() << path.name << " at " << fps << " frames a second, starting "
                                                << phase << "/8 into a frame");
                carousel->JumpTo(0);
                Idle(*carousel, 2);
                changes = 0;
                const double frame = 1.0 / fps, down = 10.0 + phase * frame / 8;
                std::vector<Event> events{{down, 400, false}};
                for (double t = 0.008; t < path.seconds + 0.008; t += 0.008) {
                    const double at = std::min(t, path.seconds);
                    events.push_back(
                        {down + path.rest + at, int(std::lround(400 - path.length * at / path.seconds)), false});
                }
                events.push_back({events.back().time, events.back().x, true});
                size_t next = 0;
                for (double now = 10.0; next < events.size(); now += frame) {
                    for (; next < events.size() && events[next].time <= now; ++next) {
                        const Event& e = events[next];
                        if (next == 0) TouchPanel::TouchPressed(1, e.x, 160, e.time);
                        else if (e.last) TouchPanel::TouchReleased(1, e.x, 160, false, e.time);
                        else TouchPanel::TouchMoved(1, e.x, 160, e.time);
                    }
                    Idle(*carousel, 60 / fps);
                }
                Idle(*carousel, 60);
                EXPECT_EQ(carousel->GetCurrentIndex(), path.turns ? 1 : 0);
                EXPECT_EQ(changes, path.turns ? 1 : 0);
            }
}

// A disabled item's button refuses Enter as it refuses a tap: no click, its refusal answer instead.
TEST_F(CarouselTest, EnterOnADisabledItemIsRefusedLikeATap) {
    using Corbel::Framework::Input::Keys;
    class Refusing : public Quenby::UI::ButtonWidget {
    public:
        Refusing(std::vector<int>& clicks, int& refusals)
            : ButtonWidget(Vector2(720, 160), "", [&clicks](std::any id) { clicks.push_back(std::any_cast<int>(id)); }, ""),
              refusals(refusals) {}
        void OnIgnoredTap() override { ++refusals; }
        int& refusals;
    };
    int refusals = 0;
    ZellCore::UI::ListScrollPanel pages(0, 0, 2 * 480, 320, 0, 0, 480, 320, ScrollPanel::Horizontal);
    pages.AddWidget(std::make_shared<Box>(240, 160, 100, clicks));
    auto locked = std::make_shared<Refusing>(clicks, refusals);
    locked->Disable();
    pages.AddWidget(locked);
    auto key = [&](Keys k) {
        Corbel::Framework::Input::Keyboard::SetKeyState(k, true);
        Frame(pages);
        Corbel::Framework::Input::Keyboard::SetKeyState(k, false);
        Frame(pages);
    };
    key(Keys::Right);
    key(Keys::Enter);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(refusals, 1);
    locked->Enable();
    key(Keys::Enter);
    EXPECT_EQ(clicks, std::vector<int>{1});
    EXPECT_EQ(refusals, 1);
}

// A vertical list with its scroll bar.
TEST_F(ScrollPanelTest, TheScrollBarShowsWhileTouchedAndFadesTwoSecondsAfter) {
    ZellCore::UI::ScrollPanelB list(0, 40, 480, 1000, 0, 40, 480, 280, ScrollPanel::Vertical, "thumb", "track");
    list.LoadContent(*cache);
    EXPECT_EQ(list.GetThumbPosition(), Vector2(480.0f - 10 - 5, 40.0f));
    EXPECT_EQ(list.GetTrackRectangle(), Rectangle(480 - 8, 40, 8, 280));
    TouchPanel::TouchPressed(1, 200, 200);
    for (int i = 0; i < 30; ++i) Frame(list);
    EXPECT_GT(list.GetBarAlpha(), 0.95f);
    TouchPanel::TouchReleased(1, 200, 200, false);
    for (int i = 0; i < 118; ++i) Frame(list);
    EXPECT_GT(list.GetBarAlpha(), 0.95f);  // still within 2 s of the touch
    for (int i = 0; i < 60; ++i) Frame(list);
    EXPECT_LT(list.GetBarAlpha(), 0.01f);

    // The thumb runs down the window as the list scrolls: 720 of content over 240 of track.
    list.SetOffset(Vector2(0.0f, 360.0f));
    ASSERT_TRUE(list.ThumbDrawPosition().has_value());
    EXPECT_FLOAT_EQ(list.ThumbDrawPosition()->Y, 40.0f + 120.0f);
}

TEST_F(ScrollPanelTest, AListThatExactlyFitsItsWindowHasNoThumbToPlace) {
    ZellCore::UI::ScrollPanelB list(0, 40, 480, 280, 0, 40, 480, 280, ScrollPanel::Vertical, "thumb", "track");
    list.LoadContent(*cache);
    Frame(list);
    EXPECT_FALSE(list.ThumbDrawPosition().has_value());
    batch->Begin();
    batch->End();
    list.Draw(*batch);  // draws the track only, no NaN position
}

}  // namespace
