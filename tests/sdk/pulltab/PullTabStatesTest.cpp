/*
 * Drives a VLPullTabViewController through shows, taps, back moves and teardown on a virtual
 * clock, and checks both its state and where its portrait view stands. The state changes at the
 * call while the picture follows over the slide, so a test can look right after an action and
 * again after RunFor. The walks are table-driven, each step starting where the one before it
 * ended. Separate tests cover interrupted slides, deactivation, touch pass-through and the theme
 * geometry, whose functions run without a controller or a clock. In the tables states are plain
 * numbers: 0 hidden, 1 tab, 2 banner, 3 full.
 */
#include <gtest/gtest.h>

#include "sdk/data/VLJson.h"
#include "sdk/data/VLValueJson.h"

#include "PullTabTestSupport.h"

namespace {

using Platform::UI::AffineTransform;

// Tap and TapOther differ only in the tab id and page they carry, which is what lets a walk tell a
// second tap on the selected tab from a switch to another. Run performs nothing, so the step only
// lets time pass.
enum class Act { Show, Tap, TapOther, BackButton, BackGesture, Reset, Run };
struct Step {
    Act act;
    int state;          // after the step
    float tabTop = -1;  // where the tab view stands once its slide is done (-1: not checked)
};

void Perform(VLPullTabViewController& tab, const Step& step) {
    switch (step.act) {
        case Act::Show: tab.showPullTab(); break;
        case Act::Tap: tab.skinnedViewButtonPressed(nullptr, "news", "tab", std::string("newsfeed.cuid")); break;
        case Act::TapOther: tab.skinnedViewButtonPressed(nullptr, "profile", "tab", std::string("profile.cuid")); break;
        case Act::BackButton: tab.skinnedViewButtonPressed(nullptr, "backbutton", "button", std::nullopt); break;
        case Act::BackGesture: tab.genericTableViewControllerGotBackNav(); break;
        case Act::Reset: tab.resetVelluminPullTabState(); break;
        case Act::Run: break;
    }
}

// One parameter of the suite: how the controller is made, then the steps to run on it in order.
struct Walk {
    const char* name;
    int initialState;
    bool twoStage;
    std::vector<Step> steps;
    // GoogleTest finds this by argument lookup and prints the walk's name for the parameter
    // instead of its raw bytes.
    friend void PrintTo(const Walk& walk, std::ostream* os) { *os << walk.name; }
};

class PullTabStates : public PullTabTest, public testing::WithParamInterface<Walk> {};

// Each step checks the state twice, before and after the slide, so a slide end that altered the
// state would show up. The 0.6 s wait outlasts the longest slide here, half a second to the full
// page. Afterwards the frame and the presented transform must agree: a two-stage Tap from state 1
// gives state 3 at once and puts both at 50.
TEST_P(PullTabStates, DragsAndTapsWalkTheStatesAndEachSlideLandsAtItsOffset) {
    const Walk& walk = GetParam();
    // The initial state is only where showPullTab will go; until then a new controller is hidden
    // whichever state it was given.
    Make(walk.initialState, walk.twoStage);
    EXPECT_EQ(tab->_state(), VLPullTabStateHidden);
    int i = 0;
    for (const Step& step : walk.steps) {
        SCOPED_TRACE(testing::Message() << walk.name << " step " << i++);
        Perform(*tab, step);
        EXPECT_EQ(tab->_state(), step.state);  // the state is the target at once, while the slide runs
        RunFor(0.6);
        EXPECT_EQ(tab->_state(), step.state);
        if (step.tabTop >= 0) {
            EXPECT_FLOAT_EQ(TabTop(), step.tabTop);
            EXPECT_FLOAT_EQ(ShownTabTop(), step.tabTop);
        }
    }
}

// Test names may hold only letters, digits and underscores, so the generator uses the index
// (walk0, walk1) and the readable name, with its spaces and commas, stays in the trace.
INSTANTIATE_TEST_SUITE_P(
    Walks, PullTabStates,
    testing::Values(
        Walk{"closed, banner stage", 1, false,
             {{Act::Show, 1, Tab},
              {Act::Tap, 2, Banner},           // the tab page opens and the banner strip shows
              {Act::Tap, 1, Tab},              // the same tab with only its own page closes
              {Act::Tap, 2, Banner},
              {Act::TapOther, 2, Banner},      // another tab opens its page without moving
              {Act::Reset, 1, Tab},
              {Act::BackButton, 1, Tab}}},     // nothing to go back to
        Walk{"closed, two-stage", 1, true,
             {{Act::Show, 1, Tab},
              {Act::Tap, 3, Full},
              {Act::TapOther, 3, Full},        // opens the other tab's page in place
              {Act::TapOther, 1, Tab},         // the selected tab on its own page closes
              {Act::Tap, 3, Full}}},
        Walk{"opens to the full page", 3, false, {{Act::Show, 3, Full}, {Act::Show, 3, Full}, {Act::Reset, 1, Tab}}},
        Walk{"opens to the banner strip", 2, false, {{Act::Run, 0, Hidden}, {Act::Show, 2, Banner}}}),
    [](const testing::TestParamInfo<Walk>& info) { return "walk" + std::to_string(info.index); });

// Brackets slide durations by sampling just before and just after the expected end: 0.09 s and
// 0.11 s for the show, 0.45 s and 0.51 s for the opening to the full page.
TEST_F(PullTabTest, TheToggleTimesAndNamesEachSlide) {
    Make(1);
    tab->showPullTab();
    EXPECT_TRUE(Platform::UI::Animation::IsAnimating(portrait.get()));
    RunFor(0.09);
    EXPECT_LT(ShownTabTop(), Hidden);
    EXPECT_GT(ShownTabTop(), Tab);
    RunFor(0.02);
    EXPECT_FLOAT_EQ(ShownTabTop(), Tab);
    EXPECT_EQ(host.backgroundActivity, 0);

    // In two-stage mode the tap goes from the tab straight to the full page; outside it the same
    // tap would stop at the banner strip.
    tab->setTwoStageMode(true);
    tab->skinnedViewButtonPressed(nullptr, "news", "tab", std::string("news.cuid"));
    EXPECT_EQ(host.backgroundActivity, 1);
    RunFor(0.45);
    EXPECT_GT(ShownTabTop(), Full);  // half a second to the full page
    RunFor(0.06);
    EXPECT_FLOAT_EQ(ShownTabTop(), Full);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], "news.cuid");
    EXPECT_EQ(tab->_selectedTabId(), "news");
}

