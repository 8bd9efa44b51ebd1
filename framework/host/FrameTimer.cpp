/*
 * Runs updates from measured tick times. A fixed-step tick within a twentieth of the target runs
 * exactly one update; others go through an accumulator that may yield none or several and carries
 * the remainder over.
 */
#include "framework/host/FrameTimer.h"

#include "framework/core/Exceptions.h"

namespace Corbel::Framework {
namespace {
int64_t AbsTicks(TimeSpan t) { return t.Ticks < 0 ? -t.Ticks : t.Ticks; }
}  // namespace

void FrameTimer::SetTargetElapsedTime(TimeSpan target) {
    // A step of zero or less would never drain the accumulator.
    if (target <= TimeSpan::Zero()) throw ArgumentOutOfRangeException("TargetElapsedTime");
    target_ = target;
    TimeSpan twentieth(target.Ticks / 20);
    windowLow_ = target - twentieth;
    windowHigh_ = target + twentieth;
}

void FrameTimer::Tick(TimeSpan elapsed) {
    if (TickStartedHandler) TickStartedHandler();
    bool ranUpdate = false;
    // An overlong tick is dropped whole: no update, draw or idle call, and the carry stays as it
    // was.
    if (elapsed > MaximumElapsed) return;
    runningSlowly_ = false;

    if (!IsFixedTimeStep) {
        if (UpdateHandler) UpdateHandler(elapsed);
        ranUpdate = true;
        accumulator_ = TimeSpan::Zero();
    } else if (elapsed >= windowLow_ && elapsed <= windowHigh_) {
        if (UpdateHandler) UpdateHandler(target_);
        ranUpdate = true;
        // An on-time tick may only pull the carry towards zero.
        TimeSpan candidate = accumulator_ + (elapsed - target_);
        if (AbsTicks(candidate) < AbsTicks(accumulator_)) accumulator_ = candidate;
    } else {
        accumulator_ += elapsed;
        if (accumulator_ > target_ + TimeSpan(target_.Ticks / 2)) runningSlowly_ = true;
        const TimeSpan half(target_.Ticks / 2);
        // With a target of 166,667 and an empty carry, 400,000 runs two updates (233,333, then
        // 66,666 left, under the half of 83,333). 100,000 runs one and leaves -66,667, which
        // delays later updates.
        while (accumulator_ > half) {
            if (UpdateHandler) UpdateHandler(target_);
            ranUpdate = true;
            accumulator_ -= target_;
        }
    }

    if (ranUpdate) {
        if (DrawHandler) DrawHandler(elapsed);
    } else if (IdleHandler) {
        IdleHandler();
    }
}

}  // namespace Corbel::Framework
