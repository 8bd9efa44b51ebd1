/*
 * Gives tests a pull tab controller whose surroundings they control entirely. The fake host and
 * page answer the controller from plain fields that a test sets beforehand, and record its calls
 * in fields the test reads afterwards. Make must run before the controller is used, since it
 * builds the controller, links the host back to it and hands it the two views. Time moves only
 * when a test runs the clock, and log lines are collected for checking.
 */
#pragma once
// A pull tab on the virtual clock: a recording host, a page of fixed rows, and a bottom-edge theme.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sdk/core/VLLog.h"
#include "sdk/pulltab/VLPullTabViewController.h"
#include "tests/platform/ui/UiTestSupport.h"

// The screen is 480 high; the tab view hangs below it and rises by each state's offset.
constexpr float Hidden = 480, Tab = 450, Banner = 390, Full = 50;

struct FakePage : VLPullTabPage {
    std::shared_ptr<Platform::UI::View> pageView = std::make_shared<Platform::UI::View>(Platform::UI::Rect{0, 0, 300, 400});
    std::vector<float> rowHeights;
    bool ready = true;
    bool touching = false;
    bool scrolling = true;
    std::vector<int> prefetched, scrolledTo;

    std::shared_ptr<Platform::UI::View> view() override { return pageView; }
    bool rowReadyForDisplay() const override { return ready; }
    int itemsInGroup0() const override { return int(rowHeights.size()); }
    std::optional<int> firstVisibleRow() const override { return std::nullopt; }
    // Only the height varies by row; each rect starts at y 0, so rows are not stacked. A row
    // outside rowHeights gives no rect.
    std::optional<Platform::UI::Rect> rectForRow(int row) const override {
        if (row < 0 || row >= int(rowHeights.size())) return std::nullopt;
        return Platform::UI::Rect{0, 0, 300, rowHeights[size_t(row)]};
    }
    void scrollToRowAtTop(int row, bool) override { scrolledTo.push_back(row); }
    void prefetchImageOfRow(int row) override { prefetched.push_back(row); }
    bool isTouching() const override { return touching; }
    bool dragging = false;
    bool isDragging() const override { return dragging; }
    void setUserScrollingEnabled(bool on) override { scrolling = on; }
    std::vector<std::pair<int, int>> rowsIntoView;
    void scrollRowIntoView(int row, int section) override { rowsIntoView.emplace_back(row, section); }
};

struct FakeHost : VLPullTabHost {
    VLPullTabViewController* controller = nullptr;
    // Pages are borrowed from the test, which must keep them alive while the controller may ask
    // for them; null means no page.
    FakePage* page = nullptr;
    FakePage* incoming = nullptr;
    int orientation = 1;
    size_t history = 0;
    std::vector<std::optional<std::string>> opened;
    std::vector<int> pops;
    int deactivations = 0;
    int backgroundActivity = 0;
    std::optional<std::string> storedBannerId;

    VLPullTabPage* primaryPage() override { return page; }
    VLPullTabPage* incomingPage() override { return incoming; }
    int currentDeviceOrientation() const override { return orientation; }
    size_t urlHistoryCount() const override { return history; }
    void emptyHistoryAndFormModels() override { history = 0; }
    // Opening a tab page starts the history over at one entry, however deep it was.
    void openTabPage(const std::optional<std::string>& href) override {
        opened.push_back(href);
        history = 1;
    }
    // As the page hosting does: back to the first page toggles the state outside two-stage mode.
    void popViewWithAnimation(int animation) override {
        // Recorded before the depth check, so a pop that has nothing to remove still shows in the
        // list.
        pops.push_back(animation);
        const size_t n = history;
        if (n < 2) return;
        --history;
        // The depth from before the pop decides: going from 2 pages to 1 toggles the state, going
        // from 3 to 2 does not. The controller pointer set by Make is needed here.
        if (n == 2 && !controller->twoStageMode()) controller->changeState();
    }
    void disableAvoidBackgroundActivity() override { ++backgroundActivity; }
    std::optional<std::string> storedLastBannerId() const override { return storedBannerId; }
    void setLastBannerId(const std::string& id) override { storedBannerId = id; }
    // Only counts, leaving the controller alive so that a test can still inspect it after teardown
    // was requested.
    void doDeactivation() override { ++deactivations; }
    std::vector<Platform::UI::View*> resigned;
    void resignTextField(Platform::UI::View* item) override { resigned.push_back(item); }
};

class PullTabTest : public Platform::UI::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        VLLogSink::Set([this](const std::string& line) { log.push_back(line); });
    }
    // The controller goes first, while the UI environment it runs in is still up. The sink is
    // cleared last because its lambda captures this fixture, and a line logged later would write
    // into a destroyed log.
    void TearDown() override {
        tab.reset();
        UiTest::TearDown();
        VLLogSink::Set(nullptr);
    }
    // Bottom edge: page 300 x 400, border and tab 30; tab visible at 30, banner strip 90, full page 430.
    static VLPullTabThemeGeometry Theme() {
        VLPullTabThemeGeometry g;
        g.contentwidth = 300;
        g.contentheight = 400;
        g.bordersize = 4;
        g.tabsize = 26;
        // The order is offscreen, tab, full page, banner strip, so the last two do not follow the
        // state numbers. Taken from the 480 screen height they give the constants above: 480 - 30
        // = 450, 480 - 430 = 50, 480 - 90 = 390.
        g.translations = VLPullTabTranslations{0.0f, 30.0f, 430.0f, 90.0f};
        return g;
    }
    // May be called again within a test: the controller and views are replaced, while the host
    // keeps its counts and the log its lines. Both views start just beyond the bottom of their
    // screen, at 480 in portrait and 320 in landscape.
    void Make(int initialState, bool twoStage = false, int edge = VLPullTabEdgeBottom) {
        tab = std::make_unique<VLPullTabViewController>(host, Theme(), edge, initialState, "42", std::nullopt);
        host.controller = tab.get();
        tab->setTwoStageMode(twoStage);
        portrait = std::make_shared<Platform::UI::View>(Platform::UI::Rect{0, 480, 320, 460});
        landscape = std::make_shared<Platform::UI::View>(Platform::UI::Rect{0, 320, 480, 460});
        tab->setPullTabViews(portrait, landscape);
    }
    // The portrait tab view's top edge: where its state puts it, and where the picture is now.
    float TabTop() const { return portrait->Frame().Y; }
    // The view rests at 480 and rises by a negative translation, so a Ty of -30 means a top edge
    // at 450. During a slide this differs from TabTop, which already gives the target.
    float ShownTabTop() const { return 480 + portrait->PresentationTransform().Ty; }

    FakeHost host;
    std::unique_ptr<VLPullTabViewController> tab;
    std::shared_ptr<Platform::UI::View> portrait, landscape;
    std::vector<std::string> log;
};
