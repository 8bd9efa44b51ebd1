/*
 * Checks a sprite batch at three depths: the quads it builds, the GL draw calls it makes and the
 * pixels that result. The fixture swaps the global draw hooks for functions that record each call
 * in drawCalls and then pass it on to GL, and it puts the hooks back afterwards. Quads are
 * inspected between Begin() and End(), whereas draw calls and pixels are checked after End() has
 * flushed the rest. Because drawCalls is shared, it is cleared before each measured run.
 */
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cmath>
#include <vector>

#include "framework/core/Exceptions.h"
#include "framework/graphics/GLDrawCalls.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "tests/framework/graphics/TestImages.h"

using namespace Corbel::Framework;
using namespace Corbel::Framework::Graphics;

namespace {

// Every GL draw call the batch makes, passed on to GL.
struct DrawCall {
    unsigned mode;
    // Vertices for an array draw, indices for an indexed draw: one quad is 4 as a strip and 6 when
    // indexed.
    int count;
};
// Kept at namespace scope because the hooks are free functions without an object to write to.
std::vector<DrawCall> drawCalls;
void CountArrays(unsigned mode, int first, int count) {
    drawCalls.push_back({mode, count});
    // Calls the plain GL function rather than the DrawArrays hook, which points back here and
    // would recurse without end.
    GLDrawCalls::GLDrawArrays(mode, first, count);
}
void CountElements(unsigned mode, int count, unsigned type, const void* indices) {
    drawCalls.push_back({mode, count});
    GLDrawCalls::GLDrawElements(mode, count, type, indices);
}

class SpriteBatchTest : public GLFixture {
protected:
    void SetUp() override {
        // The base set-up comes first, since the batch and the textures below need its device.
        GLFixture::SetUp();
        Folder();
        GLDrawCalls::DrawArrays = CountArrays;
        GLDrawCalls::DrawElements = CountElements;
        drawCalls.clear();
        batch = std::make_unique<SpriteBatch>(device.get());
        // With 64 x 64 texels a texture coordinate is the texel position over 64, so 16 gives
        // exactly 0.25 and 32 gives 0.5.
        texture = Texture2D::FromFile(device.get(), TestImages::WriteSolidPng(dir + "/white.png", 64, 64, {255, 255, 255, 255}));
        other = Texture2D::FromFile(device.get(), TestImages::WriteSolidPng(dir + "/grey.png", 8, 8, {128, 128, 128, 255}));
    }
    void TearDown() override {
        // The hooks are global and would otherwise keep recording in later tests of the same
        // process.
        GLDrawCalls::DrawArrays = GLDrawCalls::GLDrawArrays;
        GLDrawCalls::DrawElements = GLDrawCalls::GLDrawElements;
        GLFixture::TearDown();
    }
    std::unique_ptr<SpriteBatch> batch;
    std::shared_ptr<Texture2D> texture, other;
};

void ExpectVertex(const SpriteVertex& v, float x, float y, float u, float tv) {
    EXPECT_FLOAT_EQ(v.X, x);
    EXPECT_FLOAT_EQ(v.Y, y);
    EXPECT_FLOAT_EQ(v.U, u);
    EXPECT_FLOAT_EQ(v.V, tv);
}

TEST_F(SpriteBatchTest, VerticesAndTextureCoordinatesOfASourceRectangle) {
    batch->Begin();
    // The origin is subtracted from the position: 100 - 16 = 84 and 50 - 8 = 42 are the left and
    // top, and adding 32 x 16 gives 116 and 58.
    batch->Draw(texture, Vector2(100, 50), Rectangle(0, 0, 32, 16), Color::White, 0.0f, Vector2(16, 8), 1.0f,
                SpriteEffects::None, 0.0f);
    batch->Draw(texture, Vector2(100, 50), Rectangle(0, 0, 32, 16), Color::White, 0.0f, Vector2(16, 8), 1.0f,
                SpriteEffects::FlipHorizontally, 0.0f);
    batch->Draw(texture, Vector2(100, 50), Rectangle(0, 0, 32, 16), Color::White, 0.0f, Vector2(16, 8), 1.0f,
                SpriteEffects::FlipHorizontally | SpriteEffects::FlipVertically, 0.0f);
    // Stops before the quads are indexed if one is missing.
    ASSERT_EQ(batch->QuadCount(), 3);
    const SpriteQuad& q = batch->Quads()[0];
    // Corner order in a quad is top-right, bottom-right, top-left, bottom-left.
    ExpectVertex(q.V0, 116, 42, 0.5f, 0);
    ExpectVertex(q.V1, 116, 58, 0.5f, 0.25f);
    ExpectVertex(q.V2, 84, 42, 0, 0);
    ExpectVertex(q.V3, 84, 58, 0, 0.25f);
    const SpriteQuad& h = batch->Quads()[1];
    // A flip leaves the positions alone and swaps only the texture coordinates, here U between
    // right and left.
    ExpectVertex(h.V0, 116, 42, 0, 0);
    ExpectVertex(h.V1, 116, 58, 0, 0.25f);
    ExpectVertex(h.V2, 84, 42, 0.5f, 0);
    ExpectVertex(h.V3, 84, 58, 0.5f, 0.25f);
    const SpriteQuad& hv = batch->Quads()[2];
    // With both flips V is swapped as well, so the top corners carry 0.25 and the bottom ones 0.
    ExpectVertex(hv.V0, 116, 42, 0, 0.25f);
    ExpectVertex(hv.V3, 84, 58, 0.5f, 0);
    batch->End();
}

TEST_F(SpriteBatchTest, RotationAboutTheCentreKeepsTheCentre) {
    batch->Begin();
    // No source rectangle means the whole 64 x 64 texture, which makes the origin (32, 32) its
    // centre.
    batch->Draw(texture, Vector2(200, 100), std::nullopt, Color::White, 0.7f, Vector2(32, 32), 1.5f,
                SpriteEffects::None, 0.0f);
    const SpriteQuad& q = batch->Quads()[0];
    // The diagonals' midpoints are the centre.
    EXPECT_NEAR((q.V0.X + q.V3.X) / 2, 200, 1e-4);
    EXPECT_NEAR((q.V0.Y + q.V3.Y) / 2, 100, 1e-4);
    EXPECT_NEAR((q.V1.X + q.V2.X) / 2, 200, 1e-4);
    // The top edge turned clockwise by 0.7 radians.
    EXPECT_NEAR(std::atan2(q.V0.Y - q.V2.Y, q.V0.X - q.V2.X), 0.7, 1e-5);
    // Rotation keeps lengths: the top edge is 64 * 1.5 = 96 long.
    EXPECT_NEAR(std::hypot(q.V0.X - q.V2.X, q.V0.Y - q.V2.Y), 96, 1e-3);
    batch->End();
}

TEST_F(SpriteBatchTest, DestinationRectangles) {
    batch->Begin();
    // A destination with a zero side adds no quad, through either overload.
    batch->Draw(texture, Rectangle(10, 20, 0, 30), Color::White);
    batch->Draw(texture, Rectangle(10, 20, 30, 0), std::nullopt, Color::White);
    EXPECT_EQ(batch->QuadCount(), 0);
    batch->Draw(texture, Rectangle(10, 20, 32, 16), Rectangle(0, 0, 16, 16), Color::White);
    // The bottom-right corner is (10 + 32, 20 + 16), and a 16 texel source ends at 16 / 64 = 0.25.
    ExpectVertex(batch->Quads()[0].V1, 42, 36, 0.25f, 0.25f);
    batch->Draw(texture, Rectangle(10, 20, -32, 16), Color::White);  // mirrored by a negative scale
    // The right-hand vertex lies at 10 - 32 = -22 and still carries U = 1, which is what mirrors
    // the image.
    ExpectVertex(batch->Quads()[1].V0, -22, 20, 1, 0);
    ExpectVertex(batch->Quads()[1].V2, 10, 20, 0, 0);
    batch->End();
}

TEST_F(SpriteBatchTest, DrawCallsPerBatch) {
    const Color red(255, 0, 0);
    // Each case runs its draws between one Begin() and End() and lists the expected calls as pairs
    // of mode and count.
    struct Case {
        const char* name;
        std::function<void()> draws;
        std::vector<std::pair<unsigned, int>> calls;
    } cases[] = {
        {"nothing", [] {}, {}},
        {"one quad is a strip", [&] { batch->Draw(texture, Vector2(0, 0), Color::White); }, {{GL_TRIANGLE_STRIP, 4}}},
        {"two quads are indexed",
         [&] {
             batch->Draw(texture, Vector2(0, 0), Color::White);
             // Two quads take 2 * 6 = 12 indices.
             batch->Draw(texture, Vector2(5, 0), Color::White);
         },
         {{GL_TRIANGLES, 12}}},
        {"128 quads in one call",
         [&] {
             // 128 quads give 128 * 6 = 768 indices, the most one call carries here.
             for (int i = 0; i < 128; ++i) batch->Draw(texture, Vector2(i, 0), Color::White);
         },
         {{GL_TRIANGLES, 768}}},
        {"the 129th starts a second batch",
         [&] {
             // The leftover quad is alone in its batch, so it goes out as a four-vertex strip.
             for (int i = 0; i < 129; ++i) batch->Draw(texture, Vector2(i, 0), Color::White);
         },
         {{GL_TRIANGLES, 768}, {GL_TRIANGLE_STRIP, 4}}},
        {"a new tint joins the batch",
         [&] {
             batch->Draw(texture, Vector2(0, 0), Color::White);
             // A change of tint alone does not end the batch.
             batch->Draw(texture, Vector2(0, 0), red);
         },
         {{GL_TRIANGLES, 12}}},
        {"alternating tints batch as one tint does",
         [&] {
             // 200 sprites split into 128 and 72, so the second call has 72 * 6 = 432 indices.
             for (int i = 0; i < 200; ++i) batch->Draw(texture, Vector2(i, 0), i % 2 ? red : Color::White);
         },
         {{GL_TRIANGLES, 768}, {GL_TRIANGLES, 72 * 6}}},
        {"interleaved textures flush each sprite",
         [&] {
             // Quads are drawn in the order they were added and not grouped by texture, so each
             // change of texture forces out the quad before it.
             for (int i = 0; i < 2; ++i) {
                 batch->Draw(texture, Vector2(0, 0), Color::White);
                 batch->Draw(other, Vector2(0, 0), Color::White);
             }
         },
         {{GL_TRIANGLE_STRIP, 4}, {GL_TRIANGLE_STRIP, 4}, {GL_TRIANGLE_STRIP, 4}, {GL_TRIANGLE_STRIP, 4}}},
        {"quads added with no texture are dropped", [&] { batch->AddQuad(SpriteQuad{}); }, {}},
        {"an empty destination neither draws nor flushes",
         [&] {
             batch->Draw(texture, Vector2(0, 0), Color::White);
             // The empty sprite uses another texture. It must be left out before the texture
             // change is noticed, or the two white sprites would be split into two strips.
             batch->Draw(other, Rectangle(0, 0, 0, 5), Color::White);
             batch->Draw(texture, Vector2(0, 0), Color::White);
         },
         {{GL_TRIANGLES, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is counted from an empty list.
        drawCalls.clear();
        batch->Begin();
        c.draws();
        batch->End();
        // A wrong count stops the test here, before the loop indexes past the shorter list.
        ASSERT_EQ(drawCalls.size(), c.calls.size());
        for (size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(drawCalls[i].mode, c.calls[i].first);
            EXPECT_EQ(drawCalls[i].count, c.calls[i].second);
        }
    }
    // GL keeps an error flag until it is read, so a single check at the end covers the cases
    // above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SpriteBatchTest, IndexPattern) {
    const uint16_t* i = batch->Indices();
    // Quad k uses 4k + {0, 1, 2, 3, 2, 1}: two triangles that share the edge between vertices 1
    // and 2.
    EXPECT_EQ((std::vector<uint16_t>(i, i + 12)), (std::vector<uint16_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
    // The last index belongs to quad 127: 4 * 127 + 1 = 509.
    EXPECT_EQ(i[767], 509);
}

TEST_F(SpriteBatchTest, OrderAndArgumentErrors) {
    EXPECT_THROW(batch->End(), InvalidOperationException);
    EXPECT_THROW(batch->Draw(texture, Vector2(0, 0), Color::White), InvalidOperationException);
    // The batch is not open here either, yet the null texture is what gets reported, so arguments
    // are checked before the call order. The cast selects the raw pointer overload.
    EXPECT_THROW(batch->Draw(static_cast<const Texture2D*>(nullptr), Vector2(0, 0), Color::White), ArgumentNullException);
    // The failed Begin() must leave the batch closed, since the plain Begin() below has to
    // succeed.
    EXPECT_THROW(batch->Begin(SpriteSortMode::Deferred, nullptr), ArgumentNullException);
    batch->Begin();
    // A second Begin() throws but leaves the batch open, as the draw after it shows.
    EXPECT_THROW(batch->Begin(), InvalidOperationException);
    batch->Draw(texture, Vector2(0, 0), Color::White);
    // Null is reported even though the empty destination would draw nothing.
    EXPECT_THROW(batch->Draw(nullptr, Rectangle(0, 0, 0, 0), Color::White), ArgumentNullException);
    // The rejected draw added no quad to the one already there.
    EXPECT_EQ(batch->QuadCount(), 1);
    batch->End();
    batch->Dispose();
    EXPECT_THROW(batch->Begin(), InvalidOperationException);
    EXPECT_THROW(batch->AddQuad(SpriteQuad{}), InvalidOperationException);  // its blocks are gone
    // Disposing twice is an error of its own type, unlike using the batch after disposal.
    EXPECT_THROW(batch->Dispose(), ObjectDisposedException);
}

// Pixels: a 64 x 64 buffer cleared to blue.
class SpriteBatchPixels : public SpriteBatchTest {
protected:
    // End() has to run before the pixels are read, because it sends the quads still waiting. The
    // clear comes first, so each call starts from the same blue image.
    std::vector<uint8_t> DrawOnBlue(const std::function<void()>& draws, const BlendState& blend = BlendState::AlphaBlend) {
        device->Clear(Color(0, 0, 255, 255));
        batch->Begin(SpriteSortMode::Deferred, &blend);
        draws();
        batch->End();
        return gl->ReadPixels();
    }
};

TEST_F(SpriteBatchPixels, BlendPresetsOnPremultipliedColour) {
    // The file stores red 255 with alpha 128; loading premultiplies it to (128, 0, 0, 128).
    auto halfRed = Texture2D::FromFile(device.get(), TestImages::WriteSolidPng(dir + "/halfred.png", 8, 8, {255, 0, 0, 128}));
    // AlphaBlend adds the texel to blue * (1 - 128/255), giving 128 and 127. NonPremultiplied
    // scales the texel by its alpha again, so red is 128 * 128 / 255 = 64 and alpha 64 + 127 =
    // 191. Additive keeps the whole blue and clamps alpha at 255. Opaque replaces the target.
    struct Case {
        const BlendState& blend;
        int r, g, b, a;
    } cases[] = {
        {BlendState::AlphaBlend, 128, 0, 127, 255},
        {BlendState::NonPremultiplied, 64, 0, 127, 191},
        {BlendState::Additive, 64, 0, 255, 255},
        {BlendState::Opaque, 128, 0, 0, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend.Name());
        auto px = DrawOnBlue([&] { batch->Draw(halfRed, Rectangle(16, 16, 32, 32), Color::White); }, c.blend);
        EXPECT_RGBA_NEAR(PixelAt(px, 32, 32), c.r, c.g, c.b, c.a, 2);
        // A pixel outside the sprite has to be untouched, so the tolerance is 0.
        EXPECT_RGBA_NEAR(PixelAt(px, 8, 8), 0, 0, 255, 255, 0);
    }
}

TEST_F(SpriteBatchPixels, TintFlipAndRotationLandOnTheRightPixels) {
    // Left half red, right half green; top half opaque, bottom half half-transparent.
    auto quads = Texture2D::FromFile(device.get(), TestImages::WritePng(dir + "/quads.png", 8, 8, [](int x, int y) {
        const uint8_t a = y < 4 ? 255 : 128;
        return x < 4 ? std::array<uint8_t, 4>{255, 0, 0, a} : std::array<uint8_t, 4>{0, 255, 0, a};
    }));
    auto drawAt = [&](SpriteEffects effects, float rotation, Vector2 pos, Color tint) {
        // A scale of 4 turns the 8 x 8 image into 32 x 32 pixels, with its quadrants meeting in
        // the middle.
        return DrawOnBlue([&] { batch->Draw(quads, pos, std::nullopt, tint, rotation, Vector2(0, 0), 4.0f, effects, 0); });
    };
    // Sprite covers (16..48, 16..48); quadrant centres at 24 and 40.
    auto px = drawAt(SpriteEffects::None, 0, Vector2(16, 16), Color::White);
    // The samples at 22 and 42 are each 10 pixels from the seam at 32, clear of any mixing between
    // quadrants.
    EXPECT_RGBA_NEAR(PixelAt(px, 22, 22), 255, 0, 0, 255, 2);
    EXPECT_RGBA_NEAR(PixelAt(px, 42, 22), 0, 255, 0, 255, 2);
    // Half-transparent red over blue: 128 red plus 255 * 127 / 255 = 127 blue.
    EXPECT_RGBA_NEAR(PixelAt(px, 22, 42), 128, 0, 127, 255, 3);
    EXPECT_RGBA_NEAR(PixelAt(px, 12, 12), 0, 0, 255, 255, 0);

    px = drawAt(SpriteEffects::FlipHorizontally, 0, Vector2(16, 16), Color::White);
    EXPECT_RGBA_NEAR(PixelAt(px, 22, 22), 0, 255, 0, 255, 2);
    EXPECT_RGBA_NEAR(PixelAt(px, 42, 22), 255, 0, 0, 255, 2);

    px = drawAt(SpriteEffects::FlipVertically, 0, Vector2(16, 16), Color::White);
    // The half-transparent rows are now on top, so blue shows through up here.
    EXPECT_RGBA_NEAR(PixelAt(px, 22, 22), 128, 0, 127, 255, 3);
    EXPECT_RGBA_NEAR(PixelAt(px, 22, 42), 255, 0, 0, 255, 2);

    // A quarter turn clockwise about the top-left corner at (48, 16): the sprite covers (16..48, 16..48),
    // its top (opaque) row now on the right, its left (red) column at the top.
    px = drawAt(SpriteEffects::None, static_cast<float>(M_PI / 2), Vector2(48, 16), Color::White);
    // A sprite offset (x, y) lands at (48 - y, 16 + x), so this pixel shows offset (6, 6), opaque
    // red.
    EXPECT_RGBA_NEAR(PixelAt(px, 42, 22), 255, 0, 0, 255, 2);
    EXPECT_RGBA_NEAR(PixelAt(px, 42, 42), 0, 255, 0, 255, 2);
    EXPECT_RGBA_NEAR(PixelAt(px, 22, 22), 128, 0, 127, 255, 3);

    // A tint multiplies the premultiplied texel; a half-transparent white tint is premultiplied too.
    px = drawAt(SpriteEffects::None, 0, Vector2(16, 16), Color::White * 0.5f);
    // Opaque red under this tint matches the half-transparent red above, because colour and alpha
    // are halved together.
    EXPECT_RGBA_NEAR(PixelAt(px, 22, 22), 128, 0, 127, 255, 3);
}

// Sprites of alternating tints in one batch give the pixels of each sprite drawn alone with its tint as the
// current GL colour.
TEST_F(SpriteBatchPixels, AlternatingTintsGiveThePixelsOfOneTintPerDraw) {
    // Colour varies with x and y and alpha with the row, so a wrong texture coordinate changes the
    // result.
    auto quads = Texture2D::FromFile(device.get(), TestImages::WritePng(dir + "/ramp.png", 8, 8, [](int x, int y) {
        return std::array<uint8_t, 4>{uint8_t(x * 32), uint8_t(y * 32), 200, uint8_t(y < 4 ? 255 : 128)};
    }));
    // The tints mix opaque and partly transparent colours, so both colour and alpha multiplication
    // are compared.
    const Color tints[] = {Color::White, Color(77, 133, 201, 255), Color(128, 64, 32, 128), Color(0, 255, 10, 200)};
    // Six columns, 10 pixels apart, of 9 x 9 squares, so sprites never overlap. Number 23 starts
    // at (52, 32) and still fits the 64 x 64 buffer.
    auto place = [](int i) { return Rectangle(2 + (i % 6) * 10, 2 + (i / 6) * 10, 9, 9); };
    // One sprite goes through the strip path, 2 and 24 through the indexed path.
    for (int count : {1, 2, 24}) {
        SCOPED_TRACE(count);
        drawCalls.clear();
        const auto batched = DrawOnBlue([&] {
            for (int i = 0; i < count; ++i) batch->Draw(quads, place(i), std::nullopt, tints[i % 4]);
        });
        // Proves that the tints really shared one batch; with one call per tint the comparison
        // would show nothing. Checked before the second rendering starts.
        EXPECT_EQ(drawCalls.size(), 1u);
        // The same quads by hand, one draw each, the tint set with glColor4f.
        const auto byHand = DrawOnBlue([&] {
            // Runs between Begin() and End() without adding a quad. It sets up texturing itself
            // but neither blending nor the vertex array, so it depends on that state being in
            // place already.
            glEnable(GL_TEXTURE_2D);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glBindTexture(GL_TEXTURE_2D, quads->GLName());
            for (int i = 0; i < count; ++i) {
                const Rectangle r = place(i);
                const float x0 = r.X, y0 = r.Y, x1 = r.X + r.Width, y1 = r.Y + r.Height;
                // The corners follow the order of a batch quad, so both renderings split the
                // square along the same diagonal.
                const float xy[] = {x1, y0, x1, y1, x0, y0, x0, y1};
                const float uv[] = {1, 0, 1, 1, 0, 0, 0, 1};
                const Color t = tints[i % 4];
                glColor4f(t.GetR() / 255.0f, t.GetG() / 255.0f, t.GetB() / 255.0f, t.GetA() / 255.0f);
                glVertexPointer(2, GL_FLOAT, 0, xy);
                glTexCoordPointer(2, GL_FLOAT, 0, uv);
                // Goes straight to GL, past the recording hook.
                GLDrawCalls::GLDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
            // Undoes the state enabled above, so that it does not reach the next pass of the loop.
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glDisable(GL_TEXTURE_2D);
        });
        ASSERT_EQ(batched.size(), byHand.size());
        // The images must agree byte for byte, with no tolerance for rounding.
        EXPECT_TRUE(batched == byHand);
        EXPECT_NE(PixelAt(batched, 6, 6), PixelAt(batched, 0, 0));  // something was drawn
    }
}

}  // namespace
