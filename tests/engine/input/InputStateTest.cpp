#include <gtest/gtest.h>

#include <cmath>

#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "framework/core/Exceptions.h"
#include "framework/input/KeyboardState.h"
#include "framework/input/TouchPanel.h"

using Corbel::Framework::Input::Keyboard;
using Corbel::Framework::Input::Keys;
using Corbel::Framework::Input::Touch::TouchPanel;
using Quenby::Input::InputState;
using Quenby::Platform::DeviceInfo;

namespace {

class InputStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Quenby::Display::Screen::SetResolution(1024, 768);
        DeviceInfo::DisplayScale = 1.0f;
        clock.SetElapsedSeconds(1.0f / 60.0f);
        // Empty the panel of what an earlier test left.
        for (int id = 0; id < 8; ++id) TouchPanel::TouchReleased(id, 0, 0, false);
        TouchPanel::GetState();
        TouchPanel::GetState();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) input.Update(clock);
    }

    Quenby::Utilities::GameClock clock;
    InputState input{nullptr};
};

// Press, one drag of the given length, release where the finger was last seen.
void DragAndRelease(InputState& input, int distance) {
    TouchPanel::TouchPressed(1, 100, 100);
    input.Update(Quenby::Utilities::GameClock());
    TouchPanel::TouchMoved(1, 100 + distance, 100);
    input.Update(Quenby::Utilities::GameClock());
    TouchPanel::TouchReleased(1, 100 + distance, 100, false);
    input.Update(Quenby::Utilities::GameClock());
}

TEST_F(InputStateTest, ATapIsSeenOneUpdateAfterTheReleaseForOneUpdate) {
    TouchPanel::TouchPressed(1, 100, 100);
    Step();
    EXPECT_TRUE(input.IsTouchDown());
    EXPECT_EQ(input.GetTouchDownPoint(0), Corbel::Framework::Point(100, 100));
    for (int index : {-1, 1}) {
        EXPECT_THROW(input.GetTouchPoint(index), Corbel::Framework::ArgumentOutOfRangeException);
        EXPECT_THROW(input.GetTouchDownPoint(index), Corbel::Framework::ArgumentOutOfRangeException);
    }
    Step(59);
    EXPECT_NEAR(input.HoldTime, 1.0f, 1e-5);
    EXPECT_EQ(input.DragVector, Corbel::Framework::Point(0, 0));
    EXPECT_FALSE(input.IsTap());

    TouchPanel::TouchReleased(1, 100, 100, false);
    Step();  // the panel still reports the lifted finger
    EXPECT_EQ(input.TouchCount(), 1);
    EXPECT_FALSE(input.IsTap());
    EXPECT_FALSE(input.IsTouchReleased());
    Step();
    EXPECT_TRUE(input.IsTap());
    EXPECT_TRUE(input.IsTouchReleased());
    EXPECT_EQ(input.HoldTime, 0.0f);
    Step();
    EXPECT_FALSE(input.IsTap());
    EXPECT_FALSE(input.IsTouchReleased());
}

TEST_F(InputStateTest, TapDistanceFollowsTheDisplayScale) {
    const struct {
        float scale;
        int drag;
        bool tap;
    } cases[] = {{1, 24, true}, {1, 25, false}, {1, 30, false}, {2, 30, true}, {2, 49, true}, {2, 50, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " drag " << c.drag);
        DeviceInfo::DisplayScale = c.scale;
        DragAndRelease(input, c.drag);
        Step();
        EXPECT_EQ(input.IsTap(), c.tap);
        EXPECT_TRUE(input.IsTapIn({0, 0, 1024, 768}) == c.tap);
        Step();
    }
}

