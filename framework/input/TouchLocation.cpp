#include "framework/input/TouchLocation.h"

#include <bit>

namespace Corbel::Framework::Input::Touch {

bool TouchLocation::TryGetPreviousLocation(TouchLocation& previous) const {
    previous = TouchLocation(id_, previousState_, previousPosition_, TouchLocationState::Invalid, Vector2(),
                             previousTime_, TouchLocation::NoTime);
    return previousState_ != TouchLocationState::Invalid;
}

bool TouchLocation::TryGetFirstMove(Vector2& position, double& time) const {
    position = firstMovePosition_;
    time = firstMoveTime_;
    return firstMoveTime_ >= 0.0;
}

TouchLocation TouchLocation::WithFirstMove(Vector2 position, double time) const {
    TouchLocation with = *this;
    with.firstMovePosition_ = time >= 0.0 ? position : Vector2();
    with.firstMoveTime_ = time >= 0.0 ? time : NoTime;
    return with;
}

bool TouchLocation::operator==(const TouchLocation& other) const {
    return id_ == other.id_ && state_ == other.state_ && previousState_ == other.previousState_ &&
           position_.X == other.position_.X && position_.Y == other.position_.Y &&
           previousPosition_.X == other.previousPosition_.X && previousPosition_.Y == other.previousPosition_.Y;
}

std::int32_t TouchLocation::GetHashCode() const {
    std::uint32_t sum = std::uint32_t(id_);
    for (float value : {position_.X, position_.Y, previousPosition_.X, previousPosition_.Y})
        sum += std::bit_cast<std::uint32_t>(value);
    sum += std::uint32_t(state_) + std::uint32_t(previousState_);
    return static_cast<std::int32_t>(sum);
}

std::string TouchLocation::ToString() const { return "Touch at " + position_.ToString(); }

}  // namespace Corbel::Framework::Input::Touch
