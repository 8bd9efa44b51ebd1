/*
 * Drives a text box with simulated key presses, one frame at a time, and checks its text, its open
 * state and what it hands to its callback. BoxInput owns the clock and input state and writes to
 * the process-wide keyboard; a frame sets the keys, updates the input state from them and then
 * updates the box. The callback's return value decides what Enter does: true closes and empties
 * the box, false leaves it open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Input/InputState.h"
#include "engine/Utilities/GameClock.h"
#include "framework/input/KeyboardState.h"
#include "scene/Editor/TextBox.h"

namespace {

using Corbel::Framework::Input::Keyboard;
using Corbel::Framework::Input::Keys;
using Quenby::UI::TextBox;

struct BoxInput {
    BoxInput() { clock.SetElapsedSeconds(1.0f / 60.0f); }
    // The keyboard is the process's: the next test starts with every key up.
    ~BoxInput() {
        // Works from the keys of the last frame, so keys pressed without going through Frame would
        // stay down.
        for (Keys key : held) Keyboard::SetKeyState(key, false);
    }
    // One frame with these keys down (and every other key up).
    void Frame(TextBox& box, std::vector<Keys> down) {
        // A key down in both frames stays held: released and pressed again, it would be a new press.
        for (Keys key : held)
            if (std::find(down.begin(), down.end(), key) == down.end()) Keyboard::SetKeyState(key, false);
        for (Keys key : down) Keyboard::SetKeyState(key, true);
        held = down;
        // The input state has to take in the new keys before the box reads it, or the box would
        // act on the previous frame.
        input.Update(clock);
        box.Update(clock, input);
    }
    // The empty second frame releases the key, so typing the same key twice counts as two presses.
    void Type(TextBox& box, Keys key) {
        Frame(box, {key});
        Frame(box, {});
    }
    Quenby::Input::InputState input{nullptr};
    Quenby::Utilities::GameClock clock;
    std::vector<Keys> held;
};

TEST(TextBoxTest, AcceptsItsCharactersUpToTheMaximumLength) {
    BoxInput keys;
    std::vector<std::string> entered;
    TextBox box(0, 0, [&](const std::string& t) { entered.push_back(t); return true; }, "Depth", 25);
    box.Open();
    // Number pad and top row digits give the same character, and letters arrive as capitals
    // without Shift.
    keys.Type(box, Keys::NumPad7);
    keys.Type(box, Keys::D7);
    keys.Type(box, Keys::Q);
    keys.Type(box, Keys::OemMinus);  // adds nothing
    keys.Type(box, Keys::OemPeriod);
    keys.Type(box, Keys::OemComma);
    keys.Type(box, Keys::Space);
    EXPECT_EQ(box.GetText(), "77Q., ");
    while (box.GetText().size() < 25) keys.Type(box, Keys::A);
    // At 25 characters a further key is ignored rather than replacing the last one, and the caret
    // is hidden.
    keys.Type(box, Keys::B);
    EXPECT_EQ(box.GetText().size(), 25u);
    EXPECT_FALSE(box.IsCaretVisible());
    keys.Type(box, Keys::Back);
    EXPECT_EQ(box.GetText().size(), 24u);
    // Delete clears the whole text, not one character, so the 24 characters go and the 3 typed in
    // the same frame remains.
    keys.Frame(box, {Keys::Delete, Keys::D3});  // Delete comes first in key order
    EXPECT_EQ(box.GetText(), "3");
    keys.Frame(box, {});
    keys.Type(box, Keys::Enter);
    EXPECT_EQ(entered, std::vector<std::string>{"3"});
    EXPECT_FALSE(box.IsActive());
    EXPECT_EQ(box.GetText(), "");
}

TEST(TextBoxTest, EnterOnAnEmptyTextHandsOverTheEmptyText) {
    BoxInput keys;
    std::vector<std::string> entered;
    TextBox box(0, 0, [&](const std::string& t) { entered.push_back(t); return true; }, "Depth", 25);
    box.Open();
    keys.Type(box, Keys::Enter);
    // Empty text is not treated as a cancel: the callback still runs once.
    EXPECT_EQ(entered, std::vector<std::string>{""});
}

TEST(TextBoxTest, ARefusedTextKeepsTheBoxOpenWithIt) {
    BoxInput keys;
    TextBox box(0, 0, [](const std::string&) { return false; }, "Depth", 25);
    box.Open();
    keys.Type(box, Keys::X);
    keys.Type(box, Keys::Enter);
    EXPECT_TRUE(box.IsActive());
    EXPECT_EQ(box.GetText(), "X");
}

TEST(TextBoxTest, HeldBackDeletesAtOnceThenEveryEighthFrame) {
    BoxInput keys;
    TextBox box(0, 0, nullptr, "Depth", 25);
    box.Open();
    // Ten characters outlast the three deletions expected in 20 frames, so the text can't run out
    // and hide one.
    box.SetText("0123456789");
    std::vector<int> deletions;
    for (int frame = 0; frame < 20; ++frame) {
        const size_t before = box.GetText().size();
        // Frame is used instead of Type because Type would release Back and turn each deletion
        // into a new press.
        keys.Frame(box, {Keys::Back});
        if (box.GetText().size() < before) deletions.push_back(frame);
    }
    EXPECT_EQ(deletions, (std::vector<int>{0, 8, 16}));
}

}  // namespace
