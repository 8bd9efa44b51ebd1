/*
 * Checks how the pull tab makes room for the on-screen keyboard and gives it back, and what a
 * rotation keeps or drops, with a fake page and host instead of a server. The tests call the
 * keyboard and rotation methods directly. The offsets change within those calls, while the drawn
 * position follows only as the loop runs, so the two are checked separately.
 */
#include <gtest/gtest.h>

#include "PullTabTestSupport.h"

namespace {

using Platform::UI::AffineTransform;
using Platform::UI::Window;

class PullTabKeyboard : public PullTabTest {
protected:
    // A full page on the bottom edge, in the top window: the page's bottom sits on the screen's bottom.
    void OpenFull(VLPullTabKeyboard keyboard = {216.0f, 20.0f, 100.0f, 0.0f, 0.0f, 0.0f}) {
        VLPullTabThemeGeometry g = Theme();
        g.keyboard_portrait = keyboard;
        tab = std::make_unique<VLPullTabViewController>(host, g, VLPullTabEdgeBottom, 3, "0", std::nullopt);
        host.controller = tab.get();
        // Both views start just below their screen's bottom edge. Fully open, the portrait one
        // rises by 430 to y 50, and the 400-point page under its 30-point strip runs from 80 to
        // 480.
        portrait = std::make_shared<Platform::UI::View>(Platform::UI::Rect{0, 480, 320, 460});
        landscape = std::make_shared<Platform::UI::View>(Platform::UI::Rect{0, 320, 480, 460});
        tab->setPullTabViews(portrait, landscape);
        Window::Top().AddSubview(tab->view());
        host.page = &page;
        portrait->AddSubview(page.pageView);
        tab->showPullTab();
        RunFor(0.6);
    }
    FakePage page;
    // Stands for the text field being edited. It is in no window; the tests use it to see which
    // view was told to resign.
    Platform::UI::View field{Platform::UI::Rect{0, 0, 10, 10}};
};

TEST_F(PullTabKeyboard, TheKeyboardLiftsTheFullPageAndShortensItThenGivesBoth) {
    ASSERT_FLOAT_EQ(Window::Top().Bounds().Height, 480);
    OpenFull();
    ASSERT_FLOAT_EQ(page.pageView->ConvertPointToView({150, 400}, nullptr).Y, 480);
    tab->keyboardWillAppearNotification(&field, 3, 0);
    EXPECT_FLOAT_EQ(tab->_offset().Y, 430 + 100);
    EXPECT_FLOAT_EQ(TabTop(), Full - 100);
    // The page's bottom, lifted to 380, is probed at 385, 395, 410, 430, 455 and 485: gap 25, squish 216 - 25 - 20.
    EXPECT_FLOAT_EQ(tab->_keyboardSquishAmount(), 171);
    // The page gives up height as well as moving: 400 - 171 leaves 229 points.
    EXPECT_FLOAT_EQ(page.pageView->Frame().Height, 400 - 171);
    EXPECT_EQ(page.rowsIntoView, (std::vector<std::pair<int, int>>{{3, 0}}));
    RunFor(0.3);
    EXPECT_FLOAT_EQ(ShownTabTop(), Full - 100);

    tab->keyboardWillDisappearNotification();
    EXPECT_FLOAT_EQ(tab->_offset().Y, 430);
    EXPECT_FLOAT_EQ(page.pageView->Frame().Height, 400);
    RunFor(0.3);
    EXPECT_FLOAT_EQ(ShownTabTop(), Full);
    tab->keyboardWillDisappearNotification();  // nothing is being edited now
    EXPECT_FLOAT_EQ(tab->_offset().Y, 430);
}

TEST_F(PullTabKeyboard, AClosingPullTabDropsTheKeyboardAndStillLandsOnTheTab) {
    OpenFull();
    tab->keyboardWillAppearNotification(&field, std::nullopt, std::nullopt);
    RunFor(0.3);
    tab->changeState();
    EXPECT_EQ(host.resigned, std::vector<Platform::UI::View*>{&field});
    // The lift has to be dropped along with the field, or the closing tab would come to rest 100
    // points too high.
    EXPECT_FLOAT_EQ(tab->_keyboardViewOffset().Y, 0);
    RunFor(0.6);
    EXPECT_EQ(tab->_state(), VLPullTabStateTab);
    EXPECT_FLOAT_EQ(ShownTabTop(), Tab);
}

TEST_F(PullTabKeyboard, OutsideTheFullPageOrWithoutThemeDataTheKeyboardMovesNothing) {
    OpenFull(VLPullTabKeyboard{216.0f, 20.0f, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    tab->keyboardWillAppearNotification(&field, std::nullopt, std::nullopt);
    // This reads the last log line, so nothing may be logged after the failure.
    EXPECT_EQ(log.back(), "Failed to find keyboard offset data");
    EXPECT_FLOAT_EQ(tab->_offset().Y, 430);
    tab->resetVelluminPullTabState();
    RunFor(0.2);
    tab->keyboardWillAppearNotification(&field, std::nullopt, std::nullopt);
    EXPECT_FLOAT_EQ(tab->_offset().Y, 30);
}

TEST_F(PullTabKeyboard, RotationShowsTheOtherViewWithThePageAndPlacesItFromTheStateAlone) {
    OpenFull();
    tab->keyboardWillAppearNotification(&field, std::nullopt, std::nullopt);
    RunFor(0.3);
    tab->willRotate();
    EXPECT_TRUE(tab->view()->IsHidden());
    EXPECT_FLOAT_EQ(tab->_keyboardViewOffset().Y, 0);
    host.orientation = 3;
    // The new orientation is set between the two calls, since didRotate picks the view to show by
    // it.
    tab->didRotate();
    EXPECT_FALSE(tab->view()->IsHidden());
    EXPECT_TRUE(portrait->IsHidden());
    EXPECT_FALSE(landscape->IsHidden());
    EXPECT_EQ(page.pageView->Superview(), landscape.get());
    // The first subview is the rearmost, so whatever else the view holds stays in front of the
    // page.
    EXPECT_EQ(landscape->Subviews().front().get(), page.pageView.get());
    EXPECT_FLOAT_EQ(tab->view()->Bounds().Width, 480);
    // Landscape on the bottom edge opens the full page by the content height, the page under the tab strip; the
    // keyboard's lift is gone.
    EXPECT_EQ(landscape->Transform(), AffineTransform::MakeTranslation(0, -400));
    EXPECT_EQ(portrait->Transform(), AffineTransform::MakeTranslation(0, -400));
    EXPECT_EQ(page.pageView->Transform(), AffineTransform::MakeTranslation(0, 30));
}

TEST_F(PullTabKeyboard, RotationInTheBannerStateKeepsTheStripGoing) {
    page.rowHeights = {50, 60};
    Make(1);
    host.page = &page;
    tab->showPullTab();
    RunFor(0.2);
    tab->changeState();
    RunFor(2.0);
    tab->willRotate();
    tab->didRotate();
    // By now 6 seconds have passed since the strip opened and 4 since the rotation. A timer left
    // from the opening would have stepped at 5; the new one steps within the next 1.1 seconds.
    RunFor(4.0);
    EXPECT_TRUE(page.scrolledTo.empty());  // the step was rescheduled by the rotation: 5 s from it
    RunFor(1.1);
    EXPECT_EQ(page.scrolledTo, std::vector<int>{1});
}

}  // namespace
