/*
 * Follows a challenge from its start link through confirmation to the posted result, and checks
 * the form fields that carry the player's position. A start link records the challenge and its
 * configuration in the data store, and the later steps work from that record, so posting without a
 * recorded challenge throws. A result goes straight to the post manager or, when a dialog is asked
 * for, waits for a button whose effect depends on the connection.
 */
#include <regex>

#include "platform/location/LocationManager.h"
#include "tests/sdk/support/SessionFakes.h"

namespace {
struct ChallengeDelegate : VLPrivateSessionDelegate {
    // Returning true opts in to the callback below it.
    bool implementsChallengeStarted() const override { return true; }
    void challengeStartedWithGameConfig(const std::string& c) override { configs.push_back(c); }
    bool implementsUiDeactivated() const override { return true; }
    void velluminUiDeactivated() override { ++closed; }
    std::vector<std::string> configs;
    int closed = 0;
};
}  // namespace

class ChallengeTest : public SessionTest {};

TEST_F(ChallengeTest, StartLinksRecordTheChallengeWithEscapedIds) {
    VLPrivateSession& s = Activated();
    // A link without gameConfigID is refused as a whole, so not even the challenge id it does
    // carry is stored.
    EXPECT_THROW(s.notifyStartChallengeWithUrlString("https://h/lite/x?challengeID=7"), VLInternalInconsistency);
    EXPECT_FALSE(VLDataStore::sharedInstance().valueForKey("challengeid"));
    auto start = s.notifyStartChallengeWithUrlString("https://h/lite/x?challengeID=7&gameConfigID=cfg");
    // The returned URL drops gameConfigID, which stays on the device in the store.
    EXPECT_EQ(start, VLServerConfig::pageBase() + "challenge_start?challengeID=7");
    EXPECT_EQ(VLDataStore::sharedInstance().stringForKey("challengeconfig"), "cfg");
    // An id cannot rewrite the query it is put into.
    EXPECT_EQ(s.startChallengeURLForChallengeId("7#x?y=1&gameConfigID=evil"),
              VLServerConfig::pageBase() + "challenge_start?challengeID=7%23x%3Fy%3D1%26gameConfigID%3Devil");
    Restart();  // the recorded challenge survives
    EXPECT_EQ(VLDataStore::sharedInstance().stringForKey("challengeid"), "7");
}

TEST_F(ChallengeTest, ConfirmingClosesTheUiResetsThePullTabAndHandsOverTheConfig) {
    VLPrivateSession& s = Activated();
    s.activateVelluminPullTabOn("vellumintrimlet", 0, false);
    s.notifyStartChallengeWithUrlString("x?challengeID=7&gameConfigID=cfg");
    s.notifyStartChallengeConfirmed();  // the trimlet-like delegate (none here) takes no configurations
    EXPECT_TRUE(Logged("*** You need to implement challengeStartedWithGameConfig: in the session delegate"));
    EXPECT_EQ(calls.count("pulltab reset"), 1);
    ChallengeDelegate d;
    // Activating again swaps in a delegate that takes configurations; the recorded challenge is
    // still there and is handed over.
    s.sessionActivatedWithAppID(std::string("app-1"), &d, 1, std::string("classic"), "game-secret");
    s.notifyStartChallengeConfirmed();
    EXPECT_EQ(d.configs, std::vector<std::string>{"cfg"});
}

