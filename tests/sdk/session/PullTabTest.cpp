/*
 * Follows the pull tab overlay from request to removal. An activation checks the application id
 * and the theme data, picks a skin path and an opening state from edge and flag, and builds the
 * controller through the fixture's makePullTab hook, which leaves it in pullTab for inspection.
 * The session counts the overlay as active until onPullTabViewControllerDeactivated is called, so
 * the tests make that call themselves before they open another. Refusals are compared by their
 * exact message.
 */
#include "sdk/session/VelluminTrimletSession.h"
#include "tests/sdk/support/SessionFakes.h"

class PullTabTest : public SessionTest {};

TEST_F(PullTabTest, OpeningStatesByEdgeAndFlag) {
    struct Case {
        int edge;
        bool closed;
        int state;
        bool twoStage;
        const char* edgeName;
    } cases[] = {{0, true, 2, false, "bottom"}, {0, false, 2, false, "bottom"}, {2, true, 2, false, "top"},
                 {3, true, 1, true, "left"},    {3, false, 3, true, "left"},    {1, false, 3, true, "right"},
                 {7, false, 3, true, "bottom"}};
    VLPrivateSession& s = Activated();
    // Edges 0 to 3 are bottom, right, top and left. Bottom and top open in state 2 with a single
    // stage, whatever the flag says; left opens in state 1 when closed and 3 when not, in two
    // stages. The unknown edge 7 borrows the "bottom" skins but opens in state 3 with two stages,
    // and is passed on as 7.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        s.activateVelluminPullTabOn("vellumintrimlet", c.edge, c.closed);
        ASSERT_TRUE(pullTab);
        EXPECT_EQ(pullTab->params.state, c.state);
        EXPECT_EQ(pullTab->twoStage, c.twoStage);
        EXPECT_EQ(pullTab->params.edge, c.edge);
        EXPECT_EQ(pullTab->params.landscapeView, std::string("pulltab/") + c.edgeName + "/vellumintrimlet_landscape");
        EXPECT_EQ(pullTab->params.portraitView, std::string("pulltab/") + c.edgeName + "/vellumintrimlet_portrait");
        EXPECT_EQ(pullTab->params.parentView, &window);
        EXPECT_EQ(pullTab->params.frameData, (VLValue::Dictionary{{"edge", c.edgeName}}));
        EXPECT_FALSE(pullTab->params.launchUrl);
        // Without this report the next row's request would be ignored as a second overlay.
        s.onPullTabViewControllerDeactivated();
        // Cleared so that the next row's ASSERT_TRUE can pass only on a newly built tab.
        pullTab = nullptr;
    }
    EXPECT_TRUE(VLLoginHandler::sharedInstance().hasActivatedUI());
}

TEST_F(PullTabTest, OnlyOneOverlayUntilTheControllerReportsItsRemoval) {
    VLPrivateSession& s = Activated();
    EXPECT_FALSE(VelluminTrimletSession::isVelluminUIActive());
    VelluminTrimletSession::activateVelluminUI();
    // Kept to compare addresses: the hook overwrites pullTab whenever it builds a tab, so an
    // unchanged pointer means the second request built none.
    FakePullTab* first = pullTab;
    ASSERT_TRUE(first);
    VelluminTrimletSession::activateVelluminUIFromScreenEdge("top");
    EXPECT_EQ(pullTab, first);
    EXPECT_TRUE(Logged("Vellumin tab overlay is already active"));
    VelluminTrimletSession::deactivateVelluminUI();
    EXPECT_EQ(calls.count("pulltab deactivate animated"), 1);
    // Deactivation only asks the controller to slide out; the overlay stays active until the
    // controller reports back.
    EXPECT_TRUE(VelluminTrimletSession::isVelluminUIActive());
    s.onPullTabViewControllerDeactivated();
    EXPECT_FALSE(VelluminTrimletSession::isVelluminUIActive());
    RunLoopTurns();
    VelluminTrimletSession::closeVelluminSession();  // ends nothing
    VelluminTrimletSession::activateVelluminUIFromScreenEdge("top");
    EXPECT_EQ(pullTab->params.edge, 2);
    // Every show and hide request is recorded, also the ignored ones.
    int shown = 0, hidden = 0;
    // Slot 6 of a usage record holds the action's name. Three shows are expected, the ignored
    // "top" request included, and one hide.
    for (const auto& r : *VLDataStore::sharedInstance().currentUsageData()) {
        const auto& slot = (*r.get<VLValue::Array>())[6];
        shown += slot == VLValue("VELLUMINTRIMLET_PULLTAB");
        hidden += slot == VLValue("DEACTIVATED_PULLTAB");
    }
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(hidden, 1);
    try {
        // Edge names are case-sensitive. The try block, with ADD_FAILURE for the case that nothing
        // is thrown, is there to compare the message text as well as the type.
        VelluminTrimletSession::activateVelluminUIFromScreenEdge("TOP");
        ADD_FAILURE();
    } catch (const VLInternalInconsistency& e) {
        EXPECT_STREQ(e.what(), "Invalid screen edge requested for Vellumin Trimlet tab overlay");
    }
}

