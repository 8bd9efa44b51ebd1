#pragma once
// The pull tab against the local test server serving the sample pages, with the sample theme, on the toolkit
// window; the run loop draws the window every quarter second of the virtual clock, as the host does.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/ui/Animation.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/pulltab/VLPullTabContainer.h"
#include "sdk/pulltab/VLPullTabFactory.h"
#include "sdk/views/VLToolkitWindow.h"
#include "tests/sdk/network/ServerFixture.h"

using Platform::UI::Rect;
using Platform::UI::TouchPhase;
using Platform::UI::Window;

namespace PullTabLive {

inline void Tap(float x, float y) {
    static uintptr_t finger = 1;
    ++finger;
    Window::Top().RouteTouch(finger, TouchPhase::Began, {x, y});
    Window::Top().RouteTouch(finger, TouchPhase::Ended, {x, y});
}

// Whether a touch at the point is taken by the SDK (false: it goes on to the game).
inline bool Taken(float x, float y) {
    static uintptr_t finger = 1000;
    ++finger;
    const bool began = Window::Top().RouteTouch(finger, TouchPhase::Began, {x, y});
    Window::Top().RouteTouch(finger, TouchPhase::Cancelled, {x, y});
    return began;
}

inline std::vector<uint8_t> Render(int& width, int& height) { return Platform::UI::Compositor::RenderRgba(2, width, height); }

inline void WriteScreenshot(const std::string& name) {
    int width = 0, height = 0;
    auto rgba = Render(width, height);
    auto png = Platform::UI::Image::FromRgba(width, height, rgba.data(), 2)->PngData();
    std::ofstream(std::string(ZELL_PULLTAB_OUTPUT_DIR) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), png.size());
}

// A view's rectangle in the window's points, as drawn (animations finished).
inline Rect InWindow(const Platform::UI::View& v) { return v.ConvertRectToView(v.Bounds(), nullptr); }

}  // namespace PullTabLive
using namespace PullTabLive;

class PullTabLiveTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        Platform::UI::Animation::Reset();
        Window::ResetTop();
        VLViewServices::set(nullptr);
        auto& s = VLSessionServices::current();
        s.windows = [] { return std::vector<VLWindow*>{&VLToolkitWindow::top()}; };
        s.makePullTab = nullptr;
        VLInstallPullTab();
    }
    void TearDown() override {
        if (HasFailure())
            for (size_t i = log.size() > 60 ? log.size() - 60 : 0; i < log.size(); ++i) std::fprintf(stderr, "%s\n", log[i].c_str());
        if (auto* s = VLPrivateSession::sharedInstance()) s->deactivateVelluminPullTabWithAnimation(false);
        RunFor(0.1);
        ReleaseSingletons();
        Window::ResetTop();
        Platform::UI::Animation::Reset();
        ServerTest::TearDown();
    }
    // Runs the main loop on the virtual clock, drawing the window every quarter second as the host would.
    void RunFor(double seconds) {
        auto& loop = Platform::RunLoop::Main();
        for (double left = seconds; left > 1e-9; left -= 0.25) {
            bool done = false;
            loop.PerformAfter(int64_t(std::min(left, 0.25) * 1e7), [&] { done = true; });
            while (!done && loop.RunOne()) {
            }
            Draw();
        }
    }
    static void Draw() {
        int width = 0, height = 0;
        Platform::UI::Compositor::RenderRgba(1, width, height);
    }
    // Runs the main loop until the condition holds, at most ten seconds of the virtual clock.
    bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 40 && !done(); ++i) RunFor(0.25);
        return done();
    }
    // The pull tab made directly, else the one the session holds.
    VLPullTabContainer* direct = nullptr;
    VLPullTabContainer* Tab() {
        if (direct) return direct;
        auto* s = VLPrivateSession::sharedInstance();
        return s ? VLPullTabContainerOf(s->pullTabController()) : nullptr;
    }
    // The page shown has arrived with its rows and no page is still coming in.
    bool Shows(const std::string& title) {
        auto* tab = Tab();
        if (!tab || tab->incomingController() || !tab->primaryController()) return false;
        auto* page = tab->primaryController();
        return page->title() == title && page->tableView().NumberOfRowsInSection(0) > 0;
    }
    // The news tab on the bottom edge; it opens to its banner strip unless the news tab is still held back.
    VLPrivateSession& Opened(bool heldBack = false) {
        VLPrivateSession& s = Live();
        s.setCurrentDeviceOrientation(1);
        if (heldBack) s.set_newstabActivationDelay(3600);
        s.activateVelluminPullTabOn("news", 0, false);
        return s;
    }
    // Nothing answers at the server's address, and the network is reported down.
    static void ServerDown() {
        VLServerConfig::setServer("127.0.0.1", 1);
        VLReachability::setStatus(0);
    }
    // Whether the status dot of the tab strip standing at y is drawn red (offline) rather than green.
    static bool OfflineDot(float stripY) {
        int width = 0, height = 0;
        auto rgba = Render(width, height);
        const size_t at = (size_t((stripY + 16) * 2) * size_t(width) + size_t((10 + 212) * 2)) * 4;
        if (at + 3 >= rgba.size()) return false;
        return int(rgba[at]) > int(rgba[at + 1]) + 60;
    }
};

