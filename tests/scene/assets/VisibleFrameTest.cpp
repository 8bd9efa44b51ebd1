/*
 * Replaces the global new and delete with counting versions over malloc and free, then checks that
 * a repeated refresh of a layer's visible lists allocates nothing. The counter runs only while a
 * flag is set, around the one measured call. The first refresh comes before it and may allocate as
 * it likes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "engine/Display/Camera.h"
#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "framework/graphics/Texture2D.h"
#include "scene/AssetSystem/AssetLayer.h"

// Counts the heap allocations of this thread while counting is on.
namespace {
thread_local bool counting = false;
thread_local int allocations = 0;

void* Allocate(std::size_t size) {
    if (counting) ++allocations;
    // malloc may return null for a size of zero, which operator new must not do, so one byte is
    // asked for instead.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(size ? size : 1);
}
// Goes through the single-object form, so the allocation is counted once.
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// The deletes free through this call, kept out of line: g++ 12, once it inlines a delete where the replaced new's
// pointer is at hand, takes the free for a mismatch with operator new, though this new is malloc's.
namespace {
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }
}  // namespace
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
// Each form of delete is replaced along with the forms of new, so that memory from malloc always
// ends in free; the size isn't needed for that.
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

using Quenby::AssetSystem::Asset;
using Quenby::AssetSystem::AssetLayer;

TEST(AssetFrameTest, RefreshingTheVisibleListsAllocatesNothingOnceWarm) {
    Quenby::Platform::DeviceInfo::DisplayScale = 1.0f;
    Quenby::Display::Screen::SetResolution(480, 320);
    Quenby::Display::Camera::ParallaxAxes = 0;
    Quenby::Display::Camera camera(1.0f);
    camera.AddDepths(std::vector<float>{3.0f, 1.0f});
    camera.Update(nullptr, nullptr);

    AssetLayer layer("scenery");
    auto texture = std::make_shared<Corbel::Framework::Graphics::Texture2D>(20, 20, 20, 20, 20, 20, 0, "fake");
    for (float depth : {3.0f, 1.0f})
        for (int i = 0; i < 40; ++i) {
            // Spreads the assets by wrapping round: i = 37 gives x = 407 % 400 = 7 and y = 259.
            auto asset = std::make_shared<Asset>(static_cast<float>(i * 11 % 400), static_cast<float>(i * 7 % 300),
                                                 1.0f, 0.0f, 0);
            asset->SetTexture(texture, "rock" + std::to_string(i % 5));
            layer.AddAsset(depth, asset);
        }
    layer.RegisterDepths(nullptr);
    layer.UpdateVisible(0.0f, camera);
    // With more than 20 assets in view, the measured refresh has real lists to fill and order.
    ASSERT_GT(layer.VisibleAt(1.0f)->size(), 20u);

    allocations = 0;
    counting = true;
    layer.UpdateVisible(1.0f / 60.0f, camera);
    // Switched off before the check, whose own strings could otherwise be counted.
    counting = false;
    EXPECT_EQ(allocations, 0);
}