// Interrupts the rise to the full page with a reset. The second slide has to win: 0.4 s after the
// show the view rests at the tab, and the first slide neither carries it on nor restores its
// state.
TEST_F(PullTabTest, AMoveDuringASlideStartsFromWhereTheViewsAreAndLandsOnItsOwnState) {
    Make(3);
    FakePage page;
    host.page = &page;
    tab->showPullTab();
    RunFor(0.2);  // part way up
    tab->resetVelluminPullTabState();
    RunFor(0.2);
    EXPECT_EQ(tab->_state(), VLPullTabStateTab);
    EXPECT_FLOAT_EQ(ShownTabTop(), Tab);
    // The page went to its shown place with the full-page slide: border and tab below the strip.
    EXPECT_EQ(page.pageView->Transform(), AffineTransform::MakeTranslation(0, 30));
}

// The two ways back pass different animation numbers to the host, 4 for the gesture and 0 for the
// button, and end in different states. The fake host's pop from two pages to one calls
// changeState, so these results come from the controller and host together.
TEST_F(PullTabTest, BackFromTheFirstPageClosesToBannerByGestureAndToTabByButton) {
    Make(3);
    tab->showPullTab();
    RunFor(0.6);
    host.history = 2;
    tab->genericTableViewControllerGotBackNav();
    EXPECT_EQ(tab->_state(), VLPullTabStateBanner);
    EXPECT_EQ(host.pops, std::vector<int>{4});
    RunFor(0.6);
    EXPECT_FLOAT_EQ(TabTop(), Banner);

    // Puts the controller back on the full page directly, without a tap that would open another
    // page in the host.
    tab->changeStateFrom(tab->_state(), VLPullTabStateFull, 0.5f, "pull_expand_2");
    RunFor(0.6);
    ASSERT_EQ(tab->_state(), VLPullTabStateFull);
    // The gesture's pop has used up the second page, so the history is set again; with fewer than
    // two pages the button would log instead of popping.
    host.history = 2;
    tab->skinnedViewButtonPressed(nullptr, "backbutton", "button", std::nullopt);
    EXPECT_EQ(tab->_state(), VLPullTabStateTab);
    EXPECT_EQ(host.pops, (std::vector<int>{4, 0}));
    // With a single page there is nothing to return to: the pop count stays at two and the refusal
    // is logged.
    host.history = 1;
    tab->skinnedViewButtonPressed(nullptr, "backbutton", "button", std::nullopt);
    EXPECT_EQ(host.pops.size(), 2u);
    EXPECT_EQ(log.back(), "Back too far");
}

