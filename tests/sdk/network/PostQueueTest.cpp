// The post queue file: capped, old posts expire, and entries that can never be sent are dropped at read.
#include "sdk/network/VLAsyncPostManager.h"
#include "sdk/protocol/VLServerDataKinds.h"
#include "tests/sdk/support/SdkTestSupport.h"

class PostQueueTest : public SdkTest {};

TEST_F(PostQueueTest, TheQueueIsCappedOldPostsExpireAndUnsendableOnesAreDroppedAtRead) {
    {
        VLAsyncPostManager posts;
        auto old = std::make_shared<VLNullPost>("https://a/old");
        old->set_timeStamp(now - 8 * 24 * 3600.0);
        posts.scheduleDataForPost(old);
        EXPECT_TRUE(posts._serverDataArray().empty());
        for (size_t i = 0; i < VLAsyncPostManager::MaxPending + 3; ++i)
            posts.scheduleDataForPost(std::make_shared<VLNullPost>("https://a/" + std::to_string(i)));
        EXPECT_EQ(posts._serverDataArray().size(), VLAsyncPostManager::MaxPending);
        EXPECT_EQ(posts._serverDataArray().front()->_url(), "https://a/3");
        posts.clearData();
        posts.scheduleDataForPost(std::make_shared<VLNullPost>(""));
        posts.scheduleDataForPost(std::make_shared<VLNullPost>("https://a/kept"));
    }
    VLAsyncPostManager again;
    ASSERT_EQ(again._serverDataArray().size(), 1u);
    EXPECT_EQ(again._serverDataArray()[0]->_url(), "https://a/kept");
    EXPECT_EQ(again._serverDataArray()[0]->_networkOpAttemptCount(), 0);
}