// A stroke at a steady speed (units an update) for some updates, then lifted where it was last seen: a swipe
// when its last tenth of a second (six updates, or the whole stroke when shorter) was faster than 800 units a
// second. One quick last update does not make a slow stroke a swipe.
TEST_F(InputStateTest, ASwipeIsFastOverTheStrokesLastTenthOfASecond) {
    struct Case {
        const char* name;
        int speed, updates, last;  // the stroke: `updates` moves of `speed`, then one of `last`
        bool swipe;
        float vector;  // SwipeVector.X when a swipe
    } cases[] = {
        {"two quick moves", 10, 1, 21, true, 31.0f},       // 31 units in two updates: 930 a second
        {"just above the speed", 14, 12, 14, true, 84.0f}, // 840 a second
        {"just below it", 13, 12, 13, false, 0.0f},        // 780 a second
        {"fast leftwards", -30, 12, -30, true, -180.0f},
        {"slow with a quick last update", 10, 12, 21, false, 0.0f},  // 71 units in the last tenth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int x = 500;
        TouchPanel::TouchPressed(1, x, 100);
        Step();
        for (int i = 0; i < c.updates; ++i) {
            TouchPanel::TouchMoved(1, x += c.speed, 100);
            Step();
        }
        TouchPanel::TouchReleased(1, x += c.last, 100, false);  // seen in the update that sees the lift
        Step();
        EXPECT_FALSE(input.IsSwipe());  // the lifted finger is still a current point
        Step();
        EXPECT_EQ(input.IsSwipe(), c.swipe);
        if (c.swipe) { EXPECT_NEAR(input.SwipeVector.X, c.vector, 0.01f); }
        EXPECT_FALSE(input.IsTap());
        EXPECT_TRUE(input.IsSwipeOutside({0, 0, 50, 50}) == c.swipe);
        EXPECT_FALSE(input.IsSwipeOutside({x - 5, 90, 50, 20}));
        Step();
        EXPECT_FALSE(input.IsSwipe());
    }

    // A slow drag of 200 units released at rest is no swipe.
    TouchPanel::TouchPressed(2, 100, 100);
    Step();
    for (int x = 110; x <= 300; x += 10) {
        TouchPanel::TouchMoved(2, x, 100);
        Step();
    }
    TouchPanel::TouchReleased(2, 300, 100, false);
    Step();
    Step();
    EXPECT_FALSE(input.IsSwipe());
    EXPECT_TRUE(input.IsTouchReleased());
}

// A fast stroke (20 units an update) that stopped, lifted where it stopped some updates later: the updates
// between, with no new reading, may be one slow frame, so a lift within a quarter of a second ends the
// stroke's movement; a later one comes after a rest.
TEST_F(InputStateTest, ALiftSoonAfterTheLastMoveEndsThatMove) {
    struct Case {
        int speed;
        int stillAfter;  // updates between the last move and the one that sees the lift
        bool swipe;
    } cases[] = {{-20, 0, true}, {20, 1, true}, {-20, 13, true}, {20, 16, false}, {-20, 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " then " << c.stillAfter << " still");
        int x = 500;
        TouchPanel::TouchPressed(1, x, 100);
        Step();
        for (int i = 0; i < 10; ++i) {
            TouchPanel::TouchMoved(1, x += c.speed, 100);
            Step();
        }
        Step(c.stillAfter);
        TouchPanel::TouchReleased(1, x, 100, false);
        Step();
        Step();
        EXPECT_EQ(input.IsSwipe(), c.swipe);
        if (c.swipe) { EXPECT_NEAR(input.SwipeVector.X, 6.0f * float(c.speed), 0.5f); }
        EXPECT_TRUE(input.IsTouchReleased());
        Step();
        EXPECT_FALSE(input.IsSwipe());
    }
}

// Readings with the host's times, as a slow frame gives them: the finger, seen pressed, moves at a steady speed
// for 0.12 s and stops, and is lifted 0.07 s later; the next reading holds all of that. The stroke ends where its
// movement stopped, not at the lift: 144 units is a swipe (1200 a second), 60 is not (500).
TEST_F(InputStateTest, ALiftAfterTheLastMoveInOneReadingEndsTheStrokeWhereItStopped) {
    for (const auto& [length, swipe] : {std::pair{-144, true}, std::pair{-60, false}}) {
        SCOPED_TRACE(length);
        TouchPanel::TouchPressed(1, 500, 100, 3.0);
        Step();
        for (int i = 1; i <= 15; ++i) TouchPanel::TouchMoved(1, 500 + length * i / 15, 100, 3.0 + 0.008 * i);
        TouchPanel::TouchReleased(1, 500 + length, 100, false, 3.19);
        Step();
        Step();
        EXPECT_EQ(input.IsSwipe(), swipe);
        if (swipe) { EXPECT_NEAR(input.SwipeVector.X, -120.0f, 1.0f); }  // its last tenth of a second, in whole units
        Step();
    }
}

