#pragma once
// Judging a spawn rule of "one chance in k per update" from its count over a run of updates. The count must lie
// between the halfway points to what one in k + 1 and one in k - 1 would give, over a run long enough (N = 64 k
// (k + 1)^2 updates) that each halfway point is four standard deviations or more from the count of the true rate
// and from that of its neighbour: so the true rate passes and its neighbours fail, whatever the seed, but for odds
// of about one in thirty thousand.
#include <gtest/gtest.h>

namespace EngineTest {

// spawn() runs one update's spawn and returns how many particles it emitted.
template <class Spawn> void ExpectOneChanceIn(int k, Spawn spawn) {
    const int updates = 64 * k * (k + 1) * (k + 1);
    int emitted = 0;
    for (int i = 0; i < updates; ++i) {
        const int now = spawn();
        ASSERT_LE(now, 1) << "at most one a call";
        ASSERT_GE(now, 0);
        emitted += now;
    }
    const double low = updates * (1.0 / k + 1.0 / (k + 1)) / 2.0;
    const double high = updates * (1.0 / k + 1.0 / (k - 1)) / 2.0;
    EXPECT_GT(emitted, low) << "fewer than one in " << k << " of " << updates << " updates";
    EXPECT_LT(emitted, high) << "more than one in " << k << " of " << updates << " updates";
}

// The capacity a box needs so that a run of ExpectOneChanceIn (k) never finds it full.
inline int SpawnRateCapacity(int k) { return 64 * (k + 1) * (k + 1) * k / (k - 1) + 1; }

}  // namespace EngineTest
