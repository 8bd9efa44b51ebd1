#include <gtest/gtest.h>

#include <string>

#include "framework/input/TouchPanel.h"
#include "game/ScreenNames.h"
#include "game/Screens/Frontend/WorldSelectScreen.h"
#include "game/ZellGame.h"
#include "tests/game/HeadlessGameFixture.h"

namespace {

using Corbel::Framework::Input::Touch::TouchPanel;
using ZellCore::Screens::WorldSelectScreen;

// The game headless on the world selection; touches go to the touch panel frame by frame, as a mouse's do.
class WorldSwipeTest : public ZellCore::Testing::HeadlessGameTest {
protected:
    void SetUp() override {
        OpenHost("world_swipe");
        LaunchToTitle();
        Go(ZellCore::ScreenNames::WorldSelect, std::string("1"));  // world 1 in view
        worlds = dynamic_cast<WorldSelectScreen*>(game->CurrentScreen());
        ASSERT_NE(worlds, nullptr);
        Fire(60);
    }
    void TearDown() override { CloseHost(); }
    WorldSelectScreen* worlds = nullptr;
};

// The button comes up where the last movement ended, one frame after it: the carousel turns to world 2.
TEST_F(WorldSwipeTest, ASwipeLiftedAFrameAfterItsLastMoveTurnsTheCarousel) {
    ASSERT_EQ(worlds->Pages().GetCurrentIndex(), 0);
    TouchPanel::TouchPressed(1, 300, 160);
    Fire();
    TouchPanel::TouchMoved(1, 270, 160);
    Fire();
    TouchPanel::TouchMoved(1, 230, 160);
    Fire();
    TouchPanel::TouchReleased(1, 230, 160, false);
    Fire(60);
    EXPECT_EQ(worlds->Pages().GetCurrentIndex(), 1);
}

}  // namespace