// A finger seen pressed that rests 0.1 s and then moves 160 units in 0.1 s, lifted as it stops, all in the next
// reading: the stroke moved from its first move on, not over the whole reading, so it is a swipe.
TEST_F(InputStateTest, ARestBeforeTheMoveInOneReadingIsNoMove) {
    TouchPanel::TouchPressed(1, 500, 100, 3.0);
    Step();
    for (int i = 1; i <= 12; ++i) TouchPanel::TouchMoved(1, 500 - 160 * i / 12, 100, 3.1 + 0.1 * i / 12);
    TouchPanel::TouchReleased(1, 340, 100, false, 3.2);
    Step();
    Step();
    EXPECT_TRUE(input.IsSwipe());
    EXPECT_LT(input.SwipeVector.X, -140.0f);
}

// A finger already moving slowly (267 units a second), then, all in the next reading of a slow frame (0.2 s),
// a move every 8 ms ending in a flick, lifted as it stops: the stroke is judged by each of those moves, so the slow
// part of the reading does not water the flick down.
TEST_F(InputStateTest, AFlickAtTheEndOfOneReadingIsJudgedByEachMove) {
    struct Case {
        const char* name;
        double slowSpeed, slowSeconds, flick;  // units a second, seconds; then `flick` units in the rest of 0.2 s
        bool swipe;
    } cases[] = {
        {"slow for 140 ms, then 100 in 60 ms", -200, 0.14, -100, true},
        {"80 back in 80 ms, then 144 in 120 ms", 1000, 0.08, -144, true},
        {"slow all through", -267, 0.2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchPanel::TouchPressed(1, 500, 100, 3.0);
        Step();
        for (int i = 1; i <= 10; ++i) TouchPanel::TouchMoved(1, 500 - 8 * i, 100, 3.0 + 0.03 * i);
        Step();  // the finger seen at 420, read at 3.3
        double x = 420.0;
        for (int i = 1; i <= 25; ++i) {
            const double t = 0.008 * i;
            const double at = t <= c.slowSeconds ? 420.0 + c.slowSpeed * t
                                                 : 420.0 + c.slowSpeed * c.slowSeconds +
                                                       c.flick * (t - c.slowSeconds) / (0.2 - c.slowSeconds);
            x = std::round(at);
            TouchPanel::TouchMoved(1, int(x), 100, 3.3 + t);
        }
        TouchPanel::TouchReleased(1, int(x), 100, false, 3.5);
        Step();
        Step();
        EXPECT_EQ(input.IsSwipe(), c.swipe);
        if (c.swipe) { EXPECT_LT(input.SwipeVector.X, -90.0f); }
        Step();
    }
}

// A short drag, a rest of 0.3 s, then a move of `flick` units in four steps of `step` seconds, lifted as it stops:
// the first step after the rest was made as the rest ended, so the stroke's last tenth of a second is as fast
// as the steps, a swipe for 100 units (1000 a second over it) and none for 40. Read once an update (times of
// the updates), and with the host's times, the flick all in one reading of a slow frame.
TEST_F(InputStateTest, AMoveAfterARestIsMadeAsTheRestEnds) {
    struct Case {
        bool timed;
        int flick;
        bool swipe;
    } cases[] = {{false, -100, true}, {false, -40, false}, {true, -100, true}, {true, -40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.timed ? "timed, " : "by updates, ") << c.flick);
        const double step = 1.0 / 60.0;
        double t = 3.0;
        auto move = [&](int x) { TouchPanel::TouchMoved(1, x, 100, c.timed ? t : -1.0); };
        TouchPanel::TouchPressed(1, 500, 100, c.timed ? t : -1.0);
        Step();
        for (int i = 1; i <= 6; ++i) {
            t += step;
            move(500 - 2 * i);
            Step();
        }
        Step(18);
        t += 0.3;
        for (int i = 1; i <= 4; ++i) {
            t += step;
            move(488 + c.flick * i / 4);
            if (!c.timed) Step();
        }
        TouchPanel::TouchReleased(1, 488 + c.flick, 100, false, c.timed ? t : -1.0);
        Step();
        Step();
        EXPECT_EQ(input.IsSwipe(), c.swipe);
        if (c.swipe) {
            EXPECT_NEAR(input.SwipeVector.X, float(c.flick), 1.0f);
        }
        Step();
    }
}

