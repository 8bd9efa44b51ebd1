/*
 * Checks the exact fractions used for coordinate mapping and the orientation manager that maps
 * between view points, logical points and buffer pixels. The fraction tests cover normalization,
 * overflow and a transform cancelled by its inverse. The manager tests then feed an orientation
 * index with buffer and view sizes and compare touch positions, viewports, projections, scale and
 * change events. In the rotating setups indices 0 and 1 keep the portrait logical size, while 2
 * and 3 swap its sides.
 */
#include <gtest/gtest.h>

#include "framework/core/Exceptions.h"
#include "framework/graphics/DisplayOrientationManager.h"
#include "framework/graphics/Fraction.h"

using namespace Corbel::Framework;

TEST(Fraction, NormalizesSignsZeroAndCommonFactors) {
    // The sign moves to the numerator and the common factor 2 goes, so equal values have equal
    // members.
    Fraction a(2, -4);
    EXPECT_EQ(a.Numerator, -1);
    EXPECT_EQ(a.Denominator, 2);
    // Zero takes the denominator 1, whatever it was built with.
    Fraction z(0, 5);
    EXPECT_EQ(z.Numerator, 0);
    EXPECT_EQ(z.Denominator, 1);
    // Conversion truncates toward zero: -3.5 becomes -3, where rounding down would give -4.
    EXPECT_EQ(Fraction(-7, 2).ToInt32(), -3);
    EXPECT_EQ(Fraction(7, 2).ToInt32(), 3);
    EXPECT_EQ(Fraction(1, 3) + Fraction(1, 6), Fraction(1, 2));
    EXPECT_EQ(Fraction(1, 3) - Fraction(1, 2), Fraction(-1, 6));
    EXPECT_EQ(Fraction(2, 3) * Fraction(3, 4), Fraction(1, 2));
    EXPECT_EQ(Fraction(2, 3) / Fraction(-4, 3), Fraction(-1, 2));
    EXPECT_EQ(Fraction(-3, 4).ToString(), "-3/4");
    // A whole number prints without its denominator.
    EXPECT_EQ(Fraction(6, 3).ToString(), "2");
}

TEST(Fraction, ProductsBeyondThirtyTwoBitsReduceFirstOrReportOverflow) {
    // 65536 * 65536 / 65536 fits once reduced.
    EXPECT_EQ(Fraction(65536, 1) * Fraction(65536, 65536), Fraction(65536));
    // Nothing cancels here, and 65536 * 65536 is 2^32, beyond a 32-bit numerator.
    EXPECT_THROW(Fraction(65536) * Fraction(65536), OverflowException);
}

TEST(FractionTransform, OrthographicAndInverseCancel) {
    // Fractions do not round, so the product can be compared with the identity exactly, without a
    // tolerance.
    auto t = FractionTransform::Multiply(FractionTransform::CreateOrthographic(0, 480, 320, 0),
                                         FractionTransform::CreateOrthographicInverse(0, 480, 320, 0));
    EXPECT_EQ(t, FractionTransform::Identity());
    int x, y;
    // The far corner (480, 320) lands on (1, -1): y is flipped, growing downward on the logical
    // side and upward on the other.
    FractionTransform::CreateOrthographic(0, 480, 320, 0).Transform(480, 320, x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, -1);
}

namespace {

// One view point with the logical point and logical size expected under one orientation index.
struct TouchCase {
    int index;
    int px, py;        // view points
    int lx, ly;        // expected logical point
    int logicalW, logicalH;
};

}  // namespace

// Retina phone, portrait render buffer: 640 x 960 pixels over 320 x 480 points.
TEST(DisplayOrientationManager, TouchTransformAndLogicalSizeForEveryIndex) {
    // With x and y in view points, index 1 gives (320 - x, 480 - y), index 2 gives (y, 320 - x)
    // and index 3 gives (480 - y, x). The last two rows take corners: the result 480 equals the
    // logical width, so edge positions are not clamped to 479.
    const TouchCase cases[] = {
        {0, 100, 200, 100, 200, 320, 480},
        {1, 100, 200, 320 - 100, 480 - 200, 320, 480},
        {2, 100, 200, 200, 320 - 100, 480, 320},
        {3, 100, 200, 480 - 200, 100, 480, 320},
        {3, 0, 0, 480, 0, 480, 320},
        {2, 320, 480, 480, 0, 480, 320},
    };
    for (const auto& c : cases) {
        DisplayOrientationManager m(c.index, 640, 960, 320, 480, false, false);
        SCOPED_TRACE(c.index);
        EXPECT_EQ(m.LogicalSize().X, c.logicalW);
        EXPECT_EQ(m.LogicalSize().Y, c.logicalH);
        // 640 / 320 and 960 / 480 are both 2.
        EXPECT_EQ(m.ContentScale(), 2);
        Point p = m.TransformTouch(c.px, c.py);
        EXPECT_EQ(p.X, c.lx);
        EXPECT_EQ(p.Y, c.ly);
    }
}

TEST(DisplayOrientationManager, ViewportCoversTheWholeBufferInEveryOrientation) {
    for (int index = 0; index < 4; ++index) {
        DisplayOrientationManager m(index, 640, 960, 320, 480, false, false);
        Point l = m.LogicalSize();
        // For indices 2 and 3 the logical rectangle is 480 x 320, yet it must still come out as
        // 640 x 960, because the axes swap along with the scaling.
        Rectangle px = m.TransformViewport(Rectangle(0, 0, l.X, l.Y));
        EXPECT_EQ(px, Rectangle(0, 0, 640, 960)) << "index " << index;
    }
}

