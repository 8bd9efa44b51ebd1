/*
 * Checks the camera's easing and the view it computes for each depth. Targets and depths are set
 * first, and Update then moves the position and rebuilds the rectangles and transforms, so they
 * are read after it. The screen is 800 by 600, which puts its centre at (400, 300), the point the
 * expected numbers are built around.
 */
#include <gtest/gtest.h>

#include "engine/Display/Camera.h"
#include "engine/Display/Screen.h"

using Corbel::Framework::Matrix;
using Corbel::Framework::Rectangle;
using Corbel::Framework::Vector2;
using Quenby::Display::Camera;
using Quenby::Display::Screen;

namespace {
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetResolution(800, 600);
        // The axis choice is shared by all cameras, so it is reset before and after each test.
        Camera::ParallaxAxes = 0;
    }
    void TearDown() override { Camera::ParallaxAxes = 0; }

    // Where a world point of the given depth lands on the screen.
    static Vector2 OnScreen(const Camera& camera, float depth, Vector2 point) {
        return Vector2::Transform(point, camera.GetTransform(depth));
    }
};

TEST_F(CameraTest, PositionEasesTowardTheTargetByATenthOfTheGapPerUpdate) {
    Camera camera(1.0f);
    camera.MoveTo(Vector2(100.0f, 0.0f));
    camera.Update(nullptr, nullptr);
    EXPECT_FLOAT_EQ(camera.GetPosition().X, 10.0f);
    for (int i = 0; i < 9; ++i) {
        camera.Update(nullptr, nullptr);
    }
    // The gap shrinks to nine tenths each time, so ten updates cover 1 - 0.9^10 of the way: 65.13
    // of 100.
    EXPECT_NEAR(camera.GetPosition().X, 65.13f, 0.01f);

    camera.JumpTo(Vector2(-5.0f, 7.0f));
    EXPECT_EQ(camera.GetPosition(), Vector2(-5.0f, 7.0f));
    // The target moves along with the position; if it stayed behind, the next update would ease
    // the camera back.
    EXPECT_EQ(camera.GetTarget(), Vector2(-5.0f, 7.0f));
}

TEST_F(CameraTest, ZoomMultiplierAppliesAtOnceOrEasesByOnePercent) {
    Camera direct(1.0f);
    direct.SetZoomMultiplier(2.0f);
    EXPECT_EQ(direct.GetZoom(), 2.0f);
    direct.Update(nullptr, nullptr);
    EXPECT_EQ(direct.GetZoom(), 2.0f);

    Camera eased(1.0f);
    // Writing the field leaves the zoom to catch up, unlike the setter above. The first update
    // adds 1% of the gap of 1, the second 1% of the remaining 0.99, giving 1.0199.
    eased.ZoomMultiplier = 2.0f;
    eased.Update(nullptr, nullptr);
    EXPECT_FLOAT_EQ(eased.GetZoom(), 1.01f);
    eased.Update(nullptr, nullptr);
    EXPECT_FLOAT_EQ(eased.GetZoom(), 1.0199f);
}

TEST_F(CameraTest, EachDepthGetsItsOwnViewRectangleAndTransform) {
    Camera camera(1.0f);
    camera.AddDepths(std::vector<float>{2.0f, 0.5f, 1.0f});
    // Depth 1 is there from the start and stays first, so the 1 in the added list is not entered
    // again.
    EXPECT_EQ(camera.GetDepths(), (std::vector<float>{1.0f, 2.0f, 0.5f}));
    EXPECT_EQ(camera.GetVisibleRectangle(2.0f), Rectangle(0, 0, 0, 0));  // placeholder until the next update
    camera.JumpTo(Vector2(400.0f, 300.0f));
    camera.Update(nullptr, nullptr);

    struct Case {
        float depth;
        Rectangle visible;
    };
    // The horizontal position is divided by the depth and half the screen is taken off: 400 / 2 -
    // 400 = -200 and 400 / 0.5 - 400 = 400. The vertical position isn't divided with the default
    // axes.
    for (const Case c : {Case{1.0f, Rectangle(0, 0, 800, 600)}, Case{2.0f, Rectangle(-200, 0, 800, 600)},
                         Case{0.5f, Rectangle(400, 0, 800, 600)}}) {
        EXPECT_EQ(camera.GetVisibleRectangle(c.depth), c.visible) << c.depth;
        const Vector2 centre(c.visible.X + 400.0f, 300.0f);
        EXPECT_EQ(OnScreen(camera, c.depth, centre), Vector2(400.0f, 300.0f)) << c.depth;
    }
}

