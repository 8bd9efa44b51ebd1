#include "framework/input/KeyboardState.h"

#include <bit>
#include <mutex>

namespace Corbel::Framework::Input {

namespace {

// The word and bit of a key; false for codes outside 0..255 (negative ones too).
bool Locate(Keys key, std::uint32_t& word, std::uint32_t& bit) {
    const auto code = static_cast<std::uint32_t>(key);
    if (code > 255) return false;
    word = code / 32;
    bit = code % 32;
    return true;
}

}  // namespace

KeyboardState::KeyboardState(std::initializer_list<Keys> keys) {
    for (Keys key : keys) InternalSetKey(key);
}

KeyboardState::KeyboardState(const std::vector<Keys>& keys) {
    for (Keys key : keys) InternalSetKey(key);
}

bool KeyboardState::InternalGetKey(Keys key) const {
    std::uint32_t word, bit;
    return Locate(key, word, bit) && ((words_[word] >> bit) & 1u) != 0;
}

void KeyboardState::InternalSetKey(Keys key) {
    std::uint32_t word, bit;
    if (Locate(key, word, bit)) words_[word] |= 1u << bit;
}

void KeyboardState::InternalClearKey(Keys key) {
    std::uint32_t word, bit;
    if (Locate(key, word, bit)) words_[word] &= ~(1u << bit);
}

int KeyboardState::CountBits() const {
    int count = 0;
    for (std::uint32_t word : words_) count += std::popcount(word);
    return count;
}

std::vector<Keys> KeyboardState::GetPressedKeys() const {
    std::vector<Keys> keys;
    keys.reserve(std::size_t(CountBits()));
    for (std::uint32_t w = 0; w < words_.size(); ++w) {
        if (words_[w] == 0) continue;
        for (std::uint32_t bit = 0; bit < 32; ++bit)
            if ((words_[w] >> bit) & 1u) keys.push_back(Keys(std::int32_t(w * 32 + bit)));
    }
    return keys;
}

std::int32_t KeyboardState::GetHashCode() const {
    std::uint32_t hash = 0;
    for (std::uint32_t word : words_) hash ^= word;
    return static_cast<std::int32_t>(hash);
}

namespace {
std::mutex feedLock;
KeyboardState fed;
// Keys pressed since the last read.
KeyboardState pressedSinceRead;
}  // namespace

KeyboardState Keyboard::GetState() {
    std::lock_guard lock(feedLock);
    KeyboardState state = fed;
    for (size_t i = 0; i < state.words_.size(); ++i) state.words_[i] |= pressedSinceRead.words_[i];
    pressedSinceRead.InternalClearAllKeys();
    return state;
}

void Keyboard::SetKeyState(Keys key, bool down) {
    std::lock_guard lock(feedLock);
    if (down) {
        fed.InternalSetKey(key);
        pressedSinceRead.InternalSetKey(key);
    } else {
        fed.InternalClearKey(key);
    }
}

}  // namespace Corbel::Framework::Input
