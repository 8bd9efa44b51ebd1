/*
 * Shows fixture pages in a real page controller and drives them with touches and keys sent to the
 * top window. RecordingContainer stands in for the navigation around the page: it supplies the
 * page and its form model and notes what the page asks for. Links and animations need the run
 * loop, so a test acts, calls RunFor and then reads the container's calls or the views' frames.
 * The page lies at y 40, which is why many touches add 40 to a position within it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sdk/data/VLJson.h"

#include "platform/ui/Compositor.h"
#include "platform/ui/Image.h"
#include "sdk/navigation/VLModalPopupController.h"
#include "sdk/network/VLFetchManager.h"
#include "tests/sdk/navigation/RecordingContainer.h"
#include "tests/sdk/views/ViewsTest.h"

using Json = VLJson;
using Platform::UI::Rect;
using Platform::UI::Window;

namespace {

// A fixture page of the local test server, its base address filled in.
std::shared_ptr<VLUIDescription> FixturePage(const std::string& name) {
    std::ifstream file(std::string(ZELL_VIEWS_SERVER_DIR) + "/lite/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::string s = text.str();
    // The search starts from the beginning each time and ends because the replacement does not
    // contain the marker; 6 is the marker's length.
    for (size_t at; (at = s.find("@BASE@")) != std::string::npos;) s.replace(at, 6, "https://127.0.0.1:1");
    auto page = std::dynamic_pointer_cast<VLUIDescription>(VLAbstractServerData::serverDataFromJSONData(s));
    // The page was not fetched, so it gets its address by hand. Show looks up the form model by
    // that address.
    page->set_url("https://127.0.0.1:1/lite/" + name);
    return page;
}

void Tap(float x, float y) {
    auto& w = Window::Top();
    w.RouteTouch(1, Platform::UI::TouchPhase::Began, {x, y});
    w.RouteTouch(1, Platform::UI::TouchPhase::Ended, {x, y});
}

// Renders the window at scale 2 and writes a PNG for people to look at; no test compares it.
// RenderRgba fills in the width and height that the image needs.
void WriteScreenshot(const std::string& name) {
    int width = 0, height = 0;
    auto rgba = Platform::UI::Compositor::RenderRgba(2, width, height);
    auto png = Platform::UI::Image::FromRgba(width, height, rgba.data(), 2)->PngData();
    std::ofstream(std::string(ZELL_DIALOGS_OUTPUT_DIR) + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
}

// Keeps a reference to each finished popup, so a test can still inspect its view afterwards.
struct Popups : VLPageUI::VLModalPopupObserver {
    void modalPopupFinished(std::shared_ptr<VLPageUI::VLModalPopupController> popup) override { finished.push_back(popup); }
    std::vector<std::shared_ptr<VLPageUI::VLModalPopupController>> finished;
};

}  // namespace

class PageTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        // Released before and after each test, so no fetch state passes from one to the next.
        VLFetchManager::releaseSharedInstance();
        container = std::make_unique<RecordingContainer>();
    }
    void TearDown() override {
        // The page holds a plain pointer to the container, so it has to go first.
        page.reset();
        container.reset();
        VLFetchManager::releaseSharedInstance();
        ViewsTest::TearDown();
    }
    // The container's top page must be set before the controller is built, since the form model is
    // asked for by its address. The layout pass at the end creates the cells that RowFrame and
    // CellForRow look up. A second call replaces the page of the first.
    void Show(const std::string& name) {
        container->top = FixturePage(name);
        page = std::make_unique<VLGenericTableViewController>(container->top, container->formModelForUrl(container->top->_url()),
                                                              container.get(), std::nullopt, std::nullopt, false);
        page->view()->SetFrame({0, 40, 320, 400});
        Window::Top().AddSubview(page->view());
        Window::Top().LayoutIfNeeded();
    }
    Rect RowFrame(int row) {
        auto* cell = page->tableView().CellForRow({0, row});
        // A row without a cell gives the null rectangle, which fails a comparison instead of
        // crashing.
        return cell ? cell->Frame() : Rect::Null();
    }

    std::unique_ptr<RecordingContainer> container;
    std::unique_ptr<VLGenericTableViewController> page;
};

TEST_F(PageTest, AServerPageIsLaidOutAsSkinnedRowsAndTouchesOutsideItReachTheGame) {
    Show("home.cuid");
    EXPECT_EQ(page->title(), "Home");
    ASSERT_EQ(page->tableView().NumberOfRowsInSection(0), 4);
    EXPECT_EQ(RowFrame(0), (Rect{0, 0, 320, 60}));
    EXPECT_EQ(RowFrame(1), (Rect{0, 60, 320, 44}));
    Rect story = RowFrame(2);
    // The rows stack without gaps: 60 for the banner plus 44 for the second row gives 104.
    EXPECT_EQ(story.Y, 104);
    EXPECT_GT(story.Height, 50);  // the long story made its row taller
    EXPECT_EQ(RowFrame(3).Y, story.Y + story.Height);
    auto* banner = dynamic_cast<VLSkinnedTableViewCell*>(page->tableView().CellForRow({0, 0}));
    ASSERT_TRUE(banner && banner->skinnedView());
    EXPECT_EQ(banner->skinnedView()->Frame(), (Rect{0, 0, 320, 60}));
    WriteScreenshot("page-home.png");

    // A touch on the page is the page's; one below it goes on to the game.
    auto& w = Window::Top();
    // Window y 120 is y 80 on the page, inside the second row (60 to 104). The page ends at 40 +
    // 400 = 440, so y 460 lies below it.
    EXPECT_TRUE(w.RouteTouch(1, Platform::UI::TouchPhase::Began, {160, 120}));
    EXPECT_TRUE(w.RouteTouch(1, Platform::UI::TouchPhase::Ended, {160, 120}));
    EXPECT_FALSE(w.RouteTouch(2, Platform::UI::TouchPhase::Began, {160, 460}));
    EXPECT_FALSE(w.RouteTouch(2, Platform::UI::TouchPhase::Ended, {160, 460}));

    // That tap selected the linked row: its link goes to the router 0.01 s later, and a forward push follows.
    RunFor(0.02);
    ASSERT_FALSE(container->calls.empty());
    EXPECT_EQ(container->calls.back(), "push https://127.0.0.1:1/lite/form.cuid 1");
}

TEST_F(PageTest, AFormFilledByScriptedKeysIsPosted) {
    Show("form.cuid");
    auto& w = Window::Top();
    auto form = container->formModelForUrl(container->top->_url());
    // Starts as 1, so switching it off later is a visible change.
    EXPECT_EQ((*form)["news"], VLValue(int32_t(1)));
    // Each row is 44 high, so the touches go to 40, plus 44 for each row above, plus 20 to land
    // near the middle.
    Tap(200, 40 + 20);  // the name field
    // A leading slash stands for releasing the key. Shift is held for the A alone, which gives
    // "Ann" and not "ANN".
    for (const char* key : {"LeftShift", "A", "/LeftShift", "N", "N"}) {
        std::string k = key;
        bool up = k[0] == '/';
        EXPECT_TRUE(w.KeyByName(up ? k.substr(1) : k, !up)) << key;
    }
    Tap(200, 40 + 44 + 20);  // the password field
    for (const char* key : {"S", "D3", "C"}) w.KeyByName(key, true);
    w.KeyByName("Enter", true);
    Tap(285, 40 + 88 + 20);  // the switch: off
    EXPECT_EQ((*form)["name"], VLValue(std::string("Ann")));
    EXPECT_EQ((*form)["password"], VLValue(std::string("s3c")));
    EXPECT_EQ((*form)["news"], VLValue(int32_t(0)));
    WriteScreenshot("page-form.png");

    Tap(160, 40 + 132 + 20);  // Send
    RunFor(0.02);
    ASSERT_FALSE(container->pushed.empty());
    auto posted = container->pushed.back();
    EXPECT_EQ(container->calls.back(), "push https://127.0.0.1:1/lite/thanks.cuid 0 nostack");
    // The posted text has its keys in alphabetical order and includes a remember-me entry that the
    // test did not enter. The switch goes out as the number 0.
    EXPECT_EQ(*posted->_postData(), R"({"_spring_security_remember_me":"true","name":"Ann","news":0,"password":"s3c"})");
    // What was typed into the password field must not appear in any log line.
    for (const auto& line : log) EXPECT_EQ(line.find("s3c"), std::string::npos) << line;
}

TEST_F(PageTest, AConfirmationDialogIsAnsweredAndThenTheLinkIsFollowed) {
    Show("home.cuid");
    page->DidSelectRow(page->tableView(), {0, 3});
    // Selecting the row puts no dialog on the page by itself; the test builds one and displays it
    // below.
    EXPECT_EQ(page->_modalViewController(), nullptr);
    auto dialog = VLTheming::sharedInstance().uiDescriptionForTwoButtonDialog("Confirmation", "Go?", "Yes", "No");
    page->displayDialogWithUiDescription(dialog, page.get());
    auto* modal = page->_modalViewController();
    ASSERT_TRUE(modal);
    EXPECT_FALSE(page->tableView().IsScrollEnabled());
    Rect box = modal->_skinnedView()->Frame();
    RunFor(0.5);
    // Read again once the opening has run, because the checks and the tap need the box in its
    // final place.
    box = modal->_skinnedView()->Frame();
    EXPECT_EQ(box.Width, 280);
    EXPECT_EQ(box.X, 20);
    // The box is centred on the page: (320 - 280) / 2 = 20 across and (400 - 280) / 2 = 60 down.
    EXPECT_EQ(box.Y, (400 - 280) / 2.0f);
    WriteScreenshot("page-dialog.png");
    // "No" (the second button) closes the dialog; the delegate hears of it only when the closing ends.
    std::vector<std::string> answers;
    struct Answers : VLPageUI::VLModalViewDelegate {
        std::vector<std::string>* out;
        void modalViewController(VLPageUI::VLModalViewController*, const std::string& id) override { out->push_back(id); }
    } delegate;
    delegate.out = &answers;
    // Takes the page's place as delegate, so the answer is recorded here.
    modal->setDelegate(&delegate);
    // With the box at (20, 60) this is window point (260, 340), or (240, 240) within the box, on
    // its right half.
    Tap(40 + box.X + 150 + 50, 40 + box.Y + 240);
    EXPECT_TRUE(answers.empty());
    // The table scrolls again as soon as the dialog is answered, before the closing has ended.
    EXPECT_TRUE(page->tableView().IsScrollEnabled());
    RunFor(0.3);
    EXPECT_EQ(answers, (std::vector<std::string>{"button2"}));
    EXPECT_EQ(modal->view()->Alpha(), 0);
}

TEST_F(PageTest, APopupIsShownForThreeSecondsOrUntilTouched) {
    Popups observer;
    auto popup = VLPageUI::VLModalPopupController::create(VLTheming::sharedInstance().uiDescriptionForPopup("Achievement", "First race"),
                                                          &Window::Top(), true, &observer);
    ASSERT_TRUE(popup);
    auto* view = popup->view();
    // The 0.2-scaled box (60 x 10) was put at (128, 450): its centre stays while the popup grows.
    EXPECT_EQ(view->Center(), (Platform::UI::Point{158, 455}));
    popup.reset();  // the popup keeps itself
    RunFor(1.0);
    WriteScreenshot("popup.png");
    EXPECT_TRUE(observer.finished.empty());
    // 3.1 s in all, just past the popup's three seconds.
    RunFor(2.1);
    ASSERT_EQ(observer.finished.size(), 1u);
    EXPECT_EQ(observer.finished[0]->view()->Superview(), nullptr);

    auto touched = VLPageUI::VLModalPopupController::create(VLTheming::sharedInstance().uiDescriptionForPopup("Note", "Tap me"),
                                                            &Window::Top(), true, &observer);
    RunFor(0.6);  // into the hold
    Rect f = touched->view()->Frame();
    Tap(f.MidX(), f.MidY());
    // The touch marks the popup as dismissed at once; the observer hears of it after the closing
    // animation.
    EXPECT_TRUE(touched->_dismissed());
    RunFor(0.25);
    EXPECT_EQ(observer.finished.size(), 2u);
}

TEST_F(PageTest, OnATabletSwipesAcrossThePageGoBackAndNotOnAPhone) {
    auto swipe = [](float fromX, float fromY, float toX, float toY) {
        auto& w = Window::Top();
        w.RouteTouch(7, Platform::UI::TouchPhase::Began, {fromX, fromY});
        // One move through the midpoint, so the recognizer sees a path and not just two ends.
        w.RouteTouch(7, Platform::UI::TouchPhase::Moved, {(fromX + toX) / 2, (fromY + toY) / 2});
        w.RouteTouch(7, Platform::UI::TouchPhase::Ended, {toX, toY});
    };
    Show("home.cuid");
    EXPECT_TRUE(page->tableView().gestureRecognizers().empty());
    swipe(250, 250, 100, 250);
    EXPECT_EQ(std::count(container->calls.begin(), container->calls.end(), "pop 5"), 0);

    // Set before Show, because the page adds its recognizers while it is being built.
    services->pad = true;
    Show("home.cuid");
    ASSERT_EQ(page->tableView().gestureRecognizers().size(), 2u);
    container->calls.clear();
    swipe(250, 250, 100, 250);  // left
    // 200 across and 10 down still counts as a swipe. Below, 30 across is too short and 100 across
    // with 80 down is too slanted.
    swipe(60, 250, 260, 260);   // right, slightly slanted
    swipe(160, 100, 160, 400);  // down: no swipe of the page's
    swipe(160, 250, 130, 250);  // too short
    swipe(100, 250, 200, 330);  // too slanted
    RunFor(0.1);
    // Keeps the pops alone, as the touches may also lead to other calls.
    const std::vector<std::string> pops = [&] {
        std::vector<std::string> p;
        for (const auto& c : container->calls)
            if (c.rfind("pop", 0) == 0) p.push_back(c);
        return p;
    }();
    EXPECT_EQ(pops, (std::vector<std::string>{"pop 5", "pop 4"}));

    // A page let go leaves nothing on its table that calls it.
    auto table = page->view();
    page.reset();
    EXPECT_TRUE(table->gestureRecognizers().empty());
}

TEST_F(PageTest, TheDimmingLayerCoversThePageAndReportsWhereItWasTouched) {
    Show("home.cuid");
    const size_t subviews = page->view()->Subviews().size();
    // Zero with no layer present must not create one.
    page->setDimAmount(0);
    EXPECT_EQ(page->_dimmingButton(), nullptr);
    EXPECT_EQ(page->view()->Subviews().size(), subviews);

    page->setDimAmount(0.6f);
    auto* dim = page->_dimmingButton();
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->Frame(), (Rect{0, 0, 3000, 3000}));
    EXPECT_FLOAT_EQ(dim->Alpha(), 0.6f);
    // The last subview is the topmost, so the layer gets the touches before the rows do.
    EXPECT_EQ(page->view()->Subviews().back().get(), dim);
    page->setDimAmount(0.2f);
    // A new amount changes the existing layer instead of stacking another on it.
    EXPECT_EQ(page->_dimmingButton(), dim);
    EXPECT_FLOAT_EQ(dim->Alpha(), 0.2f);

    // The page lies at y 40: a touch at (100, 100) is (100, 60) on the layer, and no row is selected under it.
    container->calls.clear();
    Tap(100, 100);
    RunFor(0.1);
    EXPECT_EQ(container->calls, (std::vector<std::string>{"touch 100 60"}));

    page->setDimAmount(0);
    EXPECT_EQ(page->_dimmingButton(), nullptr);
    EXPECT_EQ(page->view()->Subviews().size(), subviews);
}

TEST_F(PageTest, ALinkFromAPageGoneBeforeTheLinkWentOutIsNobodys) {
    Show("home.cuid");
    container->calls.clear();
    Tap(160, 120);  // the linked row: its link goes out 0.01 s later
    // The table outlives the page here, so the waiting link has to be dropped with the page and
    // not with its view.
    auto table = page->view();
    page.reset();
    RunFor(0.02);
    EXPECT_TRUE(container->calls.empty());
}
