/*
 * Checks when achievement, leaderboard and offer results become signed server requests and when
 * they are held back as already known. Tests call Ready() first, post through a buffer, then read
 * the fakes' counters: sent counts requests handed over, while urls holds those still waiting, so
 * a newer result for the same ID raises the first but not the second. Records are kept in the data
 * store, so a buffer or session made later starts from them.
 */
#include <cmath>

#include "platform/foundation/Identifiers.h"
#include "tests/sdk/services/ServiceFakes.h"

namespace {
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
// The signature rule written out: values, then the two constants, lower-cased, MD5, lower-case hex.
std::string HandSignature(const std::string& values) {
    // Lower-casing is needed before hashing, since MD5 depends on the case of its input, and again
    // after it, since HexUpper gives upper-case digits.
    return Lower(Platform::Md5::HexUpper(Lower(values + VLBuildKeys::signatureConstantA() + VLBuildKeys::signatureConstantB())));
}
}  // namespace

class BuffersTest : public ServicesTest {
protected:
    VLPrivateSession& Ready() {
        VLPrivateSession& s = Activated("app-1", "game-secret");
        s.activateVelluminSetting(5, VLValue("YES"));
        s.setupBuffers();
        return s;
    }
    VLAchievementBuffer& Buffer() { return *dynamic_cast<VLAchievementBuffer*>(Session()._achievementBuffer()); }
};

TEST_F(BuffersTest, SignedRequestsCarryTheRuleAndEncodedIds) {
    Ready();
    // The value, app ID and secret are signed but the achievement ID is not. It is only
    // percent-encoded, so that & and = inside it cannot split the query.
    EXPECT_EQ(VLAchievementBuffer::achievementUrl("a&b=c", true),
              VLServerConfig::pageBase() + "achievement_obtained?achievementID=a%26b%3Dc&value=1&sig=" +
                  HandSignature("1app-1game-secret"));
    EXPECT_EQ(VLAchievementBuffer::leaderboardUrl("lb 1", 12.5),
              VLServerConfig::pageBase() + "leaderboard_score_obtained?leaderboardID=lb%201&value=12.500000&sig=" +
                  HandSignature("12.500000app-1game-secret"));
    EXPECT_EQ(VLOffersBuffer::offerUrl("o?x"),
              VLServerConfig::pageBase() + "post_app_install?offerID=o%3Fx&value=1&sig=" + HandSignature("1app-1game-secret"));
    EXPECT_FALSE(Logged("game-secret"));
}

TEST_F(BuffersTest, AchievementsPostOnChangeAndPopupOnce) {
    Ready();
    auto& b = Buffer();
    EXPECT_TRUE(b.postAchievement("ach", true, "x", false, ""));  // too short for a popup, but settled
    // The same state again, so nothing is sent. No popup comes either, although this text is long
    // enough: the first success used up the only chance.
    b.postAchievement("ach", true, "Long enough", false, "");
    EXPECT_EQ(QueueingPostManager::sent, 1);
    EXPECT_TRUE(popupTitles.empty());
    b.postAchievement("ach", false, "", false, "");
    b.postAchievement("ach", true, "Long enough", false, "");
    EXPECT_EQ(QueueingPostManager::sent, 3);
    ASSERT_EQ(QueueingPostManager::urls.size(), 1u);  // only the newest state waits
    EXPECT_NE(QueueingPostManager::urls[0].find("value=1"), std::string::npos);
    // With the fourth argument true a popup comes even for an unchanged state. These two calls
    // account for both popups, one showing and one queued, so regaining the achievement above gave
    // none.
    EXPECT_TRUE(b.postAchievement("ach", true, "Long enough", true, ""));
    EXPECT_TRUE(b.postAchievement("ach", true, "Long enough", true, ""));
    EXPECT_EQ(popupTitles.size(), 1u);  // always-popup shows each time (the second one queues behind the first)
    EXPECT_EQ(Session().popupQueueSize(), 1u);
    // Clearing "ab" leaves the waiting request of "abc" alone.
    b.postAchievement("abc", true, "", false, "");
    b.postAchievement("ab", true, "", false, "");
    EXPECT_EQ(QueueingPostManager::urls.size(), 3u);
}