TEST_F(CameraTest, ZoomScalesAboutTheScreenCentreForEveryDepth) {
    Camera camera(2.0f);
    camera.AddDepths(std::vector<float>{4.0f});
    camera.JumpTo(Vector2(400.0f, 100.0f));
    camera.Update(nullptr, nullptr);
    // At zoom 2 the view is half as large, 400 by 300, and still centred: 400 - 200 = 200 across
    // and 100 - 150 = -50 down.
    EXPECT_EQ(camera.GetVisibleRectangle(1.0f), Rectangle(200, -50, 400, 300));
    EXPECT_EQ(camera.GetVisibleRectangle(4.0f), Rectangle(-100, -50, 400, 300));
    // Depth 4 puts the view's centre at x = 400 / 4 = 100. The point lies 10 to the right of it,
    // and zoom 2 makes that 20 on the screen: 420.
    EXPECT_EQ(OnScreen(camera, 4.0f, Vector2(110.0f, 100.0f)), Vector2(420.0f, 300.0f));
    EXPECT_EQ(OnScreen(camera, 1.0f, Vector2(400.0f, 90.0f)), Vector2(400.0f, 280.0f));
}

TEST_F(CameraTest, ParallaxAxesChooseWhichCoordinatesAreDividedAndCarryTheOffset) {
    struct Case {
        int axes;
        Rectangle visible;
    };
    // A chosen axis adds the offset before dividing, the other ignores both. At depth 2 that gives
    // (400 + 100) / 2 - 400 = -150 across and (300 + 200) / 2 - 300 = -50 down, against 0 on an
    // axis that isn't chosen.
    for (const Case c : {Case{0, Rectangle(-150, 0, 800, 600)}, Case{1, Rectangle(0, -50, 800, 600)},
                         Case{2, Rectangle(-150, -50, 800, 600)}}) {
        Camera::ParallaxAxes = c.axes;
        Camera camera(1.0f);
        camera.AddDepths(std::vector<float>{2.0f});
        camera.OffsetTarget = Vector2(100.0f, 200.0f);
        camera.OffsetScale = 1.0f;
        // With scale and ease at 1 the offset reaches its target in a single update.
        camera.OffsetEase = 1.0f;
        camera.JumpTo(Vector2(400.0f, 300.0f));
        camera.Update(nullptr, nullptr);
        EXPECT_EQ(camera.Offset, Vector2(100.0f, 200.0f));
        EXPECT_EQ(camera.GetVisibleRectangle(2.0f), c.visible) << "axes " << c.axes;
    }
}

TEST_F(CameraTest, UnknownDepthsAnswerIdentityAndEmptyAndADepthOfZeroIsRefused) {
    Camera camera(1.0f);
    // Positions are divided by the depth, so 0 has no view and is left out; the repeated 3 is
    // entered once.
    camera.AddDepths(std::vector<float>{0.0f, 3.0f, 3.0f});
    camera.Update(nullptr, nullptr);
    EXPECT_EQ(camera.GetDepths(), (std::vector<float>{1.0f, 3.0f}));
    EXPECT_EQ(camera.GetTransform(0.0f), Matrix::Identity);
    EXPECT_EQ(camera.GetVisibleRectangle(0.0f), Rectangle(0, 0, 0, 0));
    EXPECT_EQ(camera.GetTransform(7.0f), Matrix::Identity);
}

}  // namespace
