#pragma once
// The tablet's full edition against the local test server serving this folder's pages, the pad test theme current
// under the session's theme name, a 768 x 1024 top window. PadTest builds the controller itself with the page UI's
// questions answered by a recording set; PadLiveTest lets the session build it.
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/alerts/AlertView.h"
#include "platform/host/DeviceFacts.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"
#include "sdk/padnav/VLPadTabController.h"
#include "sdk/protocol/VLUIDescription.h"
#include "tests/sdk/network/ServerFixture.h"
#include "tests/sdk/support/Restore.h"
#include "tests/sdk/views/ViewsTest.h"

// The popover's box: the content (320 wide) inside an 8-point border, the 13-point arrow on its left.
constexpr float PadBoxWidth = 320 + 16 + 13;
constexpr float PadBoxInset = 13 + 8;

class PadFixture : public ServerTest {
protected:
    void SetUpPad() {
        fixtures = ZELL_PAD_SERVER_DIR;
        Platform::DeviceFacts::SetCurrent(Platform::DeviceFacts::ForDevice("tablet", "6.1"));
        ServerTest::SetUp();
        Platform::Folders::SetBundle(ZELL_PAD_THEME_DIR);
        PageRequests::ResetTheming((dir / "PadCaches").string());
        VLTheming::sharedInstance().setDeviceResolutionForTesting(1);
        Platform::UI::Animation::Reset();
        Platform::UI::Window::ResetTop();
        Platform::AlertView::Reset();
    }
    void TearDownPad() {
        Platform::AlertView::Reset();
        Platform::UI::Window::ResetTop();
        Platform::UI::Animation::Reset();
        ServerTest::TearDown();
        Platform::DeviceFacts::SetCurrent(Platform::DeviceFacts::ForDevice("phone", "6.1"));
    }
    void RunFor(double seconds) {
        auto& loop = Platform::RunLoop::Main();
        int stopper = 0;
        loop.PerformAfter(int64_t(seconds * 1e7), [&] { stopper = 1; });
        while (!stopper && loop.RunOne()) {
        }
    }
    static void Tap(float x, float y) {
        static uintptr_t finger = 1;
        ++finger;
        auto& w = Platform::UI::Window::Top();
        w.RouteTouch(finger, Platform::UI::TouchPhase::Began, {x, y});
        w.RouteTouch(finger, Platform::UI::TouchPhase::Ended, {x, y});
    }
    // Taps row `row` (from 0) of a popover's page.
    static void TapRow(const Platform::UI::PopoverController& popover, int row) {
        Platform::UI::Rect box = popover.PopoverView()->Frame();
        Tap(box.X + PadBoxInset + 160, box.Y + 8 + 44 * float(row) + 22);
    }
    static void WriteScreenshot(const std::string& name) {
        std::filesystem::create_directories(ZELL_PAD_OUTPUT_DIR);
        int width = 0, height = 0;
        auto rgba = Platform::UI::Compositor::RenderRgba(1, width, height);
        auto png = Platform::UI::Image::FromRgba(width, height, rgba.data(), 1)->PngData();
        std::ofstream(std::string(ZELL_PAD_OUTPUT_DIR) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), long(png.size()));
    }
    // The top page's URL once it has its data (empty before).
    static std::string TopPage(VLPadTabController& pad) {
        auto* page = pad.currentDisplayedGenericTableViewController();
        if (!page || !page->_currentUIDescription() || !page->_currentUIDescription()->dataAvailable()) return {};
        return page->_currentUIDescription()->_url();
    }
    static Platform::UI::PopoverController& TopPopover(VLPadTabController& pad) { return *pad._popoverInfoStack().back().popover; }
};

class PadTest : public PadFixture {
protected:
    void SetUp() override {
        SetUpPad();
        Live();
        views = std::make_shared<TestViewServices>();
        views->pad = true;
        VLViewServices::set(views);
        ASSERT_TRUE(VLTheming::sharedInstance().setCurrentTheme("classic"));
        auto& s = VLPadTabController::session();
        hooks.emplace(s);
        s.deactivateVelluminUI = [this] { ++deactivations; };
        s.tellClientiPadPopoversActivated = [this](bool on) { reports.push_back(on); };
        s.notifyStartChallengeConfirmed = [this] { ++challengesConfirmed; };
    }
    void TearDown() override {
        hooks.reset();
        VLViewServices::set(nullptr);
        TearDownPad();
    }
    // A controller in the full UI (the mode test sees no network), its view loaded and its first page shown.
    std::unique_ptr<VLPadTabController> FullPad(const std::optional<std::string>& tab = std::string("profiletab")) {
        views->reachability = 0;
        auto pad = std::make_unique<VLPadTabController>(tab, std::nullopt, true);
        pad->loadView();
        pad->viewDidLoad();
        views->reachability = 2;
        return pad;
    }

    std::shared_ptr<TestViewServices> views;
    std::optional<Restore<VLPadTabController::Session>> hooks;
    int deactivations = 0, challengesConfirmed = 0;
    std::vector<bool> reports;
};
