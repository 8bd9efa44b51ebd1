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
// Most changes of one key kept between two reads; beyond it the oldest press and release go together.
constexpr std::uint8_t MostPendingChanges = 16;
std::mutex feedLock;
KeyboardState fed;
// What the last read reported, and per key the changes fed since that the reads have not shown yet.
KeyboardState reported;
std::array<std::uint8_t, 256> pendingChanges{};
}  // namespace

KeyboardState Keyboard::GetState() {
    std::lock_guard lock(feedLock);
    for (std::size_t code = 0; code < pendingChanges.size(); ++code) {
        if (pendingChanges[code] == 0) continue;
        --pendingChanges[code];
        const Keys key = Keys(std::int32_t(code));
        reported.IsKeyDown(key) ? reported.InternalClearKey(key) : reported.InternalSetKey(key);
    }
    return reported;
}

void Keyboard::SetKeyState(Keys key, bool down) {
    std::lock_guard lock(feedLock);
    std::uint32_t word, bit;
    if (!Locate(key, word, bit) || fed.IsKeyDown(key) == down) return;  // a repeat changes nothing
    down ? fed.InternalSetKey(key) : fed.InternalClearKey(key);
    auto& pending = pendingChanges[std::size_t(key)];
    if (pending >= MostPendingChanges) pending -= 2;
    ++pending;
}

void Keyboard::Clear() {
    std::lock_guard lock(feedLock);
    fed.InternalClearAllKeys();
    reported.InternalClearAllKeys();
    pendingChanges.fill(0);
}

}  // namespace Corbel::Framework::Input
