// The embedded UI against the local test server, on a phone and on a tablet: opened through the session's entry,
// pages inside the game's rectangle, a link followed and back, failed pages, deactivation, each step's picture of
// the window checked against the rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Image.h"
#include "sdk/embedded/VLEmbeddedServices.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/views/VLSkinnedTableViewCell.h"
#include "sdk/views/VLViewServices.h"
#include "tests/sdk/embedded/EmbeddedFixture.h"

using Platform::UI::Rect;
using Platform::UI::View;
using Platform::UI::Window;

namespace {

// Stands in front of the session: records what the embedded UI tells it and passes it on.
struct Relay : VLEmbeddedDelegate {
    void onEmbeddedViewControllerDeactivated() override {
        ++deactivated;
        if (session) session->onEmbeddedViewControllerDeactivated();
    }
    void onEmbeddedViewControllerFailedToLoadPage() override {
        ++failed;
        if (session) session->onEmbeddedViewControllerFailedToLoadPage();
    }
    VLEmbeddedDelegate* session = nullptr;
    int deactivated = 0, failed = 0;
};

Rect InWindow(const View& view) { return view.ConvertRectToView(view.Bounds(), nullptr); }

void ExpectNear(const Rect& a, const Rect& b, const char* what) {
    EXPECT_NEAR(a.X, b.X, 0.01) << what;
    EXPECT_NEAR(a.Y, b.Y, 0.01) << what;
    EXPECT_NEAR(a.Width, b.Width, 0.01) << what;
    EXPECT_NEAR(a.Height, b.Height, 0.01) << what;
}

void Tap(Platform::UI::Point p) {
    auto& w = Window::Top();
    w.RouteTouch(1, Platform::UI::TouchPhase::Began, p);
    w.RouteTouch(1, Platform::UI::TouchPhase::Ended, p);
}

void TapCentre(const Rect& r) { Tap({r.MidX(), r.MidY()}); }

class EmbeddedFixture : public EmbeddedBase {
protected:
    void SetUp() override {
        EmbeddedBase::SetUp();
        Platform::Folders::SetBundle(ZELL_EMBEDDED_THEME_DIR);
        VLTheming::sharedInstance().setDeviceResolutionForTesting(1);
        ASSERT_TRUE(VLTheming::sharedInstance().setCurrentTheme("embedded"));
        auto& services = VLSessionServices::current();
        services.makeEmbedded = nullptr;
        VLInstallEmbeddedServices();
        auto real = services.makeEmbedded;
        ASSERT_TRUE(real);
        services.makeEmbedded = [this, real](VLEmbeddedDelegate* s, const VLRect& r, VLWindow* w, const std::string& url) {
            relay.session = s;
            auto made = real(&relay, r, w, url);
            ui = dynamic_cast<VLEmbeddedUI*>(made.get());
            return made;
        };
        frame = Pad() ? VLRect{84, 200, 600, 600} : VLRect{20, 60, 280, 280};
        std::filesystem::create_directories(ZELL_EMBEDDED_OUTPUT_DIR);
    }
    // The session releases a deactivated UI on a later turn: that turn runs before the loop is emptied.
    void ReleaseUi() override {
        if (auto* s = VLPrivateSession::sharedInstance(); s && s->isVelluminEmbeddedUIActive()) s->deactivateVelluminEmbeddedUI();
        RunFor(0.01);
        ui = nullptr;
    }

