/*
 * Checks that a change made between Begin and Commit reaches a view's model at once while its
 * presentation values follow as the clock is advanced. Each block reports its end through a stop
 * callback, and the tests sample values and callbacks at chosen moments to pin down timing,
 * take-over and early endings. Animation is driven by static calls, so settings apply to the block
 * opened by the last Begin.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/View.h"
#include "UiTestSupport.h"

namespace Platform::UI {
namespace {

using Animations = UiTest;

struct Stops {
    std::vector<std::pair<std::string, bool>> seen;
    Animation::DidStop Callback() {
        // The callback holds a pointer to this object, so a Stops has to stay in place until the
        // blocks using it have reported.
        return [this](const std::string& id, bool finished, void*) { seen.emplace_back(id, finished); };
    }
};

TEST_F(Animations, ModelChangesAtOncePictureMovesOnTheVirtualClockAndDidStopFollows) {
    auto v = std::make_shared<View>(Rect{0, 0, 100, 100});
    Stops stops;
    Animation::Begin("step_1");
    Animation::SetCurve(AnimationCurve::Linear);
    Animation::SetDelegate(stops.Callback());
    v->SetAlpha(0.5f);
    v->SetCenter({150, 50});
    Animation::Commit();
    EXPECT_FLOAT_EQ(v->Alpha(), 0.5f);  // the model
    EXPECT_FLOAT_EQ(v->PresentationAlpha(), 1.0f);
    RunFor(0.1);
    // Halfway through 0.2 s on a linear curve: alpha is 1 - 0.5 * 0.5 = 0.75, and the centre has
    // gone from 50 to 100 on its way to 150.
    EXPECT_NEAR(v->PresentationAlpha(), 0.75f, 1e-4);
    EXPECT_NEAR(v->PresentationCenter().X, 100, 1e-3);
    EXPECT_TRUE(stops.seen.empty());
    RunFor(0.1);  // the default 0.2 s
    ASSERT_EQ(stops.seen.size(), 1u);
    EXPECT_EQ(stops.seen[0], (std::pair<std::string, bool>{"step_1", true}));
    EXPECT_FLOAT_EQ(v->PresentationAlpha(), 0.5f);
    EXPECT_FALSE(Animation::IsAnimating());
}

TEST_F(Animations, ABlockThatChangesNothingStillEndsAfterDelayAndDuration) {
    Stops stops;
    Animation::Begin("step_3");
    Animation::SetDelay(2.0);
    Animation::SetDelegate(stops.Callback());
    Animation::Commit();
    RunFor(2.19);
    // The delay of 2.0 s and the default 0.2 s end the block at 2.2 s, so it is silent at 2.19 and
    // has reported by 2.21.
    EXPECT_TRUE(stops.seen.empty());
    RunFor(0.02);
    EXPECT_EQ(stops.seen.size(), 1u);
}

TEST_F(Animations, ATakenOverBlockEndsUnfinishedAndItsSuccessorRunsOn) {
    auto v = std::make_shared<View>(Rect{0, 0, 100, 100});
    Stops stops;
    Animation::Begin("hold");
    Animation::SetDuration(2.0);
    Animation::SetDelegate(stops.Callback());
    v->SetAlpha(0.99f);
    Animation::Commit();
    RunFor(0.5);
    Animation::Begin("close");
    Animation::SetBeginsFromCurrentState(true);
    Animation::SetDelegate(stops.Callback());
    // Animating the same property of the same view is what cuts "hold" short, 0.5 s into its 2.0
    // s.
    v->SetAlpha(0.0f);
    Animation::Commit();
    RunFor(0.0);
    RunLoop::Main().RunOne();  // the cut block's callback comes on the next turn
    ASSERT_GE(stops.seen.size(), 1u);
    EXPECT_EQ(stops.seen[0], (std::pair<std::string, bool>{"hold", false}));
    RunFor(0.3);
    ASSERT_EQ(stops.seen.size(), 2u);
    EXPECT_EQ(stops.seen[1], (std::pair<std::string, bool>{"close", true}));
    EXPECT_FLOAT_EQ(v->PresentationAlpha(), 0.0f);
}

TEST_F(Animations, TransformsTurnTheShortWayAndKeepTheirScale) {
    auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
    v->SetTransform(AffineTransform::MakeRotation(float(322 * M_PI / 180)));
    Animation::Begin("origin");
    Animation::SetDuration(0.1);
    Animation::SetCurve(AnimationCurve::Linear);
    v->SetTransform(AffineTransform::MakeRotation(0).Scale(2, 2));
    Animation::Commit();
    RunFor(0.05);
    const AffineTransform t = v->PresentationTransform();
    // atan2 reads 322 degrees as -38, and half of that is -19. The length of (A, B) is the scale,
    // halfway from 1 to 2. Angle and scale have to be blended separately: averaging the matrix
    // entries would give about -12.5 degrees and 1.43.
    const double angle = std::atan2(t.B, t.A) * 180 / M_PI;
    EXPECT_NEAR(angle, -19, 0.01);  // halfway from 322 to 360, not back through 161
    EXPECT_NEAR(std::hypot(t.A, t.B), 1.5, 1e-4);
}

TEST_F(Animations, ChangesOutsideABlockOrWithAnimationsOffApplyAtOnce) {
    auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
    v->SetAlpha(0.3f);
    EXPECT_FLOAT_EQ(v->PresentationAlpha(), 0.3f);
    Animation::SetAnimationsEnabled(false);
    Animation::Begin("off");
    v->SetAlpha(0.6f);
    Animation::Commit();
    EXPECT_FLOAT_EQ(v->PresentationAlpha(), 0.6f);
    // The switch is shared state, so it is turned on again for the tests that follow.
    Animation::SetAnimationsEnabled(true);
}

TEST_F(Animations, AViewThatGoesAwayEndsItsBlock) {
    Stops stops;
    {
        // The test's only pointer to the view ends with this scope, before any clock time has
        // passed, so the block cannot have run its course.
        auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
        Animation::Begin("gone");
        Animation::SetDelegate(stops.Callback());
        v->SetAlpha(0);
        Animation::Commit();
    }
    RunLoop::Main().RunOne();
    ASSERT_EQ(stops.seen.size(), 1u);
    EXPECT_FALSE(stops.seen[0].second);
}

}  // namespace
}  // namespace Platform::UI
