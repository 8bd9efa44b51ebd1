/*
 * Checks the pull tab's banner strip, which steps through the newsfeed's rows on a timer, along
 * with the overrides and request parameters that go with it. The strip tests open the tab over a
 * fake page, let the run loop go for set times, then compare the tab's state and position with the
 * scrolls and prefetches the page recorded. Times add up within a test, so changing one wait moves
 * every later check against the strip's steps. The reading of overrides from page rows is tested
 * without a tab.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "sdk/data/VLJson.h"

#include "PullTabTestSupport.h"

namespace {

class BannerStrip : public PullTabTest {
protected:
    // A closed pull tab on the newsfeed with rows of 50, 60 and 70 points, opened to the banner strip by a tap.
    void OpenByTap(std::vector<VLBannerOverride> overrides = {}) {
        page.rowHeights = {50, 60, 70};
        Make(1);
        host.page = &page;
        tab->set_bannerOverrides(std::move(overrides));
        tab->showPullTab();
        RunFor(0.2);
        // This press opens the strip from the closed tab; the same press while the strip shows
        // closes it again.
        tab->skinnedViewButtonPressed(nullptr, "news", "tab", std::string("newsfeed.cuid"));
        RunFor(0.15);  // the slide ends and the strip starts on row 0; its first step is 5 s after that end
    }
    FakePage page;
};

TEST_F(BannerStrip, CyclesItsRowsOnTheClockResizingToEachAndPrefetchingTheNext) {
    // The override changes how long row 1 stays but not its size: the checks below still expect
    // the page's 60 points, not 30.
    OpenByTap({{1, 30, 2.0, "banner", std::nullopt}});  // row 1 stays 2 s
    ASSERT_EQ(tab->_state(), VLPullTabStateBanner);
    EXPECT_EQ(tab->_currentBannerRow(), 0);
    EXPECT_FLOAT_EQ(TabTop(), 480 - (50 + 30));  // row height plus border and tab
    EXPECT_FLOAT_EQ(page.pageView->Frame().Height, 50);
    EXPECT_FLOAT_EQ(page.pageView->Transform().Ty, 30);

    struct Tick {
        double after;
        int row;
        float rowHeight;
    };
    // Each wait belongs to the row being left: 5 s on row 0, 2 s on row 1, 5 s on row 2, then
    // round to row 0 again. The steps therefore fall at 5, 7, 12 and 17 s.
    const Tick ticks[] = {{5.0, 1, 60}, {2.0, 2, 70}, {5.0, 0, 50}, {5.0, 1, 60}};
    // The fixture waited 0.15 s after the press and the slide took 0.1 s of it, so the strip has
    // already run for 0.05 s.
    double now = 0.05, stepAt = 0;  // seconds since the strip started
    for (const Tick& t : ticks) {
        stepAt += t.after;
        // Stops 0.02 s before the step to catch one that comes early. In the first round this runs
        // 4.93 s, to 4.98; the next wait ends at 5.12, which is the step at 5 plus 0.12.
        RunFor(stepAt - 0.02 - now);
        EXPECT_NE(tab->_currentBannerRow(), t.row);
        RunFor(0.14);  // the step and its 0.1 s resize
        now = stepAt + 0.12;
        EXPECT_EQ(tab->_currentBannerRow(), t.row);
        EXPECT_FLOAT_EQ(ShownTabTop(), 480 - (t.rowHeight + 30));
        EXPECT_FLOAT_EQ(page.pageView->Frame().Height, t.rowHeight);
    }
    // Opening on row 0 records no scroll, so the list starts with the first step.
    EXPECT_EQ(page.scrolledTo, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(page.prefetched, (std::vector<int>{2, 1, 2}));  // never past the last row

    tab->skinnedViewButtonPressed(nullptr, "news", "tab", std::string("newsfeed.cuid"));  // closes: the strip stops
    EXPECT_EQ(tab->_state(), VLPullTabStateTab);
    // Long enough for several more steps if a timer had outlived the close.
    RunFor(30);
    EXPECT_EQ(page.scrolledTo.size(), 4u);
}

TEST_F(BannerStrip, ARowNotReadyKeepsItsSizeAndOnlyReschedules) {
    OpenByTap();
    page.ready = false;
    const float top = TabTop();
    RunFor(5.01);
    EXPECT_EQ(tab->_currentBannerRow(), 1);  // moved on, not shown
    EXPECT_TRUE(page.scrolledTo.empty());
    EXPECT_FLOAT_EQ(TabTop(), top);
    page.ready = true;
    // The second step comes a full 5 s after the first, and row 1 is passed over for this round
    // rather than retried.
    RunFor(5.0);
    EXPECT_EQ(page.scrolledTo, std::vector<int>{2});
}

TEST_F(BannerStrip, ATouchPausesTheStripUnlessTheNewsfeedHasScrollingOff) {
    OpenByTap();
    page.dragging = true;  // a drag on the table, then a finger resting on it
    RunFor(5.01);
    // The step that fell due during the drag was put off, not queued: the row is still 0 and the
    // strip tries again after another wait.
    EXPECT_EQ(tab->_currentBannerRow(), 0);
    page.dragging = false;
    page.touching = true;
    RunFor(5.0);
    EXPECT_EQ(tab->_currentBannerRow(), 0);
    // The page is offered as the incoming one just for this call, which switches its scrolling
    // off.
    host.incoming = &page;
    tab->disableNewsfeedScrolling();
    host.incoming = nullptr;
    EXPECT_FALSE(page.scrolling);
    RunFor(5.0);
    // The finger is still marked as resting on the table here, so it is the scrolling being off
    // that lets the strip move on.
    EXPECT_EQ(tab->_currentBannerRow(), 1);
    page.dragging = true;  // a drag with scrolling off does not pause it either
    RunFor(5.0);
    EXPECT_EQ(tab->_currentBannerRow(), 2);
}

TEST_F(BannerStrip, ASingleLiteBannerOpenedAtCreationShowsOnceThenClosesToTheTab) {
    page.rowHeights = {80};
    // Made with 2, the tab goes to the banner from showPullTab alone, without the press that
    // OpenByTap needs.
    Make(2);
    host.page = &page;
    tab->set_bannerOverrides({{0, 40, 3.0, "lite_banner", std::string("abc")}});
    tab->showPullTab();
    RunFor(0.11);
    EXPECT_EQ(tab->_state(), VLPullTabStateBanner);
    EXPECT_EQ(host.storedBannerId, "abc");
    // The slide ends at 0.1 s and the banner stays 3 s, so it closes at 3.1 s. This wait ends at
    // 3.01 s and the next at 3.11 s, one on either side.
    RunFor(2.9);
    EXPECT_EQ(tab->_state(), VLPullTabStateBanner);
    RunFor(0.1);
    EXPECT_EQ(tab->_state(), VLPullTabStateTab);
    RunFor(0.2);
    // 480 less the 30 points of border and tab, with no row showing.
    EXPECT_FLOAT_EQ(ShownTabTop(), 450);
    EXPECT_TRUE(page.scrolledTo.empty());
}

TEST_F(BannerStrip, ASingleLiteBannersTimedCloseLeavesAPageThePlayerOpenedMeanwhile) {
    page.rowHeights = {80};
    Make(2);
    host.page = &page;
    tab->set_bannerOverrides({{0, 40, 3.0, "lite_banner", std::nullopt}});
    tab->showPullTab();
    RunFor(1.0);
    // The timed close is still due at about 3.1 s. When that moment passes, the tab is no longer
    // in the banner state and must be left as the player put it.
    tab->changeStateFrom(tab->_state(), VLPullTabStateFull, 0.4f, "pull_expand_2");  // a link in the banner
    RunFor(5.0);
    EXPECT_EQ(tab->_state(), VLPullTabStateFull);
}

TEST_F(BannerStrip, ASingleLiteBannerOpenedByATapKeepsTicking) {
    OpenByTap({{0, 40, 3.0, "lite_banner", std::nullopt}});
    // Several 3 s waits pass. Opened by a press, the strip has no timed close, and with a single
    // row it steps back onto that same row.
    RunFor(10);
    EXPECT_EQ(tab->_state(), VLPullTabStateBanner);
    EXPECT_FALSE(page.scrolledTo.empty());
    EXPECT_FALSE(host.storedBannerId);
}

TEST_F(BannerStrip, BackToTheFirstPageRestartsTheStrip) {
    OpenByTap();
    tab->changeStateFrom(tab->_state(), VLPullTabStateFull, 0.4f, "pull_expand_2");
    RunFor(20);
    EXPECT_TRUE(page.scrolledTo.empty());  // no steps on the full page
    host.history = 2;
    tab->genericTableViewControllerGotBackNav();
    // Covers the slide back to the banner. The strip then starts a fresh 5 s wait, so the next 5 s
    // hold exactly one step, with nothing made up for the time on the full page.
    RunFor(0.55);
    EXPECT_EQ(tab->_state(), VLPullTabStateBanner);
    RunFor(5.0);
    EXPECT_EQ(page.scrolledTo.size(), 1u);
}

TEST(BannerOverrides, ReadFromTheNewsfeedsBannerRows) {
    using json = VLJson;
    const std::vector<VLBannerElement> rows = {
        {"lite_banner", json{{"height", 200}, {"delay", 4.5}, {"image", "https://b/x.png?liteBannerId=abc"}}},
        {"text", json{{"height", 40}}},
        {"banner", json{{"height", 100}, {"image", "https://b/y.png"}}},
        {"lite_banner", json{{"delay", 2}, {"image", "https://b/z.png"}}},
        {"banner", json{{"image", "https://b/w.png"}}},  // neither height nor delay: no override
        {"banner", json{{"height", "tall"}, {"image", "https://b/v.png"}}},
    };
    std::vector<std::string> log;
    VLLogSink::Set([&log](const std::string& line) { log.push_back(line); });
    const auto overrides = VLPullTabViewController::bannerOverridesFromElements("https://h/lite/newsfeed.cuid?x=1", rows);
    // The sink holds a reference to the local log, so it is removed before the first ASSERT, which
    // could leave the test early and keep a sink pointing at a destroyed vector.
    VLLogSink::Set(nullptr);
    ASSERT_TRUE(overrides);
    ASSERT_EQ(overrides->size(), 4u);
    // The index is the row's place among all rows, not among the banners: the text row and the row
    // without height or delay are skipped but still counted, giving 0, 2, 3 and 5.
    EXPECT_EQ((*overrides)[0].elementIndex, 0);
    EXPECT_FLOAT_EQ((*overrides)[0].height, 100);
    EXPECT_DOUBLE_EQ((*overrides)[0].delay, 4.5);
    // The id is taken from the liteBannerId parameter of the image's URL; an image without it
    // leaves the id empty.
    EXPECT_EQ((*overrides)[0].bannerId, "abc");
    EXPECT_EQ((*overrides)[1].elementIndex, 2);
    EXPECT_EQ((*overrides)[1].bannerType, "banner");
    EXPECT_FALSE((*overrides)[1].bannerId);
    EXPECT_EQ((*overrides)[2].elementIndex, 3);
    EXPECT_FALSE((*overrides)[2].bannerId);
    EXPECT_EQ((*overrides)[3].elementIndex, 5);
    // A height of the wrong type is logged and read as 0, but the row keeps its override because
    // the key is there.
    EXPECT_FLOAT_EQ((*overrides)[3].height, 0);
    EXPECT_NE(std::find(log.begin(), log.end(), "wrong class in elementHeight"), log.end());

    // The same rows give no list at all for another page, which differs from an empty list. The
    // query on the newsfeed's URL above did not matter.
    EXPECT_FALSE(VLPullTabViewController::bannerOverridesFromElements("https://h/lite/profile.cuid", rows));
}

TEST_F(BannerStrip, DisplayTimeIsTheRowsOverrideOrFiveSeconds) {
    Make(1);
    tab->set_bannerOverrides({{0, 10, 0, "banner", std::nullopt}, {1, 10, 7, "banner", std::nullopt}});
    // Row 1's 7 s does not apply, since the strip is on row 0.
    EXPECT_DOUBLE_EQ(tab->bannerItemDelay(), 5.0);  // row 0: delay 0 is the default
    tab->set_bannerOverrides({{0, 10, -3, "banner", std::nullopt}});
    EXPECT_DOUBLE_EQ(tab->bannerItemDelay(), 5.0);  // a negative time would step the strip without pause
}

TEST_F(BannerStrip, TheNewsfeedRequestDescribesTheBannerSpaceAndThePlayer) {
    Make(1);
    auto params = tab->paramDictionary("newsfeed.cuid");
    const std::map<std::string, std::string> expected{{"minHeight", "0"},        {"minWidth", "0"},      {"maxHeight", "800"},
                                                      {"maxWidth", "600"},       {"minsSinceInstall", "42"},
                                                      {"sessionNumber", "0"},    {"optOut", "0"}};
    // The whole map is compared, so an extra parameter fails as well; without a stored banner id,
    // lastBannerId must be absent.
    EXPECT_EQ(params, expected);
    tab->setIPadNewsBannersSupported(true);
    EXPECT_EQ(tab->paramDictionary("newsfeed.cuid")["minWidth"], "300");
    EXPECT_EQ(tab->paramDictionary("profile.cuid"), (std::map<std::string, std::string>{{"inTabbedView", "1"}}));

    VLPullTabViewController seen(host, Theme(), VLPullTabEdgeBottom, 1, "7", std::string("abc"));
    EXPECT_EQ(seen.paramDictionary("newsfeed.cuid")["lastBannerId"], "abc");

    // A page area too large for the request's numbers is given as the largest one.
    VLPullTabThemeGeometry huge = Theme();
    // Too large even for a 64-bit integer, so the limit must be applied while the number is still
    // a float. The result is the largest 32-bit signed value.
    huge.contentwidth = 3.4e19f;
    VLPullTabViewController wide(host, huge, VLPullTabEdgeBottom, 1, "7", std::nullopt);
    EXPECT_EQ(wide.paramDictionary("newsfeed.cuid")["maxWidth"], "2147483647");
}

}  // namespace
