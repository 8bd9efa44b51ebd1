/*
 * Drives menu buttons through simulated touches and checks when a tap clicks, is refused or raises
 * an alert, and where a level button's stars sit. A tap goes into the static touch panel, is
 * picked up by the input state on the next frame and is then handed to the widget panel; a click
 * comes back through a callback that stores the widget's id. The alert view is static too, so it
 * is reset around each test.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <vector>

#include "engine/Input/InputState.h"
#include "engine/UI/WidgetPanel.h"
#include "engine/Utilities/GameClock.h"
#include "framework/input/TouchPanel.h"
#include "game/UI/ButtonWidget.h"
#include "platform/alerts/AlertView.h"
#include "tests/engine/display/EngineContentFixture.h"

namespace {

using Corbel::Framework::Vector2;
using Corbel::Framework::Input::Touch::TouchPanel;

class ButtonWidgetTest : public EngineTest::EngineContentFixture {
protected:
    // The files go under "iPhone/", while the buttons ask for the bare names.
    void WriteContent() override {
        WriteImage("iPhone/button", 100, 60, {255, 255, 255, 255});
        WriteImage("iPhone/lock", 40, 40, {255, 255, 255, 255});
        WriteImage(std::string("iPhone/") + ZellCore::UI::ButtonWidgetB::StarTexture, 16, 16, {255, 255, 255, 255});
    }
    void SetUp() override {
        EngineContentFixture::SetUp();
        Platform::AlertView::Reset();
        clock.SetElapsedSeconds(1.0f / 60.0f);
        input = std::make_unique<Quenby::Input::InputState>(nullptr);
    }
    void TearDown() override {
        Platform::AlertView::Reset();
        EngineContentFixture::TearDown();
    }
    void Tap(Quenby::UI::WidgetPanel& panel, int x, int y) {
        // The press gets a frame of its own, so the input state sees the finger down before it
        // sees it lifted.
        TouchPanel::TouchPressed(1, x, y);
        Frame(panel);
        TouchPanel::TouchReleased(1, x, y, false);
        Frame(panel);
        Frame(panel);
    }
    void Frame(Quenby::UI::WidgetPanel& panel) {
        // The input must be updated first, or the panel would act on the previous frame's touches.
        input->Update(clock);
        panel.HandleInput(clock, *input);
    }
    Quenby::Utilities::GameClock clock;
    std::unique_ptr<Quenby::Input::InputState> input;
    std::vector<int> clicks;
    // The id arrives as std::any and must hold exactly an int, otherwise any_cast throws. The
    // lambda captures the fixture, which outlives the panels local to each test.
    Quenby::UI::WidgetCallback record = [this](std::any id) { clicks.push_back(std::any_cast<int>(id)); };
};

TEST_F(ButtonWidgetTest, ADisabledButtonNeverClicksUntilEnabledAgain) {
    Quenby::UI::WidgetPanel panel;
    auto button = std::make_shared<Quenby::UI::ButtonWidget>(Vector2(240, 160), "button", record, "lock");
    panel.Add(button);
    panel.LoadContent(*cache);
    button->Disable();
    Tap(panel, 240, 160);  // the refusal sound (absent here: logged and skipped)
    EXPECT_TRUE(clicks.empty());
    button->Enable();
    Tap(panel, 240, 160);
    // A single entry shows that the refused tap was dropped, not kept and delivered on enabling.
    // The id is 0 for the panel's first widget.
    EXPECT_EQ(clicks, std::vector<int>{0});
}

TEST_F(ButtonWidgetTest, ALockedLevelButtonExplainsByAnAlertInsteadOfClicking) {
    Quenby::UI::WidgetPanel panel;
    // This button is placed by fractions of the screen: 0.5, 0.5 is the point (240, 160) tapped
    // below.
    auto level = std::make_shared<ZellCore::UI::ButtonWidgetB>(0.5f, 0.5f, "button", record, "lock", "7", 2, 3);
    panel.Add(level);
    panel.LoadContent(*cache);
    level->Lock();
    Tap(panel, 240, 160);
    EXPECT_TRUE(clicks.empty());
    ASSERT_TRUE(Platform::AlertView::IsShown());
    EXPECT_EQ(Platform::AlertView::Current().Title, ZellCore::UI::ButtonWidgetB::LockedTitle);
    Platform::AlertView::Answer(0);
    // Clearing the lock is enough to make the button clickable; no separate Enable call is needed.
    level->SetLocked(false);
    Tap(panel, 240, 160);
    EXPECT_EQ(clicks, std::vector<int>{0});
    // Drawn locked, unlocked and disabled without a fault.
    batch->Begin();
    level->Draw(*batch);
    level->Disable();
    level->Draw(*batch);
    level->Lock();
    level->Draw(*batch);
    batch->End();
}

TEST_F(ButtonWidgetTest, StarsSitByTheDisplayScale) {
    Quenby::Platform::DeviceInfo::DisplayScale = 2.0f;
    // The offset is (-70 + 35 * index) / DisplayScale, so star 1 at scale 2 gives -35 / 2 = -17.5.
    EXPECT_EQ(ZellCore::UI::ButtonWidgetB::StarOffset(0).X, -35.0f);
    EXPECT_EQ(ZellCore::UI::ButtonWidgetB::StarOffset(1).X, -17.5f);
    EXPECT_EQ(ZellCore::UI::ButtonWidgetB::StarOffset(2).X, 0.0f);
    // Running the 1.0 case last also leaves the static scale at 1.0 for later tests.
    Quenby::Platform::DeviceInfo::DisplayScale = 1.0f;
    EXPECT_EQ(ZellCore::UI::ButtonWidgetB::StarOffset(0).X, -70.0f);
    EXPECT_EQ(ZellCore::UI::ButtonWidgetB::StarOffset(1).X, -35.0f);
    EXPECT_EQ(ZellCore::UI::ButtonWidgetB::StarOffset(2).X, 0.0f);
}

}  // namespace