// A flick after a rest is judged as the same flick without it: pressed, still for `rest` seconds (none: the flick
// starts as the finger goes down), then `length` units in `moves` moves a frame apart, lifted as it stops, read
// once an update and with the host's times. Short flicks of 50 to 80 units in two to five frames are swipes
// either way, as are one-move flicks after a rest that came after a movement.
TEST_F(InputStateTest, AFlickAfterARestIsJudgedAsTheSameFlickWithoutIt) {
    const double frame = 1.0 / 60.0;
    struct Judged {
        bool swipe;
        float x;
    };
    // wound: a move of two units one frame after the press, before the rest.
    auto flick = [&](bool timed, bool wound, double rest, int length, int moves) {
        double t = 3.0;
        auto when = [&] { return timed ? t : -1.0; };
        int x = 500;
        TouchPanel::TouchPressed(1, x, 100, when());
        Step();
        if (wound) {
            t += frame;
            TouchPanel::TouchMoved(1, x -= 2, 100, when());
            Step();
        }
        for (int i = 0; i < int(std::lround(rest / frame)); ++i) {
            t += frame;
            Step();
        }
        const int from = x;
        for (int i = 1; i <= moves; ++i) {
            t += frame;
            TouchPanel::TouchMoved(1, x = from - length * i / moves, 100, when());
            Step();
        }
        TouchPanel::TouchReleased(1, x, 100, false, when());
        Step();
        Step();
        const Judged judged{input.IsSwipe(), input.SwipeVector.X};
        Step();
        return judged;
    };
    for (const bool timed : {false, true})
        for (const double rest : {0.1, 0.3, 0.5})
            for (const auto& [length, moves] : {std::pair{50, 2}, std::pair{75, 3}, std::pair{80, 5}, std::pair{60, 4}}) {
                SCOPED_TRACE(testing::Message() << (timed ? "timed, " : "by updates, ") << "still " << rest << " s, then "
                                                << length << " in " << moves << " moves");
                const Judged without = flick(timed, false, 0.0, length, moves), after = flick(timed, false, rest, length, moves);
                EXPECT_TRUE(without.swipe);
                EXPECT_EQ(after.swipe, without.swipe);
                EXPECT_NEAR(after.x, without.x, 0.5f);
            }
    // One move: after a movement and a rest, the move was made as the rest ended (the move before it took a frame),
    // and so was the first of two moves after a rest (the next took a frame).
    for (const bool timed : {false, true}) {
        SCOPED_TRACE(timed ? "timed" : "by updates");
        const Judged one = flick(timed, true, 0.3, 100, 1);
        EXPECT_TRUE(one.swipe);
        EXPECT_NEAR(one.x, -100.0f, 0.5f);
        const Judged two = flick(timed, false, 0.4, 100, 2);
        EXPECT_TRUE(two.swipe);
        EXPECT_NEAR(two.x, -100.0f, 0.5f);
    }
}

// Pressed, moved and lifted between two updates: a stroke from its press to its lift, a swipe when long, a
// tap when short.
TEST_F(InputStateTest, ATouchBornAndLiftedBetweenUpdatesKeepsItsPress) {
    struct Case {
        int length;
        bool swipe, tap;
    } cases[] = {{-60, true, false}, {30, true, false}, {10, false, true}, {0, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        TouchPanel::TouchPressed(1, 500, 100);
        TouchPanel::TouchMoved(1, 500 + c.length / 2, 100);
        TouchPanel::TouchReleased(1, 500 + c.length, 100, false);
        Step();
        EXPECT_EQ(input.GetTouchDownPoint(0), Corbel::Framework::Point(500, 100));
        EXPECT_EQ(input.MoveVector, Corbel::Framework::Point(c.length, 0));
        Step();
        EXPECT_EQ(input.IsSwipe(), c.swipe);
        EXPECT_EQ(input.IsTap(), c.tap);
        if (c.swipe) { EXPECT_EQ(input.SwipeVector.X, float(c.length)); }
        Step();
    }
}

TEST_F(InputStateTest, TwoFingersPinchAndDropTheOldestTouchDownPoint) {
    TouchPanel::TouchPressed(1, 100, 100);
    Step();
    TouchPanel::TouchPressed(2, 200, 100);
    Step();
    EXPECT_EQ(input.DragVector, Corbel::Framework::Point(0, 0));
    EXPECT_EQ(input.MoveVector, Corbel::Framework::Point(0, 0));
    ASSERT_TRUE(input.UpdatePinch());
    EXPECT_EQ(input.PinchScale, 1.0f);
    ASSERT_TRUE(input.UpdateRotation());
    TouchPanel::TouchMoved(2, 300, 100);
    Step();
    input.UpdatePinch();
    EXPECT_NEAR(input.PinchScale, std::sqrt(2.0f), 1e-6);
    input.UpdateRotation();
    EXPECT_EQ(input.RotationDelta, 0.0f);

    // Lifting the second finger drops the first touch-down point.
    TouchPanel::TouchReleased(2, 300, 100, false);
    Step(2);
    EXPECT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouchDownPoint(0), Corbel::Framework::Point(200, 100));
    EXPECT_FALSE(input.UpdatePinch());
}

