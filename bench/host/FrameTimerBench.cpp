// 10,000 frame-timer ticks beside the same accumulator arithmetic written inline.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "framework/host/FrameTimer.h"

namespace {

using Corbel::Framework::FrameTimer;
using Corbel::Framework::TimeSpan;

constexpr int kTicks = 10'000;
// Measured tick lengths of a 60 Hz timer: on time, jittered, a late one, a drop and a stall.
constexpr int64_t kPattern[] = {0, 170'000, 160'000, 170'000, 330'000, 160'000, 16'000, 250'001, 2'000'001, 170'000};
// Ten lengths go into 10,000 ticks exactly 1,000 times, so each iteration feeds every length
// equally often and starts at the first.
constexpr int kPatternLength = sizeof(kPattern) / sizeof(kPattern[0]);

void BM_FrameTimerTicks(benchmark::State& state) {
    FrameTimer timer;
    int64_t updates = 0;
    // Summing the steps gives the handler a result that DoNotOptimize can keep alive.
    timer.UpdateHandler = [&updates](TimeSpan step) { updates += step.Ticks; };
    for (auto _ : state) {
        for (int i = 0; i < kTicks; ++i) timer.Tick(TimeSpan(kPattern[i % kPatternLength]));
        benchmark::DoNotOptimize(updates);
    }
    state.SetItemsProcessed(state.iterations() * kTicks);
}
BENCHMARK(BM_FrameTimerTicks);

void BM_BaselineInlineAccumulator(benchmark::State& state) {
    // On time means 158334 to 175000, so 160,000 and 170,000 pass; 2,000,001 is just over the
    // limit.
    const int64_t target = 166'667, low = target - target / 20, high = target + target / 20, limit = 2'000'000;
    int64_t accumulator = 0, updates = 0;
    bool slow = false;
    for (auto _ : state) {
        for (int i = 0; i < kTicks; ++i) {
            int64_t elapsed = kPattern[i % kPatternLength];
            // Hides the value from the optimiser, which could otherwise work out the constant
            // pattern ahead of time.
            benchmark::DoNotOptimize(elapsed);
            if (elapsed > limit) continue;
            slow = false;
            if (elapsed >= low && elapsed <= high) {
                updates += target;
                // The drift is kept only if it brings the accumulator nearer zero: from 0, a tick
                // of 170,000 would give 3333 and is dropped; from 5000, one of 160,000 gives -1667
                // and is kept.
                int64_t candidate = accumulator + (elapsed - target);
                if ((candidate < 0 ? -candidate : candidate) < (accumulator < 0 ? -accumulator : accumulator))
                    accumulator = candidate;
            } else {
                accumulator += elapsed;
                if (accumulator > target + target / 2) slow = true;
                // Stopping at half a target rounds to the nearest update and may leave a debt:
                // from 0, 330,000 gives two updates and leaves -3334.
                while (accumulator > target / 2) {
                    updates += target;
                    accumulator -= target;
                }
            }
        }
        benchmark::DoNotOptimize(updates);
        benchmark::DoNotOptimize(slow);
    }
    state.SetItemsProcessed(state.iterations() * kTicks);
}
BENCHMARK(BM_BaselineInlineAccumulator);

}  // namespace
