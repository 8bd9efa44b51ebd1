#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "framework/host/FrameTimer.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

// Every plain form of new and delete goes through malloc and free, so the sanitizer sees matched pairs.
namespace {
void* Counted(std::size_t size) noexcept {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
// The deletes free through this call, kept out of line: g++ 12, once it inlines a delete where the replaced new's
// pointer is at hand, takes the free for a mismatch with operator new, though this new is malloc's.
namespace {
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }
}  // namespace
void operator delete(void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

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