// Covers three teardowns: animated while shown, requested before the first show, and immediate.
// The host outlives each Make, so its deactivation count runs on from 1 to 2 to 3.
TEST_F(PullTabTest, DeactivationSlidesAwayThenTearsDownOnALaterTurn) {
    Make(1);
    tab->showPullTab();
    RunFor(0.2);
    tab->deactivateWithAnimation(true);
    EXPECT_EQ(tab->_state(), VLPullTabStateHidden);
    // Stops just short of the slide's end, when the state is already hidden but the host must not
    // yet have been told; the next 0.01 s brings the one call.
    RunFor(0.149);
    EXPECT_EQ(host.deactivations, 0);
    RunFor(0.01);
    EXPECT_EQ(host.deactivations, 1);
    EXPECT_FLOAT_EQ(ShownTabTop(), Hidden);

    // A hidden pull tab has nothing to slide away, so the request is only remembered in
    // deactivateOnShow and carried out by the next showPullTab.
    Make(2);  // a second pull tab, not shown yet and without a page
    tab->deactivateWithAnimation(true);
    EXPECT_TRUE(tab->deactivateOnShow());
    EXPECT_EQ(host.deactivations, 1);
    tab->showPullTab();
    EXPECT_EQ(host.deactivations, 2);  // torn down instead of shown
    EXPECT_EQ(tab->_state(), VLPullTabStateHidden);
    EXPECT_FALSE(Platform::UI::Animation::IsAnimating());

    // Without animation the host is told inside the call, so no time is run before the check.
    Make(1);
    tab->showPullTab();
    tab->deactivateWithAnimation(false);
    EXPECT_EQ(host.deactivations, 3);
}

// Destroys the controller 0.05 s into its show, then runs ten seconds so that callbacks still
// queued come due after it is gone. The two rows give the banner strip something to step between.
TEST_F(PullTabTest, AReleasedControllerIgnoresItsLateSlideEndsAndTimers) {
    Make(2);
    FakePage page;
    page.rowHeights = {50, 60};
    host.page = &page;
    tab->showPullTab();
    RunFor(0.05);
    tab.reset();
    RunFor(10);  // the slide's end and no banner step reach a gone controller
    EXPECT_EQ(host.deactivations, 0);
}

// Offsets point from the screen edge: positive for bottom and right, negative for top and left.
// The full page moves 430 or 400, the difference being the 30 of border and tab: bottom gives 430
// in orientation 1 and 400 in 3, right gives 400 in 1 and 430 in 4. An unknown state such as 7
// gives zero.
TEST_F(PullTabTest, OffsetsFollowTheEdgeAndFullPageDependsOnOrientation) {
    struct Case {
        int edge, orientation, state;
        float x, y;
    };
    const Case cases[] = {
        {VLPullTabEdgeBottom, 1, 1, 0, 30},   {VLPullTabEdgeRight, 1, 1, 30, 0},    {VLPullTabEdgeTop, 1, 1, 0, -30},
        {VLPullTabEdgeLeft, 1, 1, -30, 0},    {VLPullTabEdgeBottom, 1, 3, 0, 430},  {VLPullTabEdgeBottom, 3, 3, 0, 400},
        {VLPullTabEdgeRight, 1, 3, 400, 0},   {VLPullTabEdgeRight, 4, 3, 430, 0},   {VLPullTabEdgeBottom, 1, 2, 0, 90},
        {VLPullTabEdgeBottom, 1, 7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "edge " << c.edge << " orientation " << c.orientation << " state " << c.state);
        host.orientation = c.orientation;
        // The edge is fixed at construction, so each case makes a new controller; the orientation
        // is read from the host.
        Make(1, false, c.edge);
        const auto p = tab->offsetForState(c.state);
        EXPECT_FLOAT_EQ(p.X, c.x);
        EXPECT_FLOAT_EQ(p.Y, c.y);
    }
}

// A theme lacking translations must not stop the controller: the offset falls back to zero and the
// reason goes to the log.
TEST_F(PullTabTest, WithoutTranslationsTheOffsetIsReportedAndZero) {
    VLPullTabThemeGeometry g = Theme();
    g.translations.reset();
    VLPullTabViewController bare(host, g, VLPullTabEdgeBottom, 1, "0", std::nullopt);
    const auto p = bare.offsetForState(3);
    EXPECT_EQ(p.Y, 0);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Pull Tab translation data not found in theme");
}

