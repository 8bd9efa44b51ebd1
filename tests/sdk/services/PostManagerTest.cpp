/*
 * Checks the queue of scores and achievements waiting for the game service: sending order,
 * failures, retries and what is kept on disk. Items are grouped by player ID, with "none" as the
 * key for those without a player. An item stays queued while its report is in flight and leaves
 * once that succeeds; kit->answer() plays the service's reply. Each manager loads the saved file
 * when constructed, so tests build a second one to see what survived.
 */
#include <sys/stat.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RegularFile.h"
#include "platform/reachability/NetworkReachability.h"
#include "sdk/network/VLReachability.h"
#include "sdk/data/VLArchive.h"
#include "tests/sdk/services/ServiceFakes.h"

class PostManagerTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Activated().activateVelluminSetting(5, VLValue("YES"));
    }
    // A missing dictionary and an unknown player both give an empty list, so tests that must tell
    // them apart look at the dictionary itself.
    static std::vector<std::string> Ids(const VLGameCenterPostManager& m, const std::string& user) {
        std::vector<std::string> ids;
        if (m._serverDataDictionary() && m._serverDataDictionary()->count(user))
            for (const auto& i : m._serverDataDictionary()->at(user)) ids.push_back(i->identifier);
        return ids;
    }
};

TEST_F(PostManagerTest, TwoReportsAPassAndTheNextAfterEachSuccess) {
    // Signed out while queueing, so that all three items are present before the first pass.
    kit->authenticated = false;
    VLGameCenterPostManager m;
    for (const char* c : {"a", "b", "c"}) m.scheduleDataForPost(VLGameCenterItem::score(c, 1), "G:1");
    kit->authenticated = true;
    m.startPosting();
    EXPECT_EQ(kit->reports, (std::vector<std::string>{"a=1", "b=1"}));
    // Settles the oldest report, a. As b is still in flight it stays queued but is not sent twice,
    // and the next pass adds only c.
    kit->answer(true);
    EXPECT_EQ(kit->reports.size(), 2u);
    RunLoopTurns();  // the success starts a pass on the next turn
    EXPECT_EQ(kit->reports.back(), "c=1");
    EXPECT_EQ(Ids(m, "G:1"), (std::vector<std::string>{"b", "c"}));
}

TEST_F(PostManagerTest, AFailedReportWaitsForARetryAndSurvivesARestart) {
    {
        VLGameCenterPostManager m;
        m.startPosting();
        m.scheduleDataForPost(VLGameCenterItem::achievement("ach", 50), "G:1");
        kit->answer(false);
        m.processOutstandingData();
        EXPECT_EQ(kit->reports.size(), 1u);
        EXPECT_TRUE(m.hasItemBeenPostedAndFailed(m._serverDataDictionary()->at("G:1")[0], "G:1"));
    }
    VLGameCenterPostManager again;  // in-flight and failed marks are not kept
    EXPECT_EQ(Ids(again, "G:1"), std::vector<std::string>{"ach"});
    again.retryAllPosts();
    EXPECT_EQ(kit->reports.size(), 2u);
    kit->answer(true);
    EXPECT_FALSE(again._serverDataDictionary()->count("G:1"));  // the last item's key goes with it
    VLGameCenterPostManager third;
    EXPECT_TRUE(!third._serverDataDictionary() || third._serverDataDictionary()->empty());
}

TEST_F(PostManagerTest, ScoresAbove2To53AreExactAcrossARestart) {
    kit->authenticated = false;
    // The first value is 2^53 + 1, the smallest positive whole number a double cannot hold: it
    // would come back as 9007199254740992. INT64_MAX would round up to 2^63, which no longer fits
    // the type.
    const int64_t big = 9007199254740993, lowest = INT64_MIN, highest = INT64_MAX;
    {
        VLGameCenterPostManager m;
        for (int64_t v : {big, lowest, highest}) m.scheduleDataForPost(VLGameCenterItem::score("s", v), "G:1");
    }
    VLGameCenterPostManager again;
    ASSERT_EQ(Ids(again, "G:1").size(), 3u);
    const auto& items = again._serverDataDictionary()->at("G:1");
    EXPECT_EQ(items[0]->value, big);
    EXPECT_EQ(items[1]->value, lowest);
    EXPECT_EQ(items[2]->value, highest);
}

