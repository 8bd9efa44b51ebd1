#pragma once
#include "framework/math/Vector2.h"

#include <cstdint>
#include <string>

namespace Corbel::Framework::Input::Touch {

enum class TouchLocationState : std::int32_t { Invalid = 0, Released = 1, Pressed = 2, Moved = 3 };

// One touch: its identity for its whole life, its state and position, and those before the last change. Each
// reading may carry the time the host took it (seconds on the host's clock); NoTime when it did not say.
class TouchLocation {
public:
    static constexpr double NoTime = -1.0;

    TouchLocation() = default;
    TouchLocation(std::int32_t id, TouchLocationState state, Vector2 position)
        : id_(id), state_(state), position_(position) {}
    TouchLocation(std::int32_t id, TouchLocationState state, Vector2 position, TouchLocationState previousState,
                  Vector2 previousPosition)
        : id_(id), state_(state), position_(position), previousState_(previousState),
          previousPosition_(previousPosition) {}
    TouchLocation(std::int32_t id, TouchLocationState state, Vector2 position, TouchLocationState previousState,
                  Vector2 previousPosition, double time, double previousTime)
        : id_(id), state_(state), position_(position), previousState_(previousState),
          previousPosition_(previousPosition), time_(time), previousTime_(previousTime) {}

    std::int32_t Id() const { return id_; }
    TouchLocationState State() const { return state_; }
    Vector2 Position() const { return position_; }
    // When the host took this reading, or NoTime.
    double Time() const { return time_; }
    bool HasTime() const { return time_ >= 0.0; }
    // The touch as it was before its last change; false when it had no earlier state.
    bool TryGetPreviousLocation(TouchLocation& previous) const;
    // Where and when the first move since the panel's last snapshot took the touch (the events between it and
    // this reading are not kept); false when it has not moved since, or the host gave the move no time.
    bool TryGetFirstMove(Vector2& position, double& time) const;
    // This reading with that first move (NoTime: none).
    TouchLocation WithFirstMove(Vector2 position, double time) const;

    // All five fields, positions compared exactly; the times are not compared.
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
    double time_ = NoTime;
    double previousTime_ = NoTime;
    Vector2 firstMovePosition_;
    double firstMoveTime_ = NoTime;
};

}  // namespace Corbel::Framework::Input::Touch
