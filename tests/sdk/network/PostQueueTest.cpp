// The post queue file: capped, old posts expire, and entries that can never be sent are dropped at read.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/foundation/RegularFile.h"
#include "sdk/login/VLLoginHandler.h"
#include "sdk/network/VLAsyncPostManager.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/protocol/VLServerDataKinds.h"
#include "sdk/session/VLPrivateSession.h"
#include "tests/sdk/support/SdkTestSupport.h"

class PostQueueTest : public SdkTest {
protected:
    // A post's end runs a pass, which asks the session (and may make it): it goes before the process ends.
    void TearDown() override {
        VLPrivateSession::releaseSharedInstance();
        VLLoginHandler::releaseSharedInstance();
        SdkTest::TearDown();
    }
};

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

TEST_F(PostQueueTest, ClearingByPartOfTheUrlSavesTheQueue) {
    VLAsyncPostManager posts;
    for (const char* url : {"https://a/leaderboard_score_obtained?x=1", "https://a/achievement_obtained?y=2"})
        posts.scheduleDataForPost(std::make_shared<VLNullPost>(url));
    RunLoopTurns();
    posts.waitForWrites();
    ASSERT_EQ(VLQueueFile::read(VLQueueFile::path("PostManager"), nullptr)->size(), 2u);
    posts.clearPostsWithPartialUrlString("leaderboard_score");
    ASSERT_EQ(posts._serverDataArray().size(), 1u);
    EXPECT_TRUE(posts.writeScheduled());
    RunLoopTurns();
    posts.waitForWrites();
    // On file before any teardown (a crash keeps this).
    auto saved = VLQueueFile::read(VLQueueFile::path("PostManager"), nullptr);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 1u);
    EXPECT_EQ((*saved)[0]->_url(), "https://a/achievement_obtained?y=2");
}

// An https transfer that ends without an HTTP status was never answered: the post stays queued.
TEST_F(PostQueueTest, AnAnswerWithoutAnHttpStatusIsNotADelivery) {
    VLAsyncPostManager posts;
    auto post = std::make_shared<VLNullPost>("https://a/achievement_obtained?y=2");
    posts.scheduleDataForPost(post);
    post->set_httpDelegate(&posts);
    post->connectionDidReceiveResponse({"https://a/achievement_obtained?y=2", 0, true});
    post->connectionDidFinishLoading();
    ASSERT_EQ(posts._serverDataArray().size(), 1u);
    EXPECT_TRUE(Logged("no HTTP status"));
    // A real answer is.
    post->set_httpDelegate(&posts);
    post->connectionDidReceiveResponse({"https://a/achievement_obtained?y=2", 200, true});
    post->connectionDidFinishLoading();
    EXPECT_TRUE(posts._serverDataArray().empty());
}

// A reset of the run loop (each test's tear-down, the race solver between races) drops a queue's pending write
// with every other timer: what is queued after it is still written to the queue file.
TEST_F(PostQueueTest, TheQueuesAreWrittenAfterTheRunLoopIsResetWithAWritePending) {
    VLAsyncPostManager posts;
    posts.scheduleDataForPost(std::make_shared<VLNullPost>("https://a/first"));
    auto& fetch = VLFetchManager::sharedInstance();
    fetch.clearDataWithCompleteClean(true);
    fetch.writeToFile();
    ASSERT_TRUE(posts.writeScheduled());
    ASSERT_TRUE(fetch.writeScheduled());
    Platform::RunLoop::Main().Reset();
    EXPECT_FALSE(posts.writeScheduled());
    EXPECT_FALSE(fetch.writeScheduled());
    std::filesystem::remove(VLQueueFile::path("FetchManager"));

    posts.scheduleDataForPost(std::make_shared<VLNullPost>("https://a/second"));
    fetch.clearDataWithCompleteClean(true);
    fetch.writeToFile();
    EXPECT_TRUE(posts.writeScheduled());
    EXPECT_TRUE(fetch.writeScheduled());
    RunLoopTurns();
    posts.waitForWrites();
    fetch.waitForWrites();
    auto saved = VLQueueFile::read(VLQueueFile::path("PostManager"), nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 2u);
    EXPECT_TRUE(VLQueueFile::read(VLQueueFile::path("FetchManager"), nullptr));
    VLFetchManager::releaseSharedInstance();
}

// A queue file that cannot be taken (damaged, a FIFO, a device, over its limit) is named once and kept aside as it
// was: the queue starts empty, and what the next write makes never lands on what was there.
TEST_F(PostQueueTest, AQueueFileThatCannotBeTakenIsNamedOnceAndKeptAside) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* said;
        std::function<bool(const fs::path&)> keptAsItWas;
    };
    auto holds = [](const char* text) {
        return [text](const fs::path& p) { return Platform::RegularFile::Read(p.string(), 100, nullptr) == text; };
    };
    const std::vector<Case> cases = {
        {"damaged", [](const fs::path& p) { std::ofstream(p) << "not an archive"; }, "is damaged (not an archive)",
         holds("not an archive")},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a FIFO",
         [](const fs::path& p) { return fs::is_fifo(p); }},
        {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "is a character device",
         [](const fs::path& p) { return fs::read_symlink(p) == "/dev/zero"; }},
        {"over its limit", [](const fs::path& p) {
             std::ofstream(p) << "x";
             fs::resize_file(p, VLQueueFile::MaxFileBytes + 1);
         }, "over its limit", [](const fs::path& p) { return fs::file_size(p) == VLQueueFile::MaxFileBytes + 1; }},
    };
    for (const char* file : {"PostManager", "FetchManager"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(file) + ": " + c.name);
            const fs::path path = VLQueueFile::path(file);
            const fs::path aside = path.string() + ".damaged";
            fs::remove_all(path);
            fs::remove_all(aside);
            c.make(path);
            log.clear();
            if (std::string(file) == "PostManager") {
                VLAsyncPostManager posts;
                EXPECT_TRUE(posts._serverDataArray().empty());
                posts.scheduleDataForPost(std::make_shared<VLNullPost>("https://a/new"));
                RunLoopTurns();
                posts.waitForWrites();
                // The new post went to a new file.
                auto saved = VLQueueFile::read(path.string(), nullptr);
                ASSERT_TRUE(saved);
                ASSERT_EQ(saved->size(), 1u);
                EXPECT_EQ((*saved)[0]->_url(), "https://a/new");
                posts.clearData();
            } else {
                VLFetchManager::releaseSharedInstance();
                VLFetchManager::sharedInstance();
                VLFetchManager::releaseSharedInstance();
            }
            const auto named = std::count_if(log.begin(), log.end(), [&](const std::string& l) {
                return l.find("'" + path.string() + "'") != std::string::npos && l.find(c.said) != std::string::npos;
            });
            EXPECT_EQ(named, 1);
            EXPECT_TRUE(c.keptAsItWas(aside));
            fs::remove_all(aside);
        }
    }
}