TEST_F(PostManagerTest, AnonymousItemsWaitUntilMovedToThePlayer) {
    VLGameCenterPostManager m;
    m.startPosting();
    m.scheduleDataForPost(VLGameCenterItem::score("own", 1), "G:1");
    kit->answer(false);
    m.scheduleDataForPost(VLGameCenterItem::score("anon", 2), "none");
    EXPECT_EQ(kit->reports.size(), 1u);
    m.convertNullUserDataToUseCurrentGameCenterUser();
    EXPECT_EQ(Ids(m, "G:1"), (std::vector<std::string>{"own", "anon"}));  // joined, nothing lost
    // Retries the failed "own" and sends "anon", which could not go out until it had a player.
    // That is why "own=1" appears twice.
    m.reachabilityChanged();
    EXPECT_EQ(kit->reports, (std::vector<std::string>{"own=1", "own=1", "anon=2"}));
}

TEST_F(PostManagerTest, AvoidBackgroundActivityClearingAndBareArrays) {
    // With setting 2 on, scheduled items are kept but not reported, even after startPosting().
    Session().activateVelluminSetting(2, VLValue("YES"));
    VLGameCenterPostManager m;
    m.startPosting();
    m.scheduleDataForPost(VLGameCenterItem::score("x", 1), "G:1");
    m.scheduleDataForPost(VLGameCenterItem::achievement("x", 5), "G:1");
    m.scheduleDataForPost(VLGameCenterItem::score("y", 1), "G:1");
    EXPECT_TRUE(kit->reports.empty());
    // Clearing goes by ID whatever the kind: the score and the achievement named x both leave.
    m.clearPostQueueWithGameCenterId("x", "G:1");
    EXPECT_EQ(Ids(m, "G:1"), std::vector<std::string>{"y"});
    // A file holding a bare array is the anonymous queue; a damaged file is kept aside.
    VLValue::Array bare{VLValue::Dictionary{{"kind", "score"}, {"id", "old"}, {"value", 3.0}}};
    Platform::AtomicFile::Write(VLGameCenterPostManager::saveFilePath(), VLArchive::archivedDataWithRootObject(VLValue(bare)));
    VLGameCenterPostManager fromArray;
    EXPECT_EQ(Ids(fromArray, "none"), std::vector<std::string>{"old"});
    Platform::AtomicFile::Write(VLGameCenterPostManager::saveFilePath(), "garbage");
    VLGameCenterPostManager fromGarbage;
    EXPECT_FALSE(fromGarbage._serverDataDictionary());
    const std::string path = VLGameCenterPostManager::saveFilePath();
    EXPECT_EQ(Platform::RegularFile::Read(path + ".damaged", 100, nullptr), "garbage");
    EXPECT_TRUE(Logged("'" + path + "' is damaged (not an archive); kept aside as '" + path + ".damaged'"));
    // Nor is a FIFO in its place waited on: it too is named and kept aside.
    std::filesystem::remove(path);
    // mkfifo fails if the path exists, hence the removal just before. Opening a FIFO for reading
    // normally blocks until a writer comes, so a loader that did not check the kind of file first
    // would hang here.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    VLGameCenterPostManager fromFifo;
    EXPECT_FALSE(fromFifo._serverDataDictionary());
    // The garbage file already holds the plain .damaged name, so this one gets a number instead of
    // overwriting it.
    EXPECT_TRUE(std::filesystem::is_fifo(path + ".damaged.2"));
    EXPECT_TRUE(Logged("'" + path + "' is a FIFO, not a regular file; kept aside as '" + path + ".damaged.2'"));
}

TEST_F(PostManagerTest, AFailedReportIsTriedAgainWhenTheNetworkReturns) {
    // SetUp has already built a session, so it is released before the factory is swapped. The
    // session activated next then gets a VLReachability.
    ReleaseSingletons();
    VLSessionServices::current().makeReachability = [](const std::string& host) { return std::make_unique<VLReachability>(host); };
    Activated().activateVelluminSetting(5, VLValue("YES"));
    VLGameCenterPostManager m;
    m.startPosting();
    m.scheduleDataForPost(VLGameCenterItem::score("s", 7), "G:1");
    kit->answer(false);
    m.processOutstandingData();
    EXPECT_EQ(kit->reports.size(), 1u);  // failed: skipped by passes
    // The pass started the session's notifier: the platform's reachability going and coming back retries it.
    VLReachability::setStatus(0);
    VLReachability::setStatus(2);
    EXPECT_EQ(kit->reports, (std::vector<std::string>{"s=7", "s=7"}));
    // The platform's status is process-wide and would otherwise carry over into later tests.
    Platform::NetworkReachability::Reset();
}
