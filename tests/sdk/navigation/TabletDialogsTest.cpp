// The dialog, popup and text-message host on a tablet: full-screen rectangles, the dialog inside a popover, the
// popup's tablet corners and the composer as a form sheet.
#include <gtest/gtest.h>

#include "sdk/data/VLJson.h"

#include "platform/foundation/MessageComposer.h"
#include "platform/userdata/MessageComposeSheet.h"
#include "sdk/navigation/VLModalPopupController.h"
#include "sdk/navigation/VLModalViewController.h"
#include "sdk/navigation/VLSMSViewController.h"
#include "tests/sdk/views/ViewsTest.h"

using Platform::UI::Rect;
using Platform::UI::Window;

class TabletDialogsTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        services->pad = true;
    }
    std::shared_ptr<VLUIDescription> OneButton() {
        return VLTheming::sharedInstance().uiDescriptionForOneButtonDialog("Title", "Body", "OK");
    }
};

TEST_F(TabletDialogsTest, AFullScreenDialogFillsTheTabletAndAPopoverDialogKeepsItsTopTwentyPointsDown) {
    for (int orientation : {1, 3}) {
        services->orientation = orientation;
        auto dialog = VLPageUI::VLModalViewController::create(OneButton(), &Window::Top(), false, true, false);
        ASSERT_TRUE(dialog);
        RunFor(0.5);
        EXPECT_EQ(dialog->_skinnedView()->Frame(), orientation == 1 ? (Rect{0, 0, 768, 1024}) : (Rect{0, 0, 1024, 768}));
    }
    // A 320 x 200 page: centred the box's top would be 40 points above the page; in a popover it is 20 below.
    services->orientation = 1;
    Platform::UI::View page(Rect{0, 0, 320, 200});
    for (bool popover : {false, true}) {
        auto dialog = VLPageUI::VLModalViewController::create(OneButton(), &page, false, false, popover);
        RunFor(0.5);
        EXPECT_EQ(dialog->view()->Frame(), (Rect{0, 0, 320, 200}));
        EXPECT_EQ(dialog->_skinnedView()->Frame(), (Rect{20, popover ? 20.0f : -40.0f, 280, 280}));
    }
}

TEST_F(TabletDialogsTest, APopupStartsAtTheTabletCornerOfItsOrientation) {
    struct Corner {
        int orientation;
        float x, y;
    };
    for (const Corner& c : {Corner{1, 576, 994}, Corner{2, 128, 20}, Corner{3, 20, 849}, Corner{4, 738, 125}, Corner{0, 576, 994}}) {
        services->orientation = c.orientation;
        auto popup = VLPageUI::VLModalPopupController::create(VLTheming::sharedInstance().uiDescriptionForPopup("Achievement", "Won"),
                                                              &Window::Top(), false, nullptr);
        ASSERT_TRUE(popup);
        // The 0.2-scaled box (60 x 10) of the 300 x 50 skin was put at the corner; it grows about its centre.
        EXPECT_EQ(popup->view()->Center(), (Platform::UI::Point{c.x + 30, c.y + 5})) << c.orientation;
        popup->takeDown();
        EXPECT_EQ(popup->view()->Superview(), nullptr);
    }
}

TEST_F(TabletDialogsTest, TheTextMessageComposerIsAFormSheetOnATabletOnly) {
    Platform::MessageComposeSheet::Reset();
    Platform::MessageComposer::SetCanSendText(true);
    struct Results : VLSMSDelegate {
        void SMSCompletedWithResult(int r) override { results.push_back(r); }
        std::vector<int> results;
    } delegate;
    for (bool pad : {true, false}) {
        services->pad = pad;
        VLSMSViewController host(&delegate, "Race me", {"5551234"});
        RunFor(0.01);
        EXPECT_EQ(host.composerIsFormSheet(), pad);
    }
    EXPECT_EQ(delegate.results.size(), 2u);
}