    VLEmbeddedViewController& controller() { return ui->controller(); }
    VLGenericTableViewController* shown() { return ui ? controller()._primaryViewController() : nullptr; }
    std::string shownUrl() {
        auto* page = shown();
        return page && page->_currentUIDescription() ? page->_currentUIDescription()->_url() : std::string();
    }
    // Runs the loop until the page of that address is on screen with its rows.
    bool ShowsLoaded(const std::string& name) {
        bool ok = RunUntil([&] {
            auto* page = shown();
            return page && !controller()._incomingViewController() && shownUrl().find("/lite/" + name) != std::string::npos &&
                   page->_currentUIDescription()->dataAvailable();
        });
        Window::Top().LayoutIfNeeded();
        return ok;
    }
    Rect RowInWindow(int row) {
        auto* cell = shown()->tableView().CellForRow({0, row});
        return cell ? InWindow(*cell) : Rect::Null();
    }
    Rect Frame() const { return {float(frame.x), float(frame.y), float(frame.width), float(frame.height)}; }
    // The page area's scale: the 320-point page fills the frame.
    float Sx() const { return float(frame.width) / 320; }
    float Sy() const { return float(frame.height) / 320; }
    // What the picture of the window shows: the box around every pixel drawn, and how many of them the page drew
    // over the container's green.
    struct Drawn {
        int minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
        size_t pixels = 0, green = 0;
        Rect Box() const { return maxX < 0 ? Rect{} : Rect{float(minX), float(minY), float(maxX - minX + 1), float(maxY - minY + 1)}; }
    };
    // Writes the window's picture (one pixel a point) to the output folder and says what it shows.
    Drawn Screenshot(const std::string& step) {
        int width = 0, height = 0;
        auto rgba = Platform::UI::Compositor::RenderRgba(1, width, height);
        auto png = Platform::UI::Image::FromRgba(width, height, rgba.data())->PngData();
        std::ofstream(std::string(ZELL_EMBEDDED_OUTPUT_DIR) + "/embedded-" + Device() + "-" + step + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        EXPECT_FALSE(png.empty()) << step;
        Drawn d;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
                if (p[3] == 0) continue;
                ++d.pixels;
                if (p[0] < 8 && p[1] > 247 && p[2] < 8) ++d.green;
                d.minX = std::min(d.minX, x), d.minY = std::min(d.minY, y);
                d.maxX = std::max(d.maxX, x), d.maxY = std::max(d.maxY, y);
            }
        return d;
    }
    // The page's picture fills the game's rectangle and nothing outside it is drawn.
    void ExpectPageFillsFrame(const std::string& step) {
        Drawn d = Screenshot(step);
        Rect box = d.Box();
        EXPECT_NEAR(box.X, Frame().X, 1) << step;
        EXPECT_NEAR(box.Y, Frame().Y, 1) << step;
        EXPECT_NEAR(box.Width, Frame().Width, 1) << step;
        EXPECT_NEAR(box.Height, Frame().Height, 1) << step;
        // The page covers the container: little of its green shows.
        EXPECT_LT(d.green, d.pixels / 10) << step;
    }
    // The no-connection dialog of the page on screen, answered with its button.
    bool AnswerDialog() {
        if (!RunUntil([&] { return shown() && shown()->_modalViewController(); })) return false;
        RunFor(0.6);
        Screenshot("dialog");
        auto* box = shown()->_modalViewController()->_skinnedView();
        TapCentre(box->ConvertRectToView({40, 220, 200, 44}, nullptr));
        RunFor(0.5);
        return true;
    }

