// 10,000 sprites a frame through SpriteBatch beside a bare GL ES loop that submits the same quads in the
// same 128-quad batches. Both share one texture and tint, so both make 79 draw calls a frame.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "framework/graphics/GLDrawCalls.h"
#include "framework/graphics/GraphicsDevice.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "platform/host/GLContext.h"
#include "platform/image/ImageDecoder.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace Corbel::Framework;
using namespace Corbel::Framework::Graphics;

constexpr int SpritesPerFrame = 10000;
constexpr int QuadsPerBatch = 128;

struct Scene {
    std::unique_ptr<Platform::GLContext> gl = Platform::GLContext::CreateHeadless(256, 256);
    std::unique_ptr<GraphicsDevice> device = GraphicsDevice::Create(256, 256, 256, 256);
    std::shared_ptr<Texture2D> texture;
    std::vector<Vector2> positions;

    Scene() {
        Platform::DecodedImage image;
        image.PixelWidth = image.PixelHeight = 8;
        image.Rgba.assign(8 * 8 * 4, 255);
        texture = Texture2D::FromImage(&image, "white");
        for (int i = 0; i < SpritesPerFrame; ++i)
            positions.emplace_back(static_cast<float>((i * 37) % 248), static_cast<float>((i * 53) % 248));
    }
};

// Range 1 draws for real; range 0 replaces both paths' draw calls with nothing, leaving the CPU work of
// building and submitting the quads without the rasteriser's.
void NoDrawArrays(unsigned, int, int) {}
void NoDrawElements(unsigned, int, unsigned, const void*) {}
void SelectDraws(const benchmark::State& state) {
    const bool real = state.range(0) != 0;
    GLDrawCalls::DrawArrays = real ? GLDrawCalls::GLDrawArrays : NoDrawArrays;
    GLDrawCalls::DrawElements = real ? GLDrawCalls::GLDrawElements : NoDrawElements;
}

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_SpriteBatch10k(benchmark::State& state) {
    Scene& s = TheScene();
    SelectDraws(state);
    SpriteBatch batch(s.device.get());
    long draws = 0, allocationsInDraws = 0;
    for (auto _ : state) {
        batch.Begin();
        const long before = allocations.load(std::memory_order_relaxed);
        for (const Vector2& p : s.positions) batch.Draw(s.texture, p, Color::White);
        allocationsInDraws += allocations.load(std::memory_order_relaxed) - before;
        draws += SpritesPerFrame;
        batch.End();
        glFinish();
    }
    state.counters["allocs_per_draw"] = static_cast<double>(allocationsInDraws) / static_cast<double>(draws);
}
BENCHMARK(BM_SpriteBatch10k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The baseline: the same quads written straight into a vertex array and drawn 128 at a time.
void BM_BareGL10k(benchmark::State& state) {
    Scene& s = TheScene();
    SelectDraws(state);
    std::vector<SpriteQuad> quads(QuadsPerBatch);
    std::vector<uint16_t> indices(QuadsPerBatch * 6);
    for (int q = 0; q < QuadsPerBatch; ++q) {
        const uint16_t a = static_cast<uint16_t>(q * 4);
        const uint16_t pattern[6] = {a, uint16_t(a + 1), uint16_t(a + 2), uint16_t(a + 3), uint16_t(a + 2), uint16_t(a + 1)};
        std::copy(pattern, pattern + 6, indices.begin() + q * 6);
    }
    const float w = static_cast<float>(s.texture->Width()), h = static_cast<float>(s.texture->Height());
    const float u = w * s.texture->TexCoordScaleU(), v = h * s.texture->TexCoordScaleV();
    auto flush = [&](int count) {
        glEnable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 1);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindTexture(GL_TEXTURE_2D, s.texture->GLName());
        glVertexPointer(2, GL_FLOAT, 16, quads.data());
        glTexCoordPointer(2, GL_FLOAT, 16, reinterpret_cast<const uint8_t*>(quads.data()) + 8);
        if (count == 1) GLDrawCalls::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        else GLDrawCalls::DrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, indices.data());
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
    };
    for (auto _ : state) {
        s.device->ApplyProjection();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnableClientState(GL_VERTEX_ARRAY);
        BlendState::AlphaBlend.Apply();
        int count = 0;
        for (const Vector2& p : s.positions) {
            quads[count++] = {{p.X + w, p.Y, u, 0}, {p.X + w, p.Y + h, u, v}, {p.X, p.Y, 0, 0}, {p.X, p.Y + h, 0, v}};
            if (count == QuadsPerBatch) flush(count), count = 0;
        }
        if (count) flush(count);
        glFinish();
    }
}
BENCHMARK(BM_BareGL10k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
