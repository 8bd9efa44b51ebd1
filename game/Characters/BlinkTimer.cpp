/*
 * Turns frame time into a blinking flag, with at most one toggle per Update however long the
 * frame.
 */
#include "game/Characters/BlinkTimer.h"

#include "engine/Utilities/GameClock.h"

namespace ZellCore {

void BlinkTimer::Update(const Quenby::Utilities::GameClock& clock) {
    Elapsed = Elapsed + clock.ElapsedSeconds();
    if (Elapsed > Interval) {
        State = !State;
        Elapsed = 0.0f;
    }
}

}  // namespace ZellCore