TEST(DisplayOrientationManager, ViewportCornersLandWhereTheRotationPutsThem) {
    // Portrait: logical top-left strip (0,0,320,10) is the top of the buffer in GL window coordinates (y up).
    DisplayOrientationManager portrait(0, 640, 960, 320, 480, true, false);
    // Ten points are 20 pixels, and with y up the top strip starts at 960 - 20 = 940.
    EXPECT_EQ(portrait.TransformViewport(Rectangle(0, 0, 320, 10)), Rectangle(0, 940, 640, 20));
    // Upside down: the same strip is at the bottom of the buffer.
    DisplayOrientationManager flipped(1, 640, 960, 320, 480, true, false);
    EXPECT_EQ(flipped.TransformViewport(Rectangle(0, 0, 320, 10)), Rectangle(0, 0, 640, 20));
    // Index 3: logical x runs along buffer y; a 10-unit column at the left is a row of 20 pixels.
    DisplayOrientationManager left(3, 640, 960, 320, 480, false, false);
    // The column's height of 320 points becomes the full buffer width of 640 pixels.
    EXPECT_EQ(left.TransformViewport(Rectangle(0, 0, 10, 320)), Rectangle(0, 0, 640, 20));
    DisplayOrientationManager right(2, 640, 960, 320, 480, false, false);
    // Index 2 turns the other way, so the same column ends up at the opposite end of the buffer,
    // at 940.
    EXPECT_EQ(right.TransformViewport(Rectangle(0, 0, 10, 320)), Rectangle(0, 940, 640, 20));
}

TEST(DisplayOrientationManager, ProjectionRotatesByIndexAndUnknownIndexKeepsState) {
    DisplayOrientationManager m(0, 640, 960, 320, 480, false, false);
    EXPECT_EQ(m.Projection(), Matrix::Identity);
    m.SetOrientationIndex(3);
    // The comparison is exact, so the angle is computed in double and narrowed once. Index 3 is a
    // quarter turn, index 2 three quarters and index 1 a half.
    EXPECT_EQ(m.Projection(), Matrix::CreateRotationZ(float(3.14159265358979323846 / 2)));
    m.SetOrientationIndex(2);
    EXPECT_EQ(m.Projection(), Matrix::CreateRotationZ(float(3 * 3.14159265358979323846 / 2)));
    m.SetOrientationIndex(1);
    EXPECT_EQ(m.Projection(), Matrix::CreateRotationZ(float(3.14159265358979323846)));
    m.SetOrientationIndex(3);
    Matrix before = m.Projection();
    // An unknown index neither throws nor resets. Starting from index 3 makes a fallback to
    // portrait visible, as the width would drop from 480 to 320.
    m.SetOrientationIndex(7);
    EXPECT_EQ(m.Projection(), before);
    EXPECT_EQ(m.LogicalSize().X, 480);
}

TEST(DisplayOrientationManager, ChangeEventOnlyForARealChange) {
    DisplayOrientationManager m(0, 640, 960, 320, 480, false, false);
    int raised = 0;
    m.OrientationChanged.Add([&] { ++raised; });
    // Setting the index already in force raises nothing.
    m.SetOrientationIndex(0);
    EXPECT_EQ(raised, 0);
    m.SetOrientationIndex(2);
    EXPECT_EQ(raised, 1);
    m.SetBackingSize(960, 640);  // size setters always recompute
    EXPECT_EQ(raised, 2);
}

TEST(DisplayOrientationManager, SmoothRotationKeepsIdentityAndSwapsForLandscapeApps) {
    // With the last argument true the buffer is already landscape, so index 2 brings no rotation
    // into the projection. The 768 x 1024 view size is still swapped, to match the 1024 x 768
    // buffer.
    DisplayOrientationManager landscape(2, 1024, 768, 768, 1024, false, true);
    EXPECT_EQ(landscape.Projection(), Matrix::Identity);
    EXPECT_EQ(landscape.LogicalSize(), Point(1024, 768));
    EXPECT_EQ(landscape.TransformViewport(Rectangle(0, 0, 1024, 768)), Rectangle(0, 0, 1024, 768));
    DisplayOrientationManager portrait(0, 640, 960, 320, 480, true, true);
    // The portrait setup keeps its view size unswapped.
    EXPECT_EQ(portrait.LogicalSize(), Point(320, 480));
}

TEST(DisplayOrientationManager, ContentScaleFromTheLargerRatio) {
    EXPECT_EQ(DisplayOrientationManager(0, 768, 1024, 768, 1024, true, false).ContentScale(), 1);
    EXPECT_EQ(DisplayOrientationManager(0, 480, 720, 320, 480, true, false).ContentScale(), 1);  // exactly 1.5
    // 482 / 320 is about 1.506 while 720 / 480 is exactly 1.5; the larger ratio decides, and it
    // must exceed 1.5 to give 2.
    EXPECT_EQ(DisplayOrientationManager(0, 482, 720, 320, 480, true, false).ContentScale(), 2);
}

TEST(DisplayOrientationManager, EmptySizesMapToZeroInsteadOfTrapping) {
    // A zero denominator can be constructed and converts to 0, where an integer division would
    // trap.
    EXPECT_EQ(Fraction(3, 0).ToInt32(), 0);
    // A view of 0 x 0 points puts zeros into the divisors of the mappings below.
    DisplayOrientationManager m(0, 640, 960, 0, 0, true, false);
    EXPECT_EQ(m.TransformTouch(10, 20), Point(0, 0));
    Rectangle px = m.TransformViewport(Rectangle(0, 0, 0, 0));
    EXPECT_EQ(px.Width, 0);
    EXPECT_EQ(px.Height, 0);
}