    Relay relay;
    VLEmbeddedUI* ui = nullptr;
    VLRect frame;
};

class EmbeddedUiTest : public EmbeddedFixture, public ::testing::WithParamInterface<std::string> {
protected:
    std::string Device() const override { return GetParam(); }
};

TEST_P(EmbeddedUiTest, OpensInTheRectangleFollowsALinkAndBackAndGoesAwayWhenDeactivated) {
    session->activateVelluminEmbeddedUIOnPage("home.cuid", &VLToolkitWindow::top(), frame);
    ASSERT_TRUE(ui);
    EXPECT_TRUE(session->isVelluminEmbeddedUIActive());
    EXPECT_EQ(controller()._launchUrlString(), Page("home.cuid") + "?inTabbedView=1");
    ASSERT_TRUE(ShowsLoaded("home.cuid"));
    EXPECT_EQ(shown()->title(), "Home");

    // The container is the game's rectangle; the one visible page area and the page fill it.
    ExpectNear(InWindow(*controller().view()), Frame(), "container");
    EXPECT_FALSE(controller()._portraitPullTabView()->IsHidden());
    EXPECT_TRUE(controller()._landscapePullTabView()->IsHidden());
    ExpectNear(InWindow(*controller()._portraitPullTabView()), Frame(), "page area");
    ExpectNear(InWindow(*shown()->view()), Frame(), "page");
    ExpectNear(RowInWindow(0), {Frame().X, Frame().Y, 320 * Sx(), 44 * Sy()}, "first row");
    ExpectNear(RowInWindow(1), {Frame().X, Frame().Y + 44 * Sy(), 320 * Sx(), 44 * Sy()}, "second row");
    ExpectPageFillsFrame("home");

    // A touch inside the rectangle is the page's; one outside it goes on to the game.
    auto& w = Window::Top();
    EXPECT_FALSE(w.RouteTouch(7, Platform::UI::TouchPhase::Began, {Frame().X - 5, Frame().MaxY() + 5}));
    w.RouteTouch(7, Platform::UI::TouchPhase::Ended, {Frame().X - 5, Frame().MaxY() + 5});

    // The news row: its link gets the tabbed-view parameter and the news page replaces home in the rectangle.
    TapCentre(RowInWindow(0));
    ASSERT_TRUE(ShowsLoaded("news.cuid"));
    EXPECT_EQ(shownUrl(), Page("news.cuid") + "?inTabbedView=1");
    EXPECT_EQ(controller().urlHistoryCount(), 2u);
    EXPECT_EQ(controller()._viewUrlStack().back()._url(), shownUrl());
    ExpectNear(InWindow(*shown()->view()), Frame(), "news page");
    auto* bar = dynamic_cast<VLSkinnedTableViewCell*>(shown()->tableView().CellForRow({0, 0}));
    ASSERT_TRUE(bar && bar->skinnedView());  // the back bar the second page gets
    Rect back = bar->skinnedView()->ConvertRectToView({0, 0, 80, 44}, nullptr);
    ExpectNear(back, {Frame().X, Frame().Y, 80 * Sx(), 44 * Sy()}, "back button");
    ExpectPageFillsFrame("news");

    TapCentre(back);
    ASSERT_TRUE(ShowsLoaded("home.cuid"));
    EXPECT_EQ(controller().urlHistoryCount(), 1u);
    EXPECT_EQ(controller()._viewUrlStack().back()._url(), shownUrl());
    ExpectNear(RowInWindow(0), {Frame().X, Frame().Y, 320 * Sx(), 44 * Sy()}, "first row after back");
    ExpectPageFillsFrame("back");

    // A turn to landscape: the page moves to the landscape area, which fills the same rectangle.
    auto& center = Platform::NotificationCenter::Default();
    center.Post("VLOrientationWillChangeNotification", session);
    EXPECT_TRUE(controller().view()->IsHidden());
    session->setCurrentDeviceOrientation(3);
    center.Post("VLOrientationDidChangeNotification", session);
    EXPECT_EQ(shown()->view()->Superview(), controller()._landscapePullTabView());
    EXPECT_TRUE(controller()._portraitPullTabView()->IsHidden());
    Window::Top().LayoutIfNeeded();
    ExpectPageFillsFrame("landscape");

    session->deactivateVelluminEmbeddedUI();
    EXPECT_EQ(relay.deactivated, 1);
    EXPECT_EQ(shown(), nullptr);
    RunFor(0.1);
    ui = nullptr;
    EXPECT_FALSE(session->isVelluminEmbeddedUIActive());
    EXPECT_TRUE(w.Subviews().empty());
    EXPECT_FALSE(w.ShowsAnything());
    EXPECT_EQ(Screenshot("deactivated").pixels, 0u);
    EXPECT_EQ(relay.failed, 0);
}

TEST_P(EmbeddedUiTest, AFailedPageGoesBackAndAFailedFirstPageIsReportedOnAPhoneAndStaysOnATablet) {
    // A second page that fails: the first comes back, and nothing is reported.
    session->activateVelluminEmbeddedUIOnPage("home.cuid", &VLToolkitWindow::top(), frame);
    ASSERT_TRUE(ShowsLoaded("home.cuid"));
    TapCentre(RowInWindow(1));
    ASSERT_TRUE(RunUntil([&] { return shownUrl().find("missing.cuid") != std::string::npos; }));
    ASSERT_TRUE(AnswerDialog());
    EXPECT_TRUE(ShowsLoaded("home.cuid"));
    EXPECT_EQ(controller().urlHistoryCount(), 1u);
    EXPECT_EQ(controller()._viewUrlStack().back()._url(), shownUrl());
    EXPECT_EQ(relay.failed, 0);
    session->deactivateVelluminEmbeddedUI();
    RunFor(0.1);
    ui = nullptr;
    ASSERT_FALSE(session->isVelluminEmbeddedUIActive());

    // A first page that fails (another one: the fetch manager has given up on the first): the phone tells the
    // session's side, the tablet keeps the page.
    session->activateVelluminEmbeddedUIOnPage("gone.cuid", &VLToolkitWindow::top(), frame);
    ASSERT_TRUE(ui);
    ASSERT_TRUE(AnswerDialog());
    EXPECT_EQ(relay.failed, Pad() ? 0 : 1);
    EXPECT_EQ(controller().urlHistoryCount(), 1u);
    ASSERT_TRUE(shown());
    ExpectNear(InWindow(*shown()->view()), Frame(), "failed page");
    ExpectPageFillsFrame("failed");
    EXPECT_GE(server->Count("/lite/gone.cuid"), 2u);
}

INSTANTIATE_TEST_SUITE_P(Devices, EmbeddedUiTest, ::testing::Values(std::string("phone"), std::string("tablet")),
                         [](const auto& info) { return info.param; });

}  // namespace