TEST_F(BuffersTest, LeaderboardsPostOnlyBetterFiniteValues) {
    Ready();
    auto& b = Buffer();
    struct Step {
        double value;
        // With lowest set, a smaller value is better. A tie is refused when a float holds the
        // value exactly, as with 9, and NaN is never lower than anything.
        bool lowest, posted;
    } steps[] = {{10, true, true},  {12, true, false}, {9, true, true},  {9, true, false},
                 {0.1, true, true}, {0.1, true, true}, {NAN, true, false}, {INFINITY, true, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        EXPECT_EQ(b.postLeaderboardResult(s.value, "lb", s.lowest, "", false), s.posted);
    }
    // 0.1 is kept as the nearest float, which lies above 0.1: a second 0.1 still counts as lower.
    EXPECT_EQ(*b._previousValueDict().at("lb").doubleValue(), double(0.1f));
    // A stored NaN (a damaged earlier record) never freezes the leaderboard.
    VLDataStore::sharedInstance().setValue("VLAchievementBuffer", VLValue::Dictionary{{"hi", std::nan("")}});
    // Built after the record is stored, so it starts from the NaN. Higher is better here: 1
    // replaces the NaN, 2 beats 1, and the second 2 is only a tie.
    VLAchievementBuffer fresh;
    EXPECT_TRUE(fresh.postLeaderboardResult(1, "hi", false, "", false));
    EXPECT_TRUE(fresh.postLeaderboardResult(2, "hi", false, "", false));
    EXPECT_FALSE(fresh.postLeaderboardResult(2, "hi", false, "", false));
}

TEST_F(BuffersTest, OfflineResultsAreSentOnceEachAcrossARestart) {
    Ready();
    Buffer().postLeaderboardResult(20, "lb", true, "", false);
    Buffer().postLeaderboardResult(15, "lb", true, "", false);
    ASSERT_EQ(QueueingPostManager::urls.size(), 1u);  // the newer signed request alone waits
    EXPECT_NE(QueueingPostManager::urls[0].find("value=15.000000"), std::string::npos);
    auto offers = dynamic_cast<VLOffersBuffer*>(Session()._offerBuffer());
    offers->postOffer("install-7");
    offers->postOffer("install-7");
    int sent = QueueingPostManager::sent;
    EXPECT_EQ(sent, 3);
    ReleaseSingletons();
    Restart();
    Ready();
    Buffer().postLeaderboardResult(15, "lb", true, "", false);
    Buffer().postAchievement("never", false, "", false, "");
    dynamic_cast<VLOffersBuffer*>(Session()._offerBuffer())->postOffer("install-7");
    // The counter runs on across the restart. The stored 15 makes the same score a tie and
    // install-7 is remembered, but an achievement without a record is sent even when its state is
    // false.
    EXPECT_EQ(QueueingPostManager::sent, sent + 1);  // only the new achievement
}

TEST_F(BuffersTest, TimeBasedLeaderboardsStartAfreshAtPacificMidnight) {
    Ready();
    // Clock changes make two of these days 23 and 25 hours long: 1362985200 - 1362902400 is 82800
    // seconds and 1383552000 - 1383462000 is 90000. Adding a fixed 86400 would miss the next
    // midnight.
    struct Midnight {
        const char* name;
        double utc;  // the first second of a Pacific day
    } midnights[] = {
        {"summer (UTC-7)", 1370156400},          {"winter (UTC-8)", 1388476800},
        {"day daylight time starts", 1362902400}, {"day after it starts", 1362985200},
        {"day daylight time ends", 1383462000},  {"day after it ends", 1383552000},
        {"leap day", 1456732800},
    };
    for (const Midnight& m : midnights) {
        SCOPED_TRACE(m.name);
        VLAchievementBuffer b;
        now = m.utc - 120;
        // This must stay below the 70 that a case leaves behind: the case for the day after
        // daylight time starts begins at 23:58 on the same Pacific day in which the previous case
        // stored its 70.
        EXPECT_TRUE(b.postLeaderboardResult(50, "daily", true, "", true));   // the run's first
        now = m.utc - 1;
        EXPECT_FALSE(b.postLeaderboardResult(60, "daily", true, "", true));  // worse, same day
        now = m.utc;
        EXPECT_TRUE(b.postLeaderboardResult(70, "daily", true, "", true));   // worse, but a new Pacific day
        now = m.utc + 3600;
        EXPECT_FALSE(b.postLeaderboardResult(80, "daily", true, "", true));
    }
}

TEST_F(BuffersTest, GameServiceScoresAreCutTowardZeroAndQueuedPerPlayer) {
    Ready();
    auto& b = Buffer();
    b.postLeaderboardResult(12.9, "lb", false, "cat", false);
    b.postAchievement("a1", true, "", false, "gc.a1");
    b.postLeaderboardResult(-0.5, "lb2", false, "cat2", false);
    // The fraction is dropped, not rounded or floored: 12.9 gives 12 rather than 13, and -0.5
    // gives 0 rather than -1. An obtained achievement is reported as 100.
    EXPECT_EQ(kit->reports, (std::vector<std::string>{"cat=12", "gc.a1@100", "cat2=0"}));
}
