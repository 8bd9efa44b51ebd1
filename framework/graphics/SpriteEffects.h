#pragma once
// Mirroring of a drawn sprite. The sprite batch tests bit 0 and bit 8.
#include <cstdint>
#include <string>

namespace Corbel::Framework {

enum class SpriteEffects : int32_t {
    None = 0,
    FlipHorizontally = 1,
    FlipVertically = 256,
};

constexpr SpriteEffects operator|(SpriteEffects a, SpriteEffects b) {
    return static_cast<SpriteEffects>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

// The member's name; combinations and other values as their number.
inline std::string ToString(SpriteEffects effects) {
    switch (effects) {
        case SpriteEffects::None: return "None";
        case SpriteEffects::FlipHorizontally: return "FlipHorizontally";
        case SpriteEffects::FlipVertically: return "FlipVertically";
    }
    return std::to_string(static_cast<int32_t>(effects));
}

}  // namespace Corbel::Framework

namespace Corbel::Framework::Graphics {
// Graphics code may name it beside the sprite batch.
using Corbel::Framework::SpriteEffects;
}  // namespace Corbel::Framework::Graphics
