// 10,000 sprites a frame through SpriteBatch beside bare GL ES doing the same frame's work. Untinted, the
// baseline submits the same quads in the same 128-quad batches, so both make 79 draw calls a frame. Tinted
// (every sprite its own tint, as a user draws), the batch colours each quad's vertices and still makes about
// 79 draws; its baseline writes all 10,000 quads with their colours into one array and draws it 128 at a time.
// Each baseline runs drawing from client-side arrays (range 1) and from a vertex buffer object (range 2); the
// batch streams through one. Range 0 on either side draws nothing, leaving the CPU's work alone. The driver
// rasterises on threads of its own, so CPU time is the process's. The scene draws a frame through the batch
// before any case, so no case pays the driver's warm-up on llvmpipe.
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
// The deletes free through this call, kept out of line: g++ 12, once it inlines a delete where the replaced new's
// pointer is at hand, takes the free for a mismatch with operator new, though this new is malloc's.
namespace {
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }
}  // namespace
void operator delete(void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }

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
        SpriteBatch batch(device.get());
        batch.Begin();
        for (const Vector2& p : positions) batch.Draw(texture, p, Color::White);
        batch.End();
        glFinish();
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
BENCHMARK(BM_SpriteBatch10k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

Color TintOf(int i) { return Color(static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i * 3), 200, 255); }

void BM_SpriteBatchTinted10k(benchmark::State& state) {
    Scene& s = TheScene();
    SelectDraws(state);
    SpriteBatch batch(s.device.get());
    for (auto _ : state) {
        batch.Begin();
        for (int i = 0; i < SpritesPerFrame; ++i) batch.Draw(s.texture, s.positions[static_cast<size_t>(i)], TintOf(i));
        batch.End();
        glFinish();
    }
}
BENCHMARK(BM_SpriteBatchTinted10k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The untinted baseline: the same quads written straight into a vertex array and drawn 128 at a time; range 2
// streams them through a vertex buffer object instead.
void BM_BareGL10k(benchmark::State& state) {
    Scene& s = TheScene();
    SelectDraws(state);
    const bool buffered = state.range(0) == 2;
    GLuint buffer = 0;
    if (buffered) {
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(SpriteQuad) * QuadsPerBatch), nullptr, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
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
        // The batch sets the wrap modes at every flush; so does its baseline.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const uint8_t* base = reinterpret_cast<const uint8_t*>(quads.data());
        if (buffered) {
            // Orphan the buffer's storage each flush, so the driver need not wait for the last draw.
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(SpriteQuad) * QuadsPerBatch), nullptr, GL_DYNAMIC_DRAW);
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(SpriteQuad) * static_cast<size_t>(count)),
                            quads.data());
            base = nullptr;
        }
        glVertexPointer(2, GL_FLOAT, 16, base);
        glTexCoordPointer(2, GL_FLOAT, 16, base + 8);
        if (count == 1) GLDrawCalls::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        else GLDrawCalls::DrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, indices.data());
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
        if (buffered) glBindBuffer(GL_ARRAY_BUFFER, 0);
    };
    for (auto _ : state) {
        s.device->ApplyProjection();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnableClientState(GL_VERTEX_ARRAY);
        BlendState::AlphaBlend.Apply();
        int count = 0;
        for (int i = 0; i < SpritesPerFrame; ++i) {
            const Vector2 p = s.positions[static_cast<size_t>(i)];
            quads[static_cast<size_t>(count++)] = {{p.X + w, p.Y, u, 0}, {p.X + w, p.Y + h, u, v}, {p.X, p.Y, 0, 0}, {p.X, p.Y + h, 0, v}};
            if (count == QuadsPerBatch) flush(count), count = 0;
        }
        if (count) flush(count);
        glFinish();
    }
    if (buffered) glDeleteBuffers(1, &buffer);
}

BENCHMARK(BM_BareGL10k)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The tinted baseline: every quad and its colour into one array of coloured vertices, handed to the driver once.
void BM_BareGLTinted10k(benchmark::State& state) {
    Scene& s = TheScene();
    SelectDraws(state);
    struct Vertex {
        float x, y, u, v;
        uint32_t color;
    };
    std::vector<Vertex> vertices(SpritesPerFrame * 4);
    std::vector<uint16_t> indices(SpritesPerFrame * 6);
    for (int q = 0; q < SpritesPerFrame; ++q) {
        const auto a = static_cast<uint16_t>(q * 4);
        const uint16_t pattern[6] = {a, uint16_t(a + 1), uint16_t(a + 2), uint16_t(a + 3), uint16_t(a + 2), uint16_t(a + 1)};
        std::copy(pattern, pattern + 6, indices.begin() + q * 6);
    }
    const bool buffered = state.range(0) == 2;
    GLuint buffer = 0;
    if (buffered) glGenBuffers(1, &buffer);
    const float w = static_cast<float>(s.texture->Width()), h = static_cast<float>(s.texture->Height());
    const float u = w * s.texture->TexCoordScaleU(), v = h * s.texture->TexCoordScaleV();
    const auto bytes = static_cast<GLsizeiptr>(sizeof(Vertex) * vertices.size());
    for (auto _ : state) {
        for (int i = 0; i < SpritesPerFrame; ++i) {
            const Vector2 p = s.positions[static_cast<size_t>(i)];
            const uint32_t c = TintOf(i).GetPackedValue();
            Vertex* q = &vertices[static_cast<size_t>(i) * 4];
            q[0] = {p.X + w, p.Y, u, 0, c};
            q[1] = {p.X + w, p.Y + h, u, v, c};
            q[2] = {p.X, p.Y, 0, 0, c};
            q[3] = {p.X, p.Y + h, 0, v, c};
        }
        s.device->ApplyProjection();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        BlendState::AlphaBlend.Apply();
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, s.texture->GLName());
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        const uint8_t* base = reinterpret_cast<const uint8_t*>(vertices.data());
        if (buffered) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glBufferData(GL_ARRAY_BUFFER, bytes, vertices.data(), GL_DYNAMIC_DRAW);
            base = nullptr;
        }
        glVertexPointer(2, GL_FLOAT, sizeof(Vertex), base);
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), base + 8);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), base + 16);
        // Drawn in the batch's runs of quads: one draw of them all takes the driver longer.
        for (int first = 0; first < SpritesPerFrame; first += QuadsPerBatch)
            GLDrawCalls::DrawElements(GL_TRIANGLES, std::min(QuadsPerBatch, SpritesPerFrame - first) * 6, GL_UNSIGNED_SHORT,
                                      indices.data() + first * 6);
        if (buffered) glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
        glFinish();
    }
    if (buffered) glDeleteBuffers(1, &buffer);
}
BENCHMARK(BM_BareGLTinted10k)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
