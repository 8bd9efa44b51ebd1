/*
 * Implements a touch reading as a value: the With and Without functions leave the original alone
 * and return a changed copy. The timed moves travel inside the reading in a fixed array, of which
 * the first moveCount_ entries count. Equality and hashing look at neither times nor moves.
 */
#include "framework/input/TouchLocation.h"

#include <algorithm>
#include <bit>

namespace Corbel::Framework::Input::Touch {

// The result is filled in even when this returns false. Its own previous state is Invalid, so
// history goes back one step and no further.
bool TouchLocation::TryGetPreviousLocation(TouchLocation& previous) const {
    previous = TouchLocation(id_, previousState_, previousPosition_, TouchLocationState::Invalid, Vector2(),
                             previousTime_, TouchLocation::NoTime);
    return previousState_ != TouchLocationState::Invalid;
}

bool TouchLocation::TryGetMove(int index, Vector2& position, double& time) const {
    if (index < 0 || index >= moveCount_) {
        position = Vector2();
        time = NoTime;
        return false;
    }
    position = moves_[size_t(index)].Position;
    time = moves_[size_t(index)].Time;
    return true;
}

TouchLocation TouchLocation::WithMove(Vector2 position, double time) const {
    TouchLocation with = *this;
    // NoTime is -1, so a move without a time is left out here.
    if (time < 0.0) return with;
    if (with.moveCount_ == MovesKept) {
        // The middle move whose neighbours lie closest in time goes: the new one is the last one's neighbour.
        auto timeAt = [&](int i) { return i == MovesKept ? time : with.moves_[size_t(i)].Time; };
        // Index 0 is no candidate, which keeps the first move. The new move counts as index 32, so
        // move 31 can be dropped too. With neighbours at 4.0 and 4.3 a move scores 0.3; the lowest
        // score goes, and the earliest on a tie.
        int gone = 1;
        for (int i = 2; i < MovesKept; ++i)
            if (timeAt(i + 1) - timeAt(i - 1) < timeAt(gone + 1) - timeAt(gone - 1)) gone = i;
        // Closes the gap in order: if 5 goes, moves 6 to 31 shift to 5 to 30, and the new one
        // lands at 31.
        std::copy(with.moves_.begin() + gone + 1, with.moves_.end(), with.moves_.begin() + gone);
        --with.moveCount_;
    }
    with.moves_[size_t(with.moveCount_++)] = Move{position, time};
    return with;
}

// Id, states, positions and both times stay this reading's own.
TouchLocation TouchLocation::WithMovesOf(const TouchLocation& other) const {
    TouchLocation with = *this;
    with.moves_ = other.moves_;
    with.moveCount_ = other.moveCount_;
    return with;
}

TouchLocation TouchLocation::WithoutMoves() const {
    TouchLocation with = *this;
    // The old entries stay in the array, but TryGetMove refuses any index from moveCount_ up.
    with.moveCount_ = 0;
    return with;
}

bool TouchLocation::operator==(const TouchLocation& other) const {
    return id_ == other.id_ && state_ == other.state_ && previousState_ == other.previousState_ &&
           position_.X == other.position_.X && position_.Y == other.position_.Y &&
           previousPosition_.X == other.previousPosition_.X && previousPosition_.Y == other.previousPosition_.Y;
}

std::int32_t TouchLocation::GetHashCode() const {
    // Summed unsigned because the total may wrap, which would be undefined for signed integers.
    std::uint32_t sum = std::uint32_t(id_);
    for (float value : {position_.X, position_.Y, previousPosition_.X, previousPosition_.Y})
        sum += std::bit_cast<std::uint32_t>(value);
    sum += std::uint32_t(state_) + std::uint32_t(previousState_);
    return static_cast<std::int32_t>(sum);
}

std::string TouchLocation::ToString() const { return "Touch at " + position_.ToString(); }

}  // namespace Corbel::Framework::Input::Touch
