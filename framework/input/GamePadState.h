/*
 * Gives gamepad code fixed neutral answers: buttons are Released, triggers are 0 and sticks are a
 * default Vector2. The structs hold no data and take equality and hashing from one shared base.
 * Code that compares two readings to detect a change therefore finds none.
 */
#pragma once
// Gamepad values for code written against the usual gamepad interface; they never report input.
#include "framework/math/Vector2.h"

#include <string>

namespace Corbel::Framework::Input {

// Released is 0, so a value-initialized ButtonState is a button that is up.
enum class ButtonState { Released = 0, Pressed = 1 };

// Every value of one of these types equals every other.
template <typename Self>
struct AlwaysEqual {
    // Self is the deriving type, so GamePadButtons compares with GamePadButtons, while comparing
    // it with GamePadDPad does not compile.
    bool Equals(const Self&) const { return true; }
    // Equal values must hash alike, and all values of a type are equal here, so the hash has to be
    // a constant.
    int GetHashCode() const { return 0; }
    // As a friend in the base it is found by argument-dependent lookup for the deriving types,
    // which need no operator of their own.
    friend bool operator==(const Self&, const Self&) { return true; }
};

struct GamePadThumbSticks : AlwaysEqual<GamePadThumbSticks> {
    Vector2 Left() const { return {}; }
    Vector2 Right() const { return {}; }
    std::string ToString() const { return "{ThumbStick}"; }
};

struct GamePadTriggers : AlwaysEqual<GamePadTriggers> {
    float Left() const { return 0.0f; }
    float Right() const { return 0.0f; }
    std::string ToString() const { return "{Left: 0 Right: 0}"; }
};

struct GamePadButtons : AlwaysEqual<GamePadButtons> {
    ButtonState A() const { return ButtonState::Released; }
    ButtonState B() const { return ButtonState::Released; }
    ButtonState Back() const { return ButtonState::Released; }
    ButtonState BigButton() const { return ButtonState::Released; }
    ButtonState LeftShoulder() const { return ButtonState::Released; }
    ButtonState LeftStick() const { return ButtonState::Released; }
    ButtonState RightShoulder() const { return ButtonState::Released; }
    ButtonState RightStick() const { return ButtonState::Released; }
    ButtonState Start() const { return ButtonState::Released; }
    ButtonState X() const { return ButtonState::Released; }
    ButtonState Y() const { return ButtonState::Released; }
    std::string ToString() const { return "{Buttons: None}"; }
};

struct GamePadDPad : AlwaysEqual<GamePadDPad> {
    ButtonState Down() const { return ButtonState::Released; }
    ButtonState Left() const { return ButtonState::Released; }
    ButtonState Right() const { return ButtonState::Released; }
    ButtonState Up() const { return ButtonState::Released; }
    std::string ToString() const { return "{DPad: (none)}"; }
};

// Adds just its text to the base, so comparing a reading with the previous one gives true.
struct GamePadState : AlwaysEqual<GamePadState> {
    std::string ToString() const { return "{No inputs}"; }
};

}  // namespace Corbel::Framework::Input
