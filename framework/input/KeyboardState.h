#pragma once
// The set of pressed keys as 256 bits, and the keyboard that reports it.
#include "framework/input/Keys.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace Corbel::Framework::Input {

enum class KeyState { Up = 0, Down = 1 };

class KeyboardState {
public:
    KeyboardState() = default;
    // Keys outside 0..255 are left out.
    KeyboardState(std::initializer_list<Keys> keys);
    explicit KeyboardState(const std::vector<Keys>& keys);

    bool IsKeyDown(Keys key) const { return InternalGetKey(key); }
    bool IsKeyUp(Keys key) const { return !InternalGetKey(key); }
    KeyState operator[](Keys key) const { return InternalGetKey(key) ? KeyState::Down : KeyState::Up; }
    // In ascending key code order.
    std::vector<Keys> GetPressedKeys() const;
    int CountBits() const;

    bool InternalGetKey(Keys key) const;
    void InternalSetKey(Keys key);
    void InternalClearKey(Keys key);
    void InternalClearAllKeys() { words_.fill(0); }

    bool operator==(const KeyboardState& other) const { return words_ == other.words_; }
    bool Equals(const KeyboardState& other) const { return *this == other; }
    std::int32_t GetHashCode() const;

private:
    std::array<std::uint32_t, 8> words_{};
};

class Keyboard {
public:
    // The keys as the feed left them, each read showing at most one change per key: a change fed since the
    // last read shows now, a key that changed twice or more (pressed and released, or released and pressed
    // again) shows each change in a read of its own, in order. Empty when nothing was fed.
    static KeyboardState GetState();
    // The host's feed of key presses and releases.
    static void SetKeyState(Keys key, bool down);
    // Every key up at once, no change left to show (a fresh start, such as a test's).
    static void Clear();
};

}  // namespace Corbel::Framework::Input
