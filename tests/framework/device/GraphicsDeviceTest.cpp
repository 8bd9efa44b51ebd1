/*
 * Drives a GraphicsDevice on a headless GL context and checks what it reports, what it hands to GL
 * and what ends up in the buffer. A logical size in points, a buffer size in pixels and an
 * orientation index go in, and the tests compare the resulting parameters, viewports and pixels.
 * The last test ties drawing to touch input by searching for the touch position of a logical point
 * and reading the pixel there. A context is created before each device and outlives it.
 */
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include "framework/graphics/GraphicsDevice.h"
#include "platform/host/GLContext.h"

using namespace Corbel::Framework;
using Corbel::Framework::Graphics::GraphicsDevice;
using Corbel::Framework::Graphics::PresentationParameters;
using Corbel::Framework::Graphics::Viewport;

namespace {

// Fills a logical rectangle with the current colour through the device's projection.
void FillLogical(float x, float y, float w, float h) {
    // Corner order is top-left, top-right, bottom-left, bottom-right, so the strip's two triangles
    // share a diagonal and cover the whole rectangle.
    const GLfloat v[] = {x, y, x + w, y, x, y + h, x + w, y + h};
    // The modelview matrix is reset so that only the projection set by the caller moves the
    // corners.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    // GL reads this local array when glDrawArrays runs, so both calls must stay in the scope of v.
    glVertexPointer(2, GL_FLOAT, 0, v);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Four bytes per pixel, row by row: in a 64 wide image (2, 1) starts at byte (64 + 2) * 4 = 264.
// The pointer is valid only while the vector lives.
const uint8_t* PixelAt(const std::vector<uint8_t>& px, int width, int x, int y) { return &px[(size_t(y) * width + x) * 4]; }

}  // namespace

TEST(Viewport, AspectRatioBoundsAndTitleSafeArea) {
    Viewport v(0, 0, 480, 320);
    EXPECT_FLOAT_EQ(v.AspectRatio(), 1.5f);
    // A zero height yields 0 instead of a division by zero.
    EXPECT_EQ(Viewport(0, 0, 480, 0).AspectRatio(), 0.0f);
    Viewport r(Rectangle(5, 6, 7, 8));
    EXPECT_EQ(r.TitleSafeArea(), r.Bounds());
    EXPECT_EQ(r.Bounds(), Rectangle(5, 6, 7, 8));
    PresentationParameters p;
    EXPECT_EQ(p.BackBufferWidth, 0);
    EXPECT_FALSE(p.IsFullScreen);
    p.BackBufferWidth = 320;
    p.BackBufferHeight = 480;
    p.DisplayOrientation = DisplayOrientation::LandscapeLeft;
    // Setting a landscape orientation does not swap the sides; Bounds() repeats the stored width
    // and height.
    EXPECT_EQ(p.Bounds(), Rectangle(0, 0, 320, 480));
}

TEST(GraphicsDevice, FillsPresentationParametersAndViewportByIndex) {
    auto gl = Platform::GLContext::CreateHeadless(64, 96);
    const DisplayOrientation expected[] = {DisplayOrientation::Portrait, DisplayOrientation::Portrait,
                                           DisplayOrientation::LandscapeLeft, DisplayOrientation::LandscapeRight};
    for (int index = 0; index < 4; ++index) {
        auto device = GraphicsDevice::Create(64, 96, 32, 48, index, false);
        const auto& pp = device->PresentationParameters();
        EXPECT_EQ(pp.DisplayOrientation, expected[index]);
        EXPECT_EQ(pp.OrientationIndex, index);
        EXPECT_TRUE(pp.IsFullScreen);
        // The size passed in is the portrait one, 32 x 48 points, and indices 2 and 3 swap it to
        // 48 x 32.
        int w = index < 2 ? 32 : 48, h = index < 2 ? 48 : 32;
        EXPECT_EQ(pp.BackBufferWidth, w);
        EXPECT_EQ(device->Viewport(), Viewport(0, 0, w, h));
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        // The GL viewport stays in buffer pixels, 64 x 96 for every index, while the device's own
        // viewport is in points.
        EXPECT_EQ(vp[2], 64);
        EXPECT_EQ(vp[3], 96);
    }
}

TEST(GraphicsDevice, OrientationChangeReappliesViewportAndRaisesDisplayApplied) {
    auto gl = Platform::GLContext::CreateHeadless(64, 96);
    auto device = GraphicsDevice::Create(64, 96, 32, 48, 0, false);
    // Both start at 0, so the checks below fail if the event is never raised.
    int w = 0, h = 0;
    device->DisplayApplied.Add([&](int bw, int bh, DisplayOrientation) { w = bw, h = bh; });
    device->OrientationManager().SetOrientationIndex(3);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(device->Viewport(), Viewport(0, 0, 48, 32));
}

// The logical top-left corner must be drawn where a touch at the logical top-left lands, in every orientation.
TEST(GraphicsDevice, ProjectionAgreesWithTheTouchTransform) {
    const int bw = 64, bh = 96, pw = 32, ph = 48;
    auto gl = Platform::GLContext::CreateHeadless(bw, bh);
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        auto device = GraphicsDevice::Create(bw, bh, pw, ph, index, false);
        device->Clear(Color(0, 0, 255, 255));
        device->ApplyProjection();
        glColor4f(1, 0, 0, 1);
        // At two pixels per point the square is 8 x 8 pixels, enough to cover logical (1, 1) with
        // a margin.
        FillLogical(0, 0, 4, 4);
        auto px = gl->ReadPixels();
        // Find the view point (in portrait points) that maps to the logical point (1, 1).
        int vx = -1, vy = -1;
        // The break leaves only the inner loop; the test on vx ends the outer one after the first
        // match.
        for (int y = 0; y < ph && vx < 0; ++y)
            for (int x = 0; x < pw; ++x) {
                // For index 1 the match is view point (31, 47), because 32 - 31 = 1 and 48 - 47 =
                // 1.
                Point l = device->OrientationManager().TransformTouch(x, y);
                if (l.X == 1 && l.Y == 1) { vx = x; vy = y; break; }
            }
        // Stops here if nothing matched, since -1 would index outside the pixels below.
        ASSERT_GE(vx, 0);
        const uint8_t* p = PixelAt(px, bw, vx * 2, vy * 2);  // buffer rows top first, 2 pixels per point
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[2], 0);
        // The opposite corner stays the clear colour.
        const uint8_t* q = PixelAt(px, bw, bw - 1 - vx * 2, bh - 1 - vy * 2);
        EXPECT_EQ(q[0], 0);
        EXPECT_EQ(q[2], 255);
    }
}
