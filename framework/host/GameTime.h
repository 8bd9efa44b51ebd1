#pragma once
#include "framework/core/TimeSpan.h"

namespace Corbel::Framework {

// Elapsed and total time of one update or draw step.
class GameTime {
public:
    TimeSpan ElapsedGameTime;
    TimeSpan TotalGameTime;

    void Advance(TimeSpan step) {
        ElapsedGameTime = step;
        TotalGameTime += step;
    }
};

}  // namespace Corbel::Framework