TEST_F(PullTabTest, MissingThemeDataFails) {
    VLPrivateSession& s = Activated();
    theme->skins.erase("pulltab/top/overlay_position");
    try {
        s.activateVelluminPullTabOn("vellumintrimlet", 2, false);
        ADD_FAILURE();
    } catch (const VLInternalInconsistency& e) {
        EXPECT_STREQ(e.what(), "Vellumin tab overlay position theme data is not available from the top edge.  Please "
                               "ensure the theme data is up to date.");
    }
    // A failed activation must not leave the overlay marked as active, or the bottom edge request
    // below would be ignored.
    EXPECT_FALSE(s.isVelluminPullTabUIActive());
    s.activateVelluminPullTabOn("vellumintrimlet", 0, false);  // the bottom edge still works
    s.onPullTabViewControllerDeactivated();
    try {
        // FakeTheme has a position for the bottom edge but no "profile" skin, so this reaches the
        // later check with its own message.
        s.activateVelluminPullTabOn("profile", 0, false);
        ADD_FAILURE();
    } catch (const VLInternalInconsistency& e) {
        EXPECT_STREQ(e.what(), "Vellumin tab overlay theme data is not available for 'profile' from the bottom edge.  "
                               "Please ensure the theme data is up to date.");
    }
    theme->skins.erase("pulltab/config");
    EXPECT_THROW(s.activateVelluminPullTabOn("vellumintrimlet", 0, false), VLInternalInconsistency);
    // The session made next has no application id. The config entry is still erased, so getting
    // this message shows that the id is checked before the theme.
    ReleaseSingletons();
    try {
        Session().activateVelluminPullTabOn("vellumintrimlet", 0, false);
        ADD_FAILURE();
    } catch (const VLInternalInconsistency& e) {
        EXPECT_STREQ(e.what(), "Unable to show Vellumin tab overlay - The application ID is unset");
    }
}

TEST_F(PullTabTest, NewsTabGateWithADelay) {
    VLPrivateSession& s = Activated();
    s.set_newstabActivationDelay(60);
    EXPECT_FALSE(s.activateNewsTab());  // stores the date
    EXPECT_TRUE(Logged("setting newstab activation date"));
    now += 59;
    EXPECT_FALSE(s.activateNewsTab());
    // Exactly 60 seconds after the stored date is enough; 59 are not.
    now += 1;
    EXPECT_TRUE(s.activateNewsTab());
}

TEST_F(PullTabTest, CustomTabsFillTheSkinItems) {
    VLPrivateSession& s = Activated();
    // The skin has four items of type tab, at 0, 2, 3 and 4, with a label at 1. The ids fill the
    // tab items in order, so "a" lands in item 4 and "b" finds no place.
    s.activateVelluminPullTabOnTabs({"news", "findfriends", "switchuser", "a", "b"}, std::string("lb"), 3, false);
    ASSERT_TRUE(pullTab);
    EXPECT_EQ(pullTab->params.landscapeView, "pulltab/left/vellumin_4tab_landscape");
    EXPECT_EQ(pullTab->params.state, 3);
    EXPECT_EQ(pullTab->leaderboardId, "lb");
    // The session hands the filled skin back to the theme, so the result is read from there.
    const auto& items = *theme->skins["pulltab/left/vellumin_4tab_landscape"]["items"].get<VLValue::Array>();
    auto field = [&](size_t i, const char* k) {
        const auto& d = *items[i].get<VLValue::Dictionary>();
        auto it = d.find(k);
        // A dash marks a missing key, so it cannot be mistaken for an empty string.
        return it == d.end() ? std::string("-") : *it->second.string();
    };
    EXPECT_EQ(field(0, "href"), "inbox.cuid");
    EXPECT_EQ(field(1, "href"), "-");  // not a tab
    EXPECT_EQ(field(2, "image"), "images/pulltab_left/tab_find_friends.png");
    EXPECT_EQ(field(3, "href"), "logout");
    EXPECT_EQ(field(3, "contractimage"), "images/pulltab_left/tab_switch_user_contract.png");
    // An id without a name of its own is used literally: "a" gives the item id "atab" and images
    // that start with "tab_a".
    EXPECT_EQ(field(4, "id"), "atab");
    EXPECT_EQ(field(4, "expandimage"), "images/pulltab_left/tab_a_expand.png");
    EXPECT_EQ(VLPrivateSession::cuidForTabIdString("other"), "other.cuid");
    s.onPullTabViewControllerDeactivated();
    s.activateVelluminPullTabOnLeaderboardWithId("L1", 0, true);
    // A leaderboard on the bottom edge obeys the closed flag and has two stages, unlike the plain
    // bottom tab with its state 2 and single stage.
    EXPECT_EQ(pullTab->params.state, 1);
    EXPECT_EQ(pullTab->params.portraitView, "pulltab/bottom/leaderboard_portrait");
    EXPECT_EQ(pullTab->twoStage, true);
    EXPECT_EQ(pullTab->leaderboardId, "L1");
}
