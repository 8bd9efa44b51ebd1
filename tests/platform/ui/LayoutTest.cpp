/*
 * Checks view geometry, autoresizing, the view tree and label measuring on views that are never
 * shown, so no window fixture is needed. Most cases set one property and read back another that is
 * derived from it, such as the frame from centre, bounds and transform. Exact comparison is used
 * where the sums come out whole, and a small margin where a rotation or a division leaves
 * rounding.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace Platform::UI {
namespace {

TEST(ViewGeometry, FrameFollowsCentreBoundsAndTransform) {
    auto v = std::make_shared<View>(Rect{10, 20, 100, 50});
    EXPECT_EQ(v->Center(), (Point{60, 45}));
    EXPECT_EQ(v->Bounds(), (Rect{0, 0, 100, 50}));
    v->SetTransform(AffineTransform::MakeScale(2, 2));
    // The transform works about the centre, which stays at (60, 45): the doubled size is 200 by
    // 100, so the origin is 60 - 100 and 45 - 50.
    EXPECT_EQ(v->Frame(), (Rect{-40, -5, 200, 100}));
    EXPECT_EQ(v->Bounds(), (Rect{0, 0, 100, 50}));  // the bounds do not see the transform
    v->SetTransform(AffineTransform::MakeRotation(float(M_PI / 2)));
    const Rect turned = v->Frame();
    // Width and height change places; the margin is there because float(M_PI / 2) is not an exact
    // quarter turn.
    EXPECT_NEAR(turned.Width, 50, 1e-3);
    EXPECT_NEAR(turned.Height, 100, 1e-3);
    EXPECT_NEAR(turned.MidX(), 60, 1e-3);
}

TEST(ViewGeometry, AFrameSetUnderAQuarterTurnKeepsTheBoundsTurned) {
    // A landscape overlay turned onto a portrait window, then moved to the window's origin.
    auto v = std::make_shared<View>(Rect{0, 0, 0, 0});
    v->SetTransform(AffineTransform::MakeRotation(float(M_PI / 2)));
    v->SetBounds({0, 0, 480, 320});
    // The frame is the outer box after the turn, so its size has to go back through the transform:
    // 320 by 480 outside is 480 by 320 inside. The centre lands in the middle of the new frame.
    v->SetFrame({0, 0, 320, 480});
    EXPECT_NEAR(v->Bounds().Width, 480, 1e-3);
    EXPECT_NEAR(v->Bounds().Height, 320, 1e-3);
    EXPECT_NEAR(v->Center().X, 160, 1e-3);
    EXPECT_NEAR(v->Center().Y, 240, 1e-3);
    v->SetTransform(AffineTransform::MakeScale(2, 2));
    // Under a scale of 2 the bounds get half the frame's size.
    v->SetFrame({0, 0, 200, 100});
    EXPECT_NEAR(v->Bounds().Width, 100, 1e-3);
    EXPECT_NEAR(v->Bounds().Height, 50, 1e-3);
}

TEST(ViewGeometry, PointsConvertThroughTransformsAndBoundsOrigins) {
    auto root = std::make_shared<View>(Rect{0, 0, 320, 480});
    auto a = std::make_shared<View>(Rect{100, 100, 100, 100});
    auto b = std::make_shared<View>(Rect{10, 10, 20, 20});
    root->AddSubview(a);
    a->AddSubview(b);
    EXPECT_EQ(b->ConvertPointToView({0, 0}, nullptr), (Point{110, 110}));
    a->SetBounds({5, 5, 100, 100});  // a scrolled by (5, 5)
    // A bounds origin is subtracted on the way up: 100 + 10 - 5.
    EXPECT_EQ(b->ConvertPointToView({0, 0}, nullptr), (Point{105, 105}));
    EXPECT_EQ(b->ConvertPointFromView({105, 105}, nullptr), (Point{0, 0}));
    a->SetTransform(AffineTransform::MakeScale(2, 2));
    const Point p = b->ConvertPointToView({0, 0}, root.get());
    // a keeps its centre at 150 and scales about it. The corner of b is at 10 in a, 5 from the
    // bounds origin, and so 45 left of the middle; doubled that is 90, which gives 60.
    EXPECT_FLOAT_EQ(p.X, 150 + 2 * (10 - 5 - 50));
    const Point back = b->ConvertPointFromView(p, root.get());
    EXPECT_NEAR(back.X, 0, 1e-4);
    EXPECT_NEAR(back.Y, 0, 1e-4);
}

TEST(ViewGeometry, AutoresizingSharesTheChangeAmongFlexibleParts) {
    // The parent grows from 200 to 300 both ways, so each axis has 100 points to hand out. A lone
    // flexible part takes them all. In the last case the top margin of 20 and the bottom margin of
    // 130 share them, so the top gains 100 * 20 / 150, about 13.3.
    struct Case {
        unsigned mask;
        Rect expected;
    } cases[] = {
        {AutoresizingNone, {10, 20, 100, 50}},
        {FlexibleWidth | FlexibleHeight, {10, 20, 200, 150}},
        {FlexibleLeftMargin, {110, 20, 100, 50}},
        {FlexibleRightMargin | FlexibleBottomMargin, {10, 20, 100, 50}},
        // Left margin 10, width 100, right margin 90 share 100 points in proportion.
        {FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin, {15, 20, 150, 50}},
        {FlexibleTopMargin | FlexibleBottomMargin, {10, 20 + 100.0f * 20 / 150, 100, 50}},
    };
    for (const Case& c : cases) {
        auto parent = std::make_shared<View>(Rect{0, 0, 200, 200});
        auto child = std::make_shared<View>(Rect{10, 20, 100, 50});
        child->SetAutoresizingMask(c.mask);
        parent->AddSubview(child);
        // Only a change of the parent's size moves the child, so the mask and the parent must be
        // in place before this.
        parent->SetFrame({0, 0, 300, 300});
        const Rect f = child->Frame();
        EXPECT_NEAR(f.X, c.expected.X, 1e-3) << "mask " << c.mask;
        EXPECT_NEAR(f.Y, c.expected.Y, 1e-3) << "mask " << c.mask;
        EXPECT_NEAR(f.Width, c.expected.Width, 1e-3) << "mask " << c.mask;
        EXPECT_NEAR(f.Height, c.expected.Height, 1e-3) << "mask " << c.mask;
    }
    // Off for the parent: nothing moves.
    auto parent = std::make_shared<View>(Rect{0, 0, 200, 200});
    auto child = std::make_shared<View>(Rect{10, 20, 100, 50});
    child->SetAutoresizingMask(FlexibleWidth);
    parent->SetAutoresizesSubviews(false);
    parent->AddSubview(child);
    parent->SetFrame({0, 0, 300, 300});
    EXPECT_EQ(child->Frame(), (Rect{10, 20, 100, 50}));
}

TEST(ViewTree, TagsSubviewOrderAndRemoval) {
    auto root = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
    c->SetTag(3001);
    root->AddSubview(a);
    root->AddSubview(b);
    b->AddSubview(c);
    // c is a grandchild of root: the search goes below the direct subviews.
    EXPECT_EQ(root->ViewWithTag(3001), c.get());
    EXPECT_EQ(root->ViewWithTag(7), nullptr);
    root->BringSubviewToFront(a.get());
    // The last subview is the frontmost.
    EXPECT_EQ(root->Subviews().back(), a);
    root->AddSubview(b);  // already there: to the front
    EXPECT_EQ(root->Subviews().back(), b);
    EXPECT_EQ(root->Subviews().size(), 2u);
    a->AddSubview(c);  // moves from b
    EXPECT_EQ(c->Superview(), a.get());
    EXPECT_TRUE(b->Subviews().empty());
    c->RemoveFromSuperview();
    EXPECT_EQ(c->Superview(), nullptr);
    a->AddSubview(root);  // a cycle is refused
    EXPECT_EQ(root->Superview(), nullptr);
}

TEST(LabelLayout, SizeToFitMeasuresOneLineOrWrapsToTheWidth) {
    auto one = std::make_shared<Label>(Rect{0, 0, 10, 10});
    one->SetFont(Font::BoldSystemFont(14));
    one->SetText("Hello world");
    one->SizeToFit();
    EXPECT_GT(one->Frame().Width, 60);
    EXPECT_NEAR(one->Frame().Height, Font::BoldSystemFont(14).LineHeight(), 0.5);

    auto wrapped = std::make_shared<Label>(Rect{0, 0, 80, 10});
    // Zero means no limit on the lines, so the text may wrap as often as the width of 80 demands.
    wrapped->SetNumberOfLines(0);
    wrapped->SetLineBreakMode(LineBreakMode::WordWrap);
    wrapped->SetText("one two three four five six seven eight");
    wrapped->SizeToFit();
    EXPECT_LE(wrapped->Frame().Width, 80);
    // No font was set, so the label's default is measured against the 17 point system font; one
    // point of slack allows for rounding.
    EXPECT_GT(wrapped->Frame().Height, 3 * Font::SystemFont(17).LineHeight() - 1);
}

TEST(LabelLayout, FittingShrinksToTheMinimumAndSurvivesZeroSizes) {
    auto label = std::make_shared<Label>(Rect{0, 0, 60, 20});
    label->SetFont(Font::BoldSystemFont(20));
    label->SetText("A rather long line of text");
    label->SetAdjustsFontSizeToFitWidth(true);
    label->SetMinimumFontSize(8);
    // The text is too long for 60 points even at size 8, so the shrinking stops at the minimum.
    EXPECT_FLOAT_EQ(label->FittedFont().PointSize, 8);
    label->SetMinimumFontSize(30);  // a minimum above the size: no growing
    EXPECT_LE(label->FittedFont().PointSize, 20);

    // Zero in both directions and in each alone: a fit worked out as a ratio of sizes could divide
    // by zero here and give infinity or NaN.
    for (Rect r : {Rect{0, 0, 0, 0}, Rect{0, 0, 60, 0}, Rect{0, 0, 0, 20}}) {
        label->SetFrame(r);
        EXPECT_TRUE(std::isfinite(label->FittedFont().PointSize));
        EXPECT_TRUE(std::isfinite(label->TextRectForBounds(label->Bounds(), 1).Height));
    }
    // Now the zero comes from the font, with an ordinary frame around it.
    label->SetFont(Font::BoldSystemFont(0));
    label->SetFrame({0, 0, 60, 20});
    EXPECT_TRUE(std::isfinite(label->FittedFont().PointSize));
}

}  // namespace
}  // namespace Platform::UI
