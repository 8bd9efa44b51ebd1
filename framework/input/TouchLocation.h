#pragma once
#include "framework/math/Vector2.h"

#include <cstdint>
#include <string>

namespace Corbel::Framework::Input::Touch {

enum class TouchLocationState : std::int32_t { Invalid = 0, Released = 1, Pressed = 2, Moved = 3 };

// One touch: its identity for its whole life, its state and position, and those before the last change.
class TouchLocation {
public:
    TouchLocation() = default;
    TouchLocation(std::int32_t id, TouchLocationState state, Vector2 position)
        : id_(id), state_(state), position_(position) {}
    TouchLocation(std::int32_t id, TouchLocationState state, Vector2 position, TouchLocationState previousState,
                  Vector2 previousPosition)
        : id_(id), state_(state), position_(position), previousState_(previousState),
          previousPosition_(previousPosition) {}

    std::int32_t Id() const { return id_; }
    TouchLocationState State() const { return state_; }
    Vector2 Position() const { return position_; }
    // The touch as it was before its last change; false when it had no earlier state.
    bool TryGetPreviousLocation(TouchLocation& previous) const;

    // All five fields, positions compared exactly.
    bool operator==(const TouchLocation& other) const;
    bool Equals(const TouchLocation& other) const { return *this == other; }
    std::int32_t GetHashCode() const;
    std::string ToString() const;

private:
    std::int32_t id_ = 0;
    TouchLocationState state_ = TouchLocationState::Invalid;
    Vector2 position_;
    TouchLocationState previousState_ = TouchLocationState::Invalid;
    Vector2 previousPosition_;
};

}  // namespace Corbel::Framework::Input::Touch
