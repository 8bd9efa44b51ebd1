#pragma once
#include "framework/math/Vector2.h"

#include <array>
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
    // The most moves a reading keeps.
    static constexpr int MovesKept = 32;
    // The moves since the panel's last snapshot that the host gave a time, oldest first: where and when each took
    // the touch. At most MovesKept: past that, a middle one goes where the moves lie closest in time, so the
    // ones kept still span them all, the first and the last among them.
    int MoveCount() const { return moveCount_; }
    // Move `index`, 0 the first; false outside 0 .. MoveCount() - 1.
    bool TryGetMove(int index, Vector2& position, double& time) const;
    // The first of them; false when it has not moved since, or the host gave no move a time.
    bool TryGetFirstMove(Vector2& position, double& time) const { return TryGetMove(0, position, time); }
    // This reading with one more move (none for a time of NoTime).
    TouchLocation WithMove(Vector2 position, double time) const;
    // This reading with another's moves in place of its own.
    TouchLocation WithMovesOf(const TouchLocation& other) const;
    TouchLocation WithoutMoves() const;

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
    struct Move {
        Vector2 Position;
        double Time = NoTime;
    };
    std::array<Move, MovesKept> moves_{};
    std::int32_t moveCount_ = 0;
};

}  // namespace Corbel::Framework::Input::Touch
