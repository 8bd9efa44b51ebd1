// The SDK services' fetch calls reach the server through the fetch manager.
#include "sdk/protocol/VLServerDataKinds.h"
#include "sdk/services/VLFetchAdapter.h"
#include "tests/sdk/network/ServerFixture.h"

class FetchAdapterTest : public ServerTest {};

TEST_F(FetchAdapterTest, FetchesHeldDataPostsAndTemporaryCacheRemoval) {
    Live();
    VLFetchAdapter adapter;
    EXPECT_EQ(adapter.notificationSender(), &VLFetchManager::sharedInstance());
    const std::string url = Page("profile.cuid");
    EXPECT_FALSE(adapter.serverDataForURL(url));
    // The watch is set up before the fetch is queued, so the answer cannot come before anyone
    // listens. The same order is used for the post below.
    Watch fetched(url);
    adapter.queueForFetch(VLServerDataType::UIDescription, url, 10, 0);
    ASSERT_TRUE(RunUntil([&] { return !fetched.statuses.empty(); }));
    auto held = adapter.serverDataForURL(url);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->type, VLServerDataType::UIDescription);
    EXPECT_TRUE(held->hasData);
    EXPECT_FALSE(held->mainData.empty());

    const std::string post = Page("buy_virtual_currency.cuid");
    Watch posted(post);
    adapter.queueUIDescriptionForPost(post, 500, 0, R"({"productID":"gold","receipt":"cmVjZWlwdA=="})");
    ASSERT_TRUE(RunUntil([&] { return !posted.statuses.empty(); }));
    auto r = server->ReceivedRequests().back();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/lite/buy_virtual_currency.cuid");
    // The JSON text above is 45 characters long, so the body went out as it was given, without
    // being encoded again.
    EXPECT_EQ(r.bodyBytes, 45u);
    EXPECT_EQ(r.refusal, "");

    auto& temporary = VLFetchManager::sharedInstance()._temporaryDataCache();
    auto board = std::make_shared<VLLeaderboardData>("https://x/board");
    temporary.push_back(board);
    // The result is the number of entries removed. The predicate gets the type and the url; here
    // the type alone picks the board that was put straight into the cache. A predicate that
    // matches nothing gives 0.
    EXPECT_EQ(adapter.removeFromTemporaryCache([](VLServerDataType t, const std::string&) { return t == VLServerDataType::Leaderboard; }), 1);
    EXPECT_EQ(adapter.removeFromTemporaryCache([](VLServerDataType, const std::string&) { return false; }), 0);
}