TEST(PullTabGeometry, PageTransformsByEdgeOrientationAndTwoStage) {
    VLPullTabThemeGeometry g;
    g.contentwidth = 300;
    g.contentheight = 400;
    g.bordersize = 10;
    g.tabsize = 20;  // B = 30
    struct Case {
        int edge, orientation;
        bool twoStage, shown;
        AffineTransform expected;
    };
    using T = AffineTransform;
    const Case cases[] = {
        {VLPullTabEdgeBottom, 1, false, true, T::MakeTranslation(0, 30)},
        {VLPullTabEdgeBottom, 2, false, false, T::MakeTranslation(0, 430)},
        {VLPullTabEdgeBottom, 3, false, true, T::MakeTranslation(0, 30)},  // shown, not left where it hides
        {VLPullTabEdgeBottom, 3, false, false, T::MakeTranslation(0, 400)},
        {VLPullTabEdgeBottom, 3, true, true, T::MakeScale(1, 0.9f).Translate(0, 400 * (1 - 0.9f) * 0.5f)},
        {VLPullTabEdgeRight, 3, false, false, T::MakeTranslation(330, 0)},
        {VLPullTabEdgeRight, 1, true, true, T::MakeScale(0.92f, 1).Translate(300 * (1 - 0.92f) - 10, 0)},
        {VLPullTabEdgeTop, 1, false, true, T::MakeTranslation(0, 0)},
        {VLPullTabEdgeTop, 1, false, false, T::MakeTranslation(0, -430)},
        {VLPullTabEdgeTop, 4, true, true, T::MakeScale(1, 0.9f).Translate(0, -(400 * (1 - 0.9f) * 0.5f))},
        {VLPullTabEdgeLeft, 4, false, false, T::MakeTranslation(-430, 0)},  // the content height, as the theme lays it
        {VLPullTabEdgeLeft, 1, true, true, T::MakeScale(0.92f, 1).Translate(-(300 * (1 - 0.92f)) + 5, 0)},
        {VLPullTabEdgeLeft, 1, false, true, T::MakeTranslation(0, 0)},
        {VLPullTabEdgeLeft, 1, false, false, T::MakeTranslation(-300, 0)},
        {VLPullTabEdgeRight, 1, false, true, T::MakeTranslation(30, 0)},
        {VLPullTabEdgeTop, 3, false, true, T::MakeTranslation(0, 0)},
        {VLPullTabEdgeTop, 3, false, false, T::MakeTranslation(0, -400)},
        {4, 1, false, true, T::Identity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "edge " << c.edge << " orientation " << c.orientation << " two-stage "
                                        << c.twoStage << " shown " << c.shown);
        const T t = VLPullTabGeometry::transformForAnimation(g, c.edge, c.orientation, c.twoStage, c.shown);
        EXPECT_FLOAT_EQ(t.A, c.expected.A);
        EXPECT_FLOAT_EQ(t.D, c.expected.D);
        // The translations are products of inexact floats such as 1 - 0.92f, so they are compared
        // within a tolerance rather than bit for bit.
        EXPECT_NEAR(t.Tx, c.expected.Tx, 1e-3);
        EXPECT_NEAR(t.Ty, c.expected.Ty, 1e-3);
    }
}

// A number written as text is treated as absent, not converted: bordersize "4" adds nothing to the
// tab's 26, and news "90" stays unset just like the missing fullvisibility.
TEST(PullTabGeometry, ReadFromTheDeviceConfigCountingOnlyNumbers) {
    const auto g = VLPullTabThemeGeometry::fromDeviceConfig(*VLValueJson::parse(R"({
        "contentheight": 380.5, "bordersize": "4", "tabsize": 26,
        "translations": {"offscreen": 0, "tabvisible": 30, "news": "90"},
        "keyboard_landscape": {"height": 162, "offset_bottom": 60}})"));
    EXPECT_EQ(g.contentRectFromThemeFile(), (Platform::UI::Rect{0, 0, 0, 380.5f}));  // no width: zero wide
    EXPECT_FLOAT_EQ(g.borderAndTabSizeFromThemeFile(), 26);                         // a text counts as 0
    ASSERT_TRUE(g.translations);
    EXPECT_EQ(g.translations->tabvisible, 30.0f);
    EXPECT_FALSE(g.translations->news);
    EXPECT_FALSE(g.translations->fullvisibility);
    // The config holds keyboard data for landscape only, so orientation 1 gets none while 3 and 4
    // both find it.
    EXPECT_FALSE(g.keyboardDataFromThemeFileForOrientation(1));
    ASSERT_TRUE(g.keyboardDataFromThemeFileForOrientation(4));
    EXPECT_EQ(g.keyboardDataFromThemeFileForOrientation(3)->offset_bottom, 60.0f);
    // A config that is not an object at all still yields a geometry, merely one without
    // translations.
    EXPECT_FALSE(VLPullTabThemeGeometry::fromDeviceConfig(VLJson::array()).translations);
}

// The controller's view covers the whole screen, so both points lie inside its frame and the
// answer has to come from the tab view. That view stands at 450 after the show: 460 is on it, 200
// is above it. Once it is hidden, the same point at 460 no longer counts.
TEST_F(PullTabTest, TouchesOutsideTheVisibleTabViewReachTheGame) {
    Make(1);
    tab->view()->SetFrame({0, 0, 320, 480});
    tab->showPullTab();
    RunFor(0.2);
    EXPECT_TRUE(tab->view()->PointInside({100, 460}, nullptr));   // on the tab strip
    EXPECT_FALSE(tab->view()->PointInside({100, 200}, nullptr));  // above it: the game's
    portrait->SetHidden(true);
    EXPECT_FALSE(tab->view()->PointInside({100, 460}, nullptr));
}

}  // namespace