TEST_F(InputStateTest, APinchStartingOnOnePointKeepsScaleOne) {
    TouchPanel::TouchPressed(1, 50, 50);
    TouchPanel::TouchPressed(2, 50, 50);
    Step();
    ASSERT_TRUE(input.UpdatePinch());
    EXPECT_EQ(input.PinchScale, 1.0f);
    EXPECT_TRUE(input.UpdateRotation());
    EXPECT_FALSE(std::isnan(input.RotationDelta));
    TouchPanel::TouchMoved(2, 150, 50);
    Step();
    input.UpdatePinch();
    EXPECT_EQ(input.PinchScale, 1.0f);
    EXPECT_FALSE(std::isnan(input.RotationDelta));
}

TEST_F(InputStateTest, KeysAnswerFromTheKeyboardWithBothEdges) {
    EXPECT_FALSE(input.IsKeyDown(Keys::A));
    EXPECT_TRUE(input.IsKeyUp(Keys::A));
    Keyboard::SetKeyState(Keys::B, true);
    Keyboard::SetKeyState(Keys::A, true);
    Step();
    EXPECT_TRUE(input.IsKeyDown(Keys::A));
    EXPECT_TRUE(input.IsDown(Keys::A, 0));
    EXPECT_TRUE(input.IsNewKeyPress(Keys::A));
    EXPECT_TRUE(input.IsNewPress(Keys::A, 0));
    EXPECT_EQ(input.GetPressedKeys(), (std::vector<Keys>{Keys::A, Keys::B}));
    EXPECT_FALSE(input.IsKeyReleased(Keys::A));
    Step();  // still held: no longer new
    EXPECT_TRUE(input.IsKeyDown(Keys::A));
    EXPECT_FALSE(input.IsNewKeyPress(Keys::A));
    EXPECT_TRUE(input.GetPressedKeys().empty());
    Keyboard::SetKeyState(Keys::B, false);
    Keyboard::SetKeyState(Keys::A, false);
    Step();
    EXPECT_TRUE(input.IsKeyReleased(Keys::A));
    EXPECT_TRUE(input.IsReleased(Keys::A, 0));
    EXPECT_EQ(input.GetReleasedKeys(), (std::vector<Keys>{Keys::A, Keys::B}));
    Step();
    EXPECT_FALSE(input.IsKeyReleased(Keys::A));
    EXPECT_TRUE(input.GetReleasedKeys().empty());
    EXPECT_FALSE(input.IsButtonDown(0));
}

// A key pressed and released between two updates is a new press in the next, a release in the one after.
TEST_F(InputStateTest, AKeyTappedBetweenUpdatesIsPressedThenReleased) {
    Keyboard::SetKeyState(Keys::E, true);
    Keyboard::SetKeyState(Keys::E, false);
    Step();
    EXPECT_TRUE(input.IsNewKeyPress(Keys::E));
    EXPECT_EQ(input.GetPressedKeys(), std::vector<Keys>{Keys::E});
    EXPECT_FALSE(input.IsKeyReleased(Keys::E));
    Step();
    EXPECT_FALSE(input.IsKeyDown(Keys::E));
    EXPECT_TRUE(input.IsKeyReleased(Keys::E));
    Step();
    EXPECT_FALSE(input.IsKeyReleased(Keys::E));
}

// A key held, then released and pressed again between two updates, is released in the next update and a new
// press in the one after.
TEST_F(InputStateTest, AKeyPressedAgainBetweenUpdatesIsANewPress) {
    Keyboard::SetKeyState(Keys::Space, true);
    Step();
    Step();
    EXPECT_FALSE(input.IsNewKeyPress(Keys::Space));
    Keyboard::SetKeyState(Keys::Space, false);
    Keyboard::SetKeyState(Keys::Space, true);
    Step();
    EXPECT_TRUE(input.IsKeyReleased(Keys::Space));
    EXPECT_FALSE(input.IsNewKeyPress(Keys::Space));
    Step();
    EXPECT_TRUE(input.IsNewKeyPress(Keys::Space));
    EXPECT_EQ(input.GetPressedKeys(), std::vector<Keys>{Keys::Space});
    Keyboard::SetKeyState(Keys::Space, false);
    Step();
    EXPECT_TRUE(input.IsKeyReleased(Keys::Space));
}

}  // namespace
