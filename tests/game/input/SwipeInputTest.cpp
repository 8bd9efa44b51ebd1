/*
 * Checks how touches become stick deflections and keys a direction, which input class the engine's
 * game creates, and when a blink timer toggles. The stick tests set the device and screen first,
 * build a SwipeInput, feed it touch points and read the sticks back. Device facts, key states and
 * the input factory are static, so they outlast a test: each test sets what it needs, and the
 * keyboard and factory tests undo their changes at the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/QBGame.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/GameClock.h"
#include "framework/input/KeyboardState.h"
#include "game/Characters/BlinkTimer.h"
#include "game/Input/SwipeInput.h"
#include "platform/host/DeviceFacts.h"

namespace {

using Corbel::Framework::Vector2;
using Corbel::Framework::Input::Keyboard;
using Corbel::Framework::Input::Keys;
using Quenby::Platform::DeviceInfo;
using ZellCore::Input::SwipeInput;

// Has to run before a SwipeInput is built, since the tests read the stick radius and centres
// straight after construction.
void Device(int family, float scale) {
    DeviceInfo::Family = family;
    DeviceInfo::DisplayScale = scale;
    Quenby::Display::Screen::SetResolution(1024, 768);
}

TEST(SwipeInputTest, TabletSticksSitNearTheLowerCornersAndReachFullDeflectionAtAThird) {
    Device(DeviceInfo::FamilyTablet, 1.0f);
    SwipeInput input(nullptr);
    EXPECT_EQ(input.StickRadius, 100.0f);
    EXPECT_EQ(input.LeftCentre, Vector2(100.0f, 468.0f));
    EXPECT_EQ(input.RightCentre, Vector2(924.0f, 468.0f));
    struct Case {
        Vector2 touch;
        Vector2 left;
        Vector2 leftThumb;
    } cases[] = {
        {{130.0f, 468.0f}, {0.9f, 0.0f}, {130.0f, 468.0f}},  // 30 of 100: 0.9
        {{150.0f, 468.0f}, {1.0f, 0.0f}, {150.0f, 468.0f}},
        {{100.0f, 568.0f}, {0.0f, 0.0f}, {100.0f, 468.0f}},  // exactly on the radius: untouched
        {{100.0f, 468.0f}, {0.0f, 0.0f}, {100.0f, 468.0f}},  // exactly at the centre: no deflection
        {{100.0f, 418.0f}, {0.0f, -1.0f}, {100.0f, 418.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.touch.X << "," << c.touch.Y);
        // One input serves every case, so the third also shows that a touch outside the circle
        // resets the stick: the case before it left the stick at 1. Deflection is three times the
        // offset over the radius, capped at 1, so 50 of 100 gives 1.5 and reads 1.
        input.UpdateSticks({c.touch});
        EXPECT_NEAR(input.LeftStick.X, c.left.X, 1e-5f);
        EXPECT_NEAR(input.LeftStick.Y, c.left.Y, 1e-5f);
        EXPECT_FALSE(std::isnan(input.LeftStick.X) || std::isnan(input.LeftThumb.X));
        EXPECT_EQ(input.LeftThumb, c.leftThumb);
        EXPECT_EQ(input.RightStick, Vector2(0.0f, 0.0f));
    }
    // Both touches lie in the left circle. The first alone would leave Y at 0; the second, 30
    // above the centre, gives -0.9.
    input.UpdateSticks({{130.0f, 468.0f}, {100.0f, 438.0f}});
    EXPECT_NEAR(input.LeftStick.Y, -0.9f, 1e-5f) << "a later touch in the same circle wins";
}

TEST(SwipeInputTest, PhoneSticksShareTheTopLeftCorner) {
    Device(DeviceInfo::FamilyPhone, 2.0f);
    SwipeInput input(nullptr);
    EXPECT_EQ(input.StickRadius, 50.0f);
    input.UpdateSticks({{10.0f, 0.0f}});
    // 10 of 50 is 0.2, tripled to 0.6, so the stick's centre is at x = 0.
    EXPECT_NEAR(input.LeftStick.X, 0.6f, 1e-5f);
    EXPECT_EQ(input.LeftStick, input.RightStick);
}

TEST(SwipeInputTest, KeyDirectionLetsDownBeatUpAndLeftBeatRight) {
    Device(DeviceInfo::FamilyTablet, 1.0f);
    SwipeInput input(nullptr);
    Quenby::Utilities::GameClock clock;
    auto direction = [&](std::initializer_list<Keys> down) {
        // A key down in both updates stays held: released and pressed again, it would read up first.
        for (Keys k : {Keys::Up, Keys::Down, Keys::Left, Keys::Right})
            if (std::find(down.begin(), down.end(), k) == down.end()) Keyboard::SetKeyState(k, false);
        for (Keys k : down) Keyboard::SetKeyState(k, true);
        input.Update(clock);
        Vector2 d;
        input.GetKeyDirection(d, Keys::Up, Keys::Down, Keys::Right, Keys::Left);
        return d;
    };
    EXPECT_EQ(direction({}), Vector2(0.0f, 0.0f));
    // Two keys together give a unit vector, 1 / sqrt(2) on each axis, with up negative.
    const Vector2 upRight = direction({Keys::Up, Keys::Right});
    EXPECT_NEAR(upRight.X, 0.7071068f, 1e-6f);
    EXPECT_NEAR(upRight.Y, -0.7071068f, 1e-6f);
    EXPECT_EQ(direction({Keys::Up, Keys::Down}), Vector2(0.0f, 1.0f));
    EXPECT_EQ(direction({Keys::Left, Keys::Right}), Vector2(-1.0f, 0.0f));
    // Releases every arrow key, as key states are static and would reach later tests.
    direction({});
}

class InstalledGame : public Quenby::QBGame {
public:
    using QBGame::CreateInputState;
};

TEST(SwipeInputTest, TheEngineGameMakesTheInstalledInputClass) {
    // The process id keeps runs at the same time out of each other's directory.
    const auto documents = std::filesystem::path(testing::TempDir()) / ("swipe_input_" + std::to_string(::getpid()));
    Quenby::Storage::KeyValueStore::DocumentsPath = documents.string();
    ::Platform::DeviceFacts::SetCurrent(::Platform::DeviceFacts::ForDevice("tablet", "6.1"));
    SwipeInput::Install();
    InstalledGame game;
    auto made = game.CreateInputState();
    EXPECT_NE(dynamic_cast<SwipeInput*>(made.get()), nullptr);
    // The same game object now makes another input, so the factory is consulted at each call, not
    // when the game is built.
    Quenby::QBGame::SetInputFactory(nullptr);
    EXPECT_EQ(dynamic_cast<SwipeInput*>(game.CreateInputState().get()), nullptr);
    std::filesystem::remove_all(documents);
}

TEST(BlinkTimerTest, TogglesOnceMoreThanTheIntervalHasPassedAndDropsTheExcess) {
    ZellCore::BlinkTimer blink(0.5f);
    Quenby::Utilities::GameClock clock;
    clock.SetElapsedSeconds(0.2f);
    blink.Update(clock);
    blink.Update(clock);
    EXPECT_FALSE(blink.GetState());
    // Elapsed time runs 0.2, 0.4, 0.6: only the third update passes 0.5. The 0.1 left over is
    // discarded, so Elapsed restarts at 0.
    blink.Update(clock);
    EXPECT_TRUE(blink.GetState());
    EXPECT_EQ(blink.Elapsed, 0.0f);
    blink.DivideInterval(2.0f);
    EXPECT_EQ(blink.GetInterval(), 0.25f);
}

}  // namespace
