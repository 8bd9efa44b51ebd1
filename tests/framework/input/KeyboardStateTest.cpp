/*
 * Checks keyboard and gamepad input as a game polls it. KeyboardState is tested first as a plain
 * value, a set of key codes 0 to 255 held as bits. The Keyboard tests then play the host: they
 * feed changes through SetKeyState and read them back with GetState, which uses up waiting
 * changes, so the number and order of reads matter. That feed is shared by the whole program, so
 * these tests end with no key down and nothing waiting. The rest covers key lookup by name and by
 * SDL code, and the fixed values of the gamepad types.
 */
#include "framework/input/GamePadState.h"
#include "framework/input/KeyboardState.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

namespace {

using namespace Corbel::Framework::Input;

TEST(KeyboardStateTest, BitsWordsAndOrder) {
    // The codes sit at the edges of the 32-bit words: 0 and 31 are the ends of word 0, 32 starts
    // word 1, and 255 is bit 31 of word 7 (7 * 32 + 31). They are given out of order to show that
    // the pressed list comes back ascending.
    const KeyboardState state{Keys(255), Keys(32), Keys(0), Keys(31)};
    EXPECT_EQ(state.GetPressedKeys(), (std::vector<Keys>{Keys(0), Keys(31), Keys(32), Keys(255)}));
    EXPECT_EQ(state.CountBits(), 4);
    // Words 0, 1 and 7 are 0x80000001, 1 and 0x80000000: they cancel out.
    EXPECT_EQ(state.GetHashCode(), 0);
    EXPECT_EQ(state[Keys(31)], KeyState::Down);
    EXPECT_TRUE(state.IsKeyUp(Keys(30)));
    EXPECT_EQ(state, (KeyboardState{Keys(31), Keys(0), Keys(255), Keys(32)}));
    EXPECT_FALSE(state == KeyboardState{Keys(0)});
}

TEST(KeyboardStateTest, CodesOutsideTheRangeHaveNoBit) {
    KeyboardState state;
    // If codes were cut to a byte, 256 would set key 0 and -1 would set key 255; the state must
    // stay equal to an empty one.
    state.InternalSetKey(Keys(256));
    state.InternalSetKey(Keys(-1));
    EXPECT_EQ(state, KeyboardState());
    EXPECT_FALSE(state.IsKeyDown(Keys(256)));
    EXPECT_FALSE(state.IsKeyDown(Keys(-1)));
    state.InternalSetKey(Keys::A);
    state.InternalClearKey(Keys(-191));  // would alias A if taken modulo 256
    EXPECT_TRUE(state.IsKeyDown(Keys::A));
    state.InternalClearAllKeys();
    EXPECT_TRUE(state.GetPressedKeys().empty());
}

TEST(KeyboardTest, ReflectsTheHostFeed) {
    // Holds only if earlier tests left the shared feed empty.
    EXPECT_EQ(Keyboard::GetState().CountBits(), 0);
    Keyboard::SetKeyState(Keys::Left, true);
    Keyboard::SetKeyState(Keys::Space, true);
    // Changes to different keys don't wait for one another: both presses show in a single read.
    EXPECT_EQ(Keyboard::GetState(), (KeyboardState{Keys::Left, Keys::Space}));
    Keyboard::SetKeyState(Keys::Left, false);
    EXPECT_EQ(Keyboard::GetState(), KeyboardState{Keys::Space});
    Keyboard::SetKeyState(Keys::Space, false);
    EXPECT_EQ(Keyboard::GetState(), KeyboardState());
}

// Each change fed between two reads shows, one a read: a key pressed and released reads down once, then up; a
// key held, released and pressed again reads up once, then down (a new press); a repeat changes nothing.
TEST(KeyboardTest, EveryChangeBetweenReadsShowsInARead) {
    Keyboard::SetKeyState(Keys::E, true);
    Keyboard::SetKeyState(Keys::E, false);
    Keyboard::SetKeyState(Keys::Q, true);
    EXPECT_EQ(Keyboard::GetState(), (KeyboardState{Keys::E, Keys::Q}));
    // E's release was held back by the read above, which had to show its press; Q had no second
    // change and stays down.
    EXPECT_EQ(Keyboard::GetState(), KeyboardState{Keys::Q});
    Keyboard::SetKeyState(Keys::Q, false);
    Keyboard::SetKeyState(Keys::Q, true);
    Keyboard::SetKeyState(Keys::Q, true);  // a repeat
    // Q last read as down, so the release shows first and the new press waits for the next read.
    EXPECT_EQ(Keyboard::GetState(), KeyboardState());
    EXPECT_EQ(Keyboard::GetState(), KeyboardState{Keys::Q});
    EXPECT_EQ(Keyboard::GetState(), KeyboardState{Keys::Q});
    // Two taps inside one read: down, up, down, up.
    Keyboard::SetKeyState(Keys::Q, false);
    // Q must read as up before the loop, or its first press would be a repeat and the four reads
    // would no longer match.
    EXPECT_EQ(Keyboard::GetState(), KeyboardState());
    for (bool down : {true, false, true, false}) Keyboard::SetKeyState(Keys::Q, down);
    for (bool down : {true, false, true, false}) EXPECT_EQ(Keyboard::GetState().IsKeyDown(Keys::Q), down);
    EXPECT_EQ(Keyboard::GetState(), KeyboardState());
    // Clear leaves nothing to show.
    Keyboard::SetKeyState(Keys::Q, true);
    // Without Clear, the next read would show this press and the one after it the release.
    Keyboard::SetKeyState(Keys::Q, false);
    Keyboard::Clear();
    EXPECT_EQ(Keyboard::GetState(), KeyboardState());
}

TEST(KeysTest, NamesAndSdlCodes) {
    const std::pair<const char*, Keys> names[] = {
        {"Left", Keys::Left}, {"A", Keys::A}, {"Space", Keys::Space}, {"F1", Keys::F1},
        {"D7", Keys::D7},     {"X", Keys::X}, {"OemClear", Keys::OemClear}, {"left", Keys::None},
        {"", Keys::None},
    };
    // Names match by exact case, so "left" finds no key.
    for (auto [name, key] : names) EXPECT_EQ(KeysFromName(name), key) << name;
    EXPECT_EQ(int(Keys::A), 65);
    EXPECT_EQ(int(Keys::F1), 112);

    // The ends of the runs are checked because SDL's codes are not one unbroken run: F13 does not
    // follow F12, and keypad 0 comes after keypad 9.
    const std::pair<int, Keys> codes[] = {
        {SDLK_a, Keys::A},           {SDLK_z, Keys::Z},          {SDLK_0, Keys::D0},
        {SDLK_9, Keys::D9},          {SDLK_F1, Keys::F1},        {SDLK_F12, Keys::F12},
        {SDLK_F13, Keys::F13},       {SDLK_LEFT, Keys::Left},    {SDLK_SPACE, Keys::Space},
        {SDLK_RETURN, Keys::Enter},  {SDLK_ESCAPE, Keys::Escape}, {SDLK_KP_0, Keys::NumPad0},
        {SDLK_KP_9, Keys::NumPad9},  {SDLK_LSHIFT, Keys::LeftShift}, {SDLK_BACKSPACE, Keys::Back},
        {SDLK_UNKNOWN, Keys::None},
    };
    for (auto [code, key] : codes) EXPECT_EQ(KeysFromSdl(code), key) << code;
}

TEST(GamePadTest, NeverReportsInput) {
    EXPECT_TRUE(GamePadButtons() == GamePadButtons());
    EXPECT_FALSE(GamePadButtons() != GamePadButtons());
    EXPECT_EQ(GamePadButtons().A(), ButtonState::Released);
    EXPECT_EQ(GamePadDPad().Up(), ButtonState::Released);
    EXPECT_EQ(GamePadState().GetHashCode(), 0);
    EXPECT_EQ(GamePadThumbSticks().Left().X, 0.0f);
    // The text checks here and below pin only the length, so different wording of equal length
    // would still pass.
    EXPECT_EQ(GamePadThumbSticks().ToString().size(), 12u);
    EXPECT_EQ(GamePadTriggers().ToString().size(), 18u);
    EXPECT_EQ(GamePadButtons().ToString().size(), 15u);
    EXPECT_EQ(GamePadDPad().ToString().size(), 14u);
    EXPECT_EQ(GamePadState().ToString().size(), 11u);
}

}  // namespace
