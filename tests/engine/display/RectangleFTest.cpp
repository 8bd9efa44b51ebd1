/*
 * Checks the float rectangle, its conversions to text and whole numbers, and the scaling between
 * display and simulation units, on plain values without a device or shared state.
 */
#include <gtest/gtest.h>

#include "engine/Physics/UnitConverter.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/RectangleF.h"

using Corbel::Framework::Point;
using Corbel::Framework::Rectangle;
using Corbel::Framework::Vector2;
using Quenby::Utilities::RectangleF;

TEST(RectangleFTest, IntersectsCountsTouchingEdges) {
    const RectangleF r(0.0f, 0.0f, 10.0f, 10.0f);
    EXPECT_TRUE(r.Intersects(Rectangle(10, 0, 5, 5)));
    EXPECT_FALSE(r.Intersects(Rectangle(11, 0, 5, 5)));
    // This rectangle ends at (0, 0), so a single shared corner counts as well.
    EXPECT_TRUE(r.Intersects(Rectangle(-5, -5, 5, 5)));
    EXPECT_FALSE(r.Intersects(Rectangle(0, 11, 5, 5)));
}

TEST(RectangleFTest, FromPointsTakesMinimumCornerAndExtents) {
    // The larger corner is passed first to show that the order of the points does not matter.
    const RectangleF r(Vector2(5.0f, 8.0f), Vector2(1.0f, 2.0f));
    EXPECT_EQ(r.X, 1.0f);
    EXPECT_EQ(r.Y, 2.0f);
    EXPECT_EQ(r.Width, 4.0f);
    EXPECT_EQ(r.Height, 6.0f);
    const auto corners = r.GetCorners();
    ASSERT_EQ(corners.size(), 4u);
    // Corners run from the minimum corner along the top edge, then down and back.
    EXPECT_EQ(corners[0], Vector2(1.0f, 2.0f));
    EXPECT_EQ(corners[1], Vector2(5.0f, 2.0f));
    EXPECT_EQ(corners[2], Vector2(5.0f, 8.0f));
    EXPECT_EQ(corners[3], Vector2(1.0f, 8.0f));
    EXPECT_EQ(r.Center(), Vector2(3.0f, 5.0f));
    EXPECT_EQ(r.BottomCenter(), Vector2(3.0f, 8.0f));
    EXPECT_EQ(r.Area(), 24.0f);
}

TEST(RectangleFTest, TextFormRoundsHalfToEvenAtTwoDecimals) {
    EXPECT_EQ(RectangleF(10.0f, 20.0f, 300.0f, 40.5f).ToString(), "10 20 300 40.5");
    // 0.125 is an exact tie and goes to the even 0.12, while 2.675 is stored slightly below its
    // decimal value and so gives 2.67. The tiny negative prints as 0 without a sign.
    EXPECT_EQ(RectangleF(0.125f, -0.001f, 1.0f / 3.0f, 2.675f).ToString(), "0.12 0 0.33 2.67");
}

TEST(RectangleFTest, ToRectangleTruncatesTowardZeroAndSurvivesNaN) {
    const Rectangle r = RectangleF(-1.7f, 2.9f, 3.5f, std::nanf("")).ToRectangle();
    // The NaN height becomes 0.
    EXPECT_EQ(r, Rectangle(-1, 2, 3, 0));
    // Values too large for an int stop at its maximum.
    EXPECT_EQ(Quenby::Utilities::TruncateToInt(1e20), 2147483647);
}

TEST(UnitConverterTest, ConvertsAtOneHundredDisplayUnitsPerMetre) {
    using Quenby::Physics::UnitConverter;
    EXPECT_EQ(UnitConverter::ToDisplayUnits(1.5f), 150.0f);
    EXPECT_EQ(UnitConverter::ToSimUnits(250), 2.5f);
    // The expected value repeats the multiplication by 0.01 because its float result need not
    // equal 3.2 exactly.
    EXPECT_EQ(UnitConverter::ToSimUnits(Point(320, 480)), Vector2(320.0f * 0.01f, 480.0f * 0.01f));
    EXPECT_NEAR(UnitConverter::ToSimUnits(Point(320, 480)).X, 3.2f, 1e-6f);
    const auto v = UnitConverter::ToDisplayUnits(Corbel::Framework::Vector3(1.0f, 2.0f, 0.5f));
    EXPECT_EQ(v.X, 100.0f);
    EXPECT_EQ(v.Y, 200.0f);
    EXPECT_EQ(v.Z, 50.0f);
    EXPECT_EQ(UnitConverter::ToSimUnits(123.0), 1.23f);
}