TEST_F(ChallengeTest, ResultPostingAndDialogs) {
    ChallengeDelegate d;
    VLPrivateSession& s = Activated();
    s.sessionActivatedWithAppID(std::string("app-1"), &d, 1, std::string("classic"), "game-secret");
    EXPECT_THROW(s.postChallengeResultForLastChallenge(12.5, false), VLInternalInconsistency);
    s.notifyStartChallengeWithUrlString("x?challengeID=c1&gameConfigID=cfg");
    s.postChallengeResultForLastChallenge(12.5, false);
    ASSERT_EQ(FakePostManager::scheduled.size(), 1u);
    std::string url = FakePostManager::scheduled[0]->url();
    std::smatch m;
    // The result is printed with six decimals, and the signature is 32 lowercase hex digits.
    ASSERT_TRUE(std::regex_match(url, m, std::regex(".*challenge_result\\?challengeID=c1&result=12\\.500000&sig=([0-9a-f]{32})")));
    // The signed text is the result as printed in the URL, then the app id, then the secret, with
    // nothing between them. Formatting the number differently in the two places would break the
    // match.
    EXPECT_EQ(m[1], VLPrivateSession::signatureForString("12.500000app-1game-secret"));
    EXPECT_EQ(FakePostManager::scheduled[0]->kind, "nullpost");
    // With a connection: two buttons; "Yes" opens the UI on the result page.
    s.postChallengeResultForLastChallenge(3, true);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(s.dialogState(), 2);
    EXPECT_EQ(*dialog->params.uiDescription.at("buttontext2").string(), "No");
    s.modalViewController(dialog, "button1");
    EXPECT_EQ(s.dialogState(), 0);
    EXPECT_EQ(calls.count("dialog removed"), 1);
    ASSERT_TRUE(s.isVelluminUIActive());
    EXPECT_EQ(calls.count("root created challengestab " + VLServerConfig::pageBase() + "challenge_result?challengeID=c1&result=3.000000&sig=" +
                          VLPrivateSession::signatureForString("3.000000app-1game-secret")),
              1);
    // "No" posts without UI, like the one-button dialog without a connection.
    s.postChallengeResultForLastChallenge(4, true);
    // Pressing No schedules the second post. Yes added none, since it opened the result page
    // instead.
    s.modalViewController(dialog, "button2");
    EXPECT_EQ(FakePostManager::scheduled.size(), 2u);
    // Reachability is changed before the singletons are rebuilt; the challenge itself is still
    // found in the store.
    FakeReachability::status = 0;
    ReleaseSingletons();
    VLPrivateSession& offline = Activated();
    offline.sessionActivatedWithAppID(std::string("app-1"), &d, 1, std::string("classic"), "game-secret");
    offline.postChallengeResultForLastChallenge(5, true);
    EXPECT_EQ(offline.dialogState(), 3);
    EXPECT_EQ(*dialog->params.uiDescription.at("type").string(), "dialog_onebutton");
    // d was used by the earlier steps too, so the check compares with the count taken here.
    int closedBefore = d.closed;
    offline.modalViewController(dialog, "okbutton");
    EXPECT_EQ(d.closed, closedBefore + 1);
    EXPECT_EQ(FakePostManager::scheduled.size(), 3u);
    try {
        // The button above closed the dialog, so a further press meets an idle state and throws
        // with this exact text.
        offline.modalViewController(nullptr, "x");
        ADD_FAILURE();
    } catch (const VLInternalInconsistency& e) {
        EXPECT_STREQ(e.what(), "[VLPrivateSession] idle dialog state at buttonPressedWithId");
    }
}

TEST_F(ChallengeTest, FormFields) {
    VLPrivateSession& s = Activated();
    VLValue::Dictionary form;
    s.addCommonFieldsToFormModel(form);
    EXPECT_EQ(form, (VLValue::Dictionary{{"vellumin-latitude", "unavailable"},
                                         {"vellumin-longitude", "unavailable"},
                                         {"_spring_security_remember_me", "true"}}));
    // Both numbers are exact in binary floating point, so they can be compared for equality below.
    Platform::LocationManager::SetFixedPosition(Platform::Coordinate{51.5, -0.125});
    s.startLocationManager();
    s.addCommonFieldsToFormModel(form);
    EXPECT_EQ(form["vellumin-latitude"], VLValue("unavailable"));  // no fix yet
    RunLoopTurns();
    s.addCommonFieldsToFormModel(form);
    EXPECT_EQ(form["vellumin-latitude"], VLValue(51.5));
    EXPECT_EQ(form["vellumin-longitude"], VLValue(-0.125));
    s.stopLocationManager();
    Platform::LocationManager::SetFixedPosition(std::nullopt);
    // The same form is filled each time, so this also shows that old coordinates are overwritten
    // once there is no position.
    s.addCommonFieldsToFormModel(form);
    EXPECT_EQ(form["vellumin-latitude"], VLValue("unavailable"));
}
