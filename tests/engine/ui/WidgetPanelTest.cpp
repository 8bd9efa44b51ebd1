/*
 * Feeds simulated touches through the input state into a WidgetPanel and checks which widgets
 * react, what they draw and which ids they report. Each helper posts a touch event to the static
 * TouchPanel and then runs a frame, in which the input snapshot is refreshed before the panel
 * reads it. Clicks come back through the shared record callback, which collects widget ids in the
 * order they fire. The buttons are centred on their positions and sized by their images, so the
 * touch points in the tests are chosen from those sizes.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <vector>

#include "engine/Input/InputState.h"
#include "engine/UI/Widget.h"
#include "engine/UI/WidgetPanel.h"
#include "engine/Utilities/GameClock.h"
#include "framework/input/TouchPanel.h"
#include "tests/engine/display/EngineContentFixture.h"

using Corbel::Framework::Color;
using Corbel::Framework::Point;
using Corbel::Framework::Vector2;
using Corbel::Framework::Input::Touch::TouchPanel;
using Quenby::UI::RectWidget;
using Quenby::UI::RoundToggleWidget;
using Quenby::UI::RoundWidget;
using Quenby::UI::Widget;
using Quenby::UI::WidgetPanel;

namespace {
// Counts ignored taps.
class CountingButton : public RectWidget {
public:
    using RectWidget::RectWidget;
    void OnIgnoredTap() override { ++ignoredTaps; }
    int ignoredTaps = 0;
};

class WidgetPanelTest : public EngineTest::EngineContentFixture {
protected:
    void WriteContent() override {
        // A button made from this image reaches 50 to each side of its position and 20 above and
        // below.
        WriteImage("iPhone/button", 100, 40, {255, 255, 255, 255});
        WriteImage("iPhone/round", 64, 64, {255, 255, 255, 255});
        WriteImage("iPhone/round_on", 32, 32, {255, 255, 255, 255});
    }
    void SetUp() override {
        EngineContentFixture::SetUp();
        clock.SetElapsedSeconds(1.0f / 60.0f);
        input = std::make_unique<Quenby::Input::InputState>(nullptr);
    }
    void TearDown() override {
        // TouchPanel is static, so a finger a test left down would still be there for the next
        // one. The two updates let the release pass through the input state while it still exists.
        TouchPanel::TouchReleased(1, 0, 0, true);
        input->Update(clock);
        input->Update(clock);
        EngineContentFixture::TearDown();
    }

    // One frame: the touch events of the frame, then the input snapshot and the panel's input.
    void Frame(WidgetPanel& panel) {
        input->Update(clock);
        panel.HandleInput(clock, *input);
    }
    void Down(WidgetPanel& panel, int x, int y) {
        TouchPanel::TouchPressed(1, x, y);
        Frame(panel);
    }
    void Move(WidgetPanel& panel, int x, int y) {
        TouchPanel::TouchMoved(1, x, y);
        Frame(panel);
    }
    void Up(WidgetPanel& panel, int x, int y) {
        TouchPanel::TouchReleased(1, x, y, false);
        Frame(panel);
        Frame(panel);  // the tap is reported on the update after the release
    }

    Quenby::Utilities::GameClock clock;
    std::unique_ptr<Quenby::Input::InputState> input;
    std::vector<int> clicks;
    // The any must hold an int, or any_cast throws; the panel's ids are ints counted from 0 in the
    // order of adding.
    Quenby::UI::WidgetCallback record = [this](std::any id) { clicks.push_back(std::any_cast<int>(id)); };
};

TEST_F(WidgetPanelTest, TapOnAPressedButtonReportsItsIdAndOtherTapsDoNot) {
    // The three buttons cover x 10 to 110, 150 to 250 and 290 to 390, all at y 30 to 70.
    WidgetPanel panel;
    auto left = std::make_shared<CountingButton>(record, 60, 50, "button");
    auto middle = std::make_shared<CountingButton>(record, 200, 50, "button");
    auto right = std::make_shared<CountingButton>(record, 340, 50, "button");
    panel.Add(left);
    panel.Add(middle);
    panel.Add(right);
    panel.LoadContent(*cache);
    EXPECT_EQ(right->Id, 2);
    EXPECT_TRUE(panel.ContainsTexture("button"));
    EXPECT_FALSE(panel.ContainsTexture("Button"));

    Down(panel, 340, 50);
    EXPECT_TRUE(right->IsPressed());
    // The finger lifts five pixels away from where it went down, still on the button, so it counts
    // as a tap.
    Up(panel, 345, 55);
    EXPECT_EQ(clicks, std::vector<int>{2});

    // Down outside, slide onto the middle button, lift: cancelled until release.
    Down(panel, 200, 200);
    Move(panel, 200, 50);
    // Being over a button and pressing it are separate states: the press has to begin on the
    // button.
    EXPECT_FALSE(middle->IsPressed());
    EXPECT_TRUE(middle->IsOver);
    Up(panel, 200, 50);
    EXPECT_EQ(clicks, std::vector<int>{2});

    // A short slide from just below the button is still a tap, over a button that was never pressed.
    Down(panel, 200, 78);
    Move(panel, 200, 66);
    Up(panel, 200, 66);
    EXPECT_EQ(clicks, std::vector<int>{2});
    EXPECT_EQ(middle->ignoredTaps, 1);

    Down(panel, 60, 50);
    Up(panel, 60, 50);
    EXPECT_EQ(clicks, (std::vector<int>{2, 0}));
}

TEST_F(WidgetPanelTest, HiddenWidgetsNeitherTakeInputNorDrawAndShowRestoresHomePositions) {
    WidgetPanel panel;
    auto a = std::make_shared<RectWidget>(record, 60, 50, "button");
    auto b = std::make_shared<RectWidget>(record, 200, 50, "button");
    panel.Add(a);
    panel.Add(b);
    panel.LoadContent(*cache);
    // The argument is the id from the order of adding, so 1 is b.
    panel.HideWidget(1);
    Down(panel, 200, 50);
    Up(panel, 200, 50);
    EXPECT_TRUE(clicks.empty());

    batch->Begin();
    panel.Draw(*batch);
    // One quad per drawn button: a is counted and the hidden b is not.
    EXPECT_EQ(batch->QuadCount(), 1);
    batch->End();

    a->SetOffset(30, 5);
    EXPECT_EQ(a->Position, Vector2(90.0f, 55.0f));
    panel.Hide();
    EXPECT_FALSE(panel.IsVisible);
    // Show does more than undo Hide: it also brings back b, which was hidden on its own, and drops
    // the offset of a.
    panel.Show();
    EXPECT_TRUE(b->IsVisible);
    EXPECT_EQ(a->Position, Vector2(60.0f, 50.0f));
}

TEST_F(WidgetPanelTest, ClickHandlersMayAddWidgetsToTheirPanelOrEmptyIt) {
    WidgetPanel panel;
    // Runs while the panel is still inside HandleInput. Sixteen additions to a list of one would
    // normally force contiguous storage to move, so the panel must not rely on references into its
    // list across a click. The new widgets sit at (400, 300), away from the touch.
    auto grow = [&](std::any) {
        for (int i = 0; i < 16; ++i) {
            panel.Add(std::make_shared<RectWidget>(record, 400, 300, "button"));
        }
    };
    panel.Add(std::make_shared<RectWidget>(grow, 60, 50, "button"));
    panel.LoadContent(*cache);
    Down(panel, 60, 50);
    Up(panel, 60, 50);
    EXPECT_EQ(panel.Count(), 17);

    WidgetPanel other;
    // The panel holds the last shared pointers to these widgets, so clearing the list drops the
    // panel's hold on the very button whose callback is running. That button has to stay alive
    // until the callback returns.
    other.Add(std::make_shared<RectWidget>([&](std::any) { other.GetWidgets().clear(); }, 60, 50, "button"));
    other.Add(std::make_shared<RectWidget>(record, 200, 50, "button"));
    other.LoadContent(*cache);
    Down(other, 60, 50);
    Up(other, 60, 50);
    EXPECT_EQ(other.Count(), 0);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(WidgetPanelTest, PressedButtonIsDrawnWithThePressedTint) {
    WidgetPanel panel;
    auto button = std::make_shared<RectWidget>(record, 240, 160, "button");
    panel.Add(button);
    panel.LoadContent(*cache);
    // The button image is white and the target is cleared to black, so the pixel read back is the
    // tint itself.
    auto draw = [&] {
        device->Clear(Color(0, 0, 0, 255));
        batch->Begin();
        panel.Draw(*batch);
        batch->End();
        return PixelAt(240, 160);
    };
    EXPECT_NEAR(draw()[0], 255, 1);
    Down(panel, 240, 160);
    const auto pressed = draw();
    EXPECT_NEAR(pressed[0], 180, 1);
    EXPECT_NEAR(pressed[2], 180, 1);
    Up(panel, 240, 160);
    EXPECT_NEAR(draw()[0], 255, 1);
    EXPECT_EQ(clicks, std::vector<int>{0});
}

TEST_F(WidgetPanelTest, HitAreasOfRectangularAndRoundButtons) {
    RectWidget rect(record, 200, 100, "button");
    // The hit area is taken from the image size, so the texture must be set before testing hits.
    rect.SetTexture(*cache);
    const Point none(0, 0);
    struct Case {
        Point touch;
        bool hit;
    };
    auto check = [&](Widget& w, std::initializer_list<Case> cases, const char* label) {
        for (const Case c : cases) {
            EXPECT_EQ(w.HitTest(c.touch, none), c.hit) << label << " " << c.touch.X << "," << c.touch.Y;
        }
    };
    // Edges are included: centred on (200, 100), the area runs from 150 to 250 and from 80 to 120.
    check(rect, {{{150, 80}, true}, {{250, 120}, true}, {{149, 80}, false}, {{250, 121}, false}}, "plain");
    rect.GrowHitArea(Point(10, 5));
    check(rect, {{{140, 75}, true}, {{260, 125}, true}, {{139, 75}, false}}, "grown once");
    // Growth adds up over calls: 10 and 5 per side twice gives 130 to 270 and 70 to 130.
    rect.GrowHitArea(Point(10, 5));
    check(rect, {{{130, 70}, true}, {{270, 130}, true}, {{271, 130}, false}}, "grown twice");
    // Moved by (50, 40), the area covers x 180 to 320 and y 110 to 170. Without the offset, x 300
    // would lie beyond 270.
    EXPECT_TRUE(rect.HitTest(Point(300, 150), Point(50, 40)));  // the offset moves the area

    RoundWidget round(record, 100, 100, "round");
    round.SetTexture(*cache);
    // The radius is 32, half the image width. (122, 122) is about 31.1 from the centre and hits;
    // (124, 124) is about 33.9 away and misses.
    check(round, {{{132, 100}, true}, {{133, 100}, false}, {{122, 122}, true}, {{124, 124}, false}}, "round");
    // The radius grows by the X value to 42; the 99 in Y does not widen it, as the miss at x 143
    // shows.
    round.GrowHitArea(Point(10, 99));
    check(round, {{{142, 100}, true}, {{143, 100}, false}, {{100, 58}, true}}, "round grown");
}

TEST_F(WidgetPanelTest, ToggleFlipsOnClickAndItsOnImageEasesTowardTheState) {
    // The toggle's position is given as fractions of the screen, so the resolution must be known:
    // half of 480x320 is (240, 160).
    Quenby::Display::Screen::SetResolution(480, 320);
    WidgetPanel panel;
    auto toggle = std::make_shared<RoundToggleWidget>(record, 0.5f, 0.5f, "round", "round_on", true);
    panel.Add(toggle);
    panel.LoadContent(*cache);
    EXPECT_EQ(toggle->Position, Vector2(240.0f, 160.0f));
    EXPECT_EQ(toggle->OnAlpha, 1.0f);
    EXPECT_EQ(toggle->OnOrigin, Vector2(16.0f, 16.0f));

    Down(panel, 240, 160);
    TouchPanel::TouchReleased(1, 240, 160, false);
    Frame(panel);
    Frame(panel);  // the click: now off
    EXPECT_FALSE(toggle->IsOn);
    EXPECT_EQ(clicks, std::vector<int>{0});
    float expected = 1.0f;
    for (int k = 1; k <= 3; ++k) {
        Frame(panel);
        // The frame of the click leaves OnAlpha at 1. Each later frame keeps 85 percent of it
        // while the toggle is off: 0.85, 0.7225, then about 0.614.
        expected *= 0.85f;
        EXPECT_NEAR(toggle->OnAlpha, expected, 1e-5f) << k;
    }
    toggle->TurnOn();
    // Turning the toggle on from code does not run the click callback.
    EXPECT_EQ(clicks.size(), 1u);
    // rfind with position 0 matches at the very start, so this is a prefix test.
    EXPECT_EQ(toggle->ToString().rfind("Quenby.UI.RoundToggleWidget ", 0), 0u) << toggle->ToString();
    EXPECT_NE(toggle->ToString().find("round_on"), std::string::npos);
}

TEST_F(WidgetPanelTest, ClickWithoutACallbackDoesNothing) {
    RectWidget silent(nullptr, 10, 10, "button");
    silent.RaiseClick();
    Widget& asBase = silent;
    EXPECT_EQ(asBase.GetBounds(), Corbel::Framework::Rectangle(10, 10, 0, 0));  // no face loaded yet
}

}  // namespace
