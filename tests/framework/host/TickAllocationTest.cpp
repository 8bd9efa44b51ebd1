#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "framework/host/FrameTimer.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

TEST(FrameTimer, TicksAllocateNothing) {
    Corbel::Framework::FrameTimer timer;
    long updates = 0;
    timer.UpdateHandler = [&updates](Corbel::Framework::TimeSpan) { ++updates; };
    const int64_t pattern[] = {0, 170'000, 160'000, 330'000, 2'000'001, 16'000, 250'001};
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 10'000; ++i) timer.Tick(Corbel::Framework::TimeSpan(pattern[i % 7]));
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GT(updates, 5'000);
}
