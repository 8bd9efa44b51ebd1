// The test server checks what the SDK sends: the session secret, and the signatures of signed requests.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include "sdk/protocol/VLServerDataKinds.h"
#include "tests/sdk/network/ServerFixture.h"
#include "tests/tools/RunProgram.h"

class SdkServerTest : public ServerTest {
protected:
    // Sends a null post through the SDK's post queue and returns the server's record of it, which keeps a "sig" only
    // as whether it checked (`sig`).
    SdkServer::Received Post(const std::string& page, const std::string& sig) {
        VLAsyncPostManager posts;
        posts.scheduleDataForPost(std::make_shared<VLNullPost>(Page(page)));
        posts.startPosting();
        // The server's record names the query's parameters in name order.
        std::string path = "/lite/" + page.substr(0, page.find('?'));
        std::vector<std::string> params;
        std::string query = page.substr(page.find('?') + 1);
        for (size_t at = 0; at <= query.size();) {
            size_t end = std::min(query.find('&', at), query.size());
            params.push_back(query.compare(at, 4, "sig=") == 0 ? "sig=" + sig : query.substr(at, end - at));
            at = end + 1;
        }
        std::sort(params.begin(), params.end());
        std::string expected;
        for (const auto& p : params) expected += (expected.empty() ? "" : "&") + p;
        SdkServer::Received found;
        RunUntil([&] {
            for (const auto& r : server->ReceivedRequests())
                if (r.path == path && r.query == expected) {
                    found = r;
                    return true;
                }
            return false;
        });
        return found;
    }
};

TEST_F(SdkServerTest, SignedReportsPassAndForgedOnesAreRefused) {
    VLPrivateSession& s = Live();
    // Null posts wait for the interface to have been activated and viewed.
    s.updateVelluminLastViewedTimestamp();
    VLLoginHandler::sharedInstance().setActivatedUiProxy(true);
    std::string good = VLPrivateSession::signatureForString(std::string("1") + "app-1" + VLBuildKeys::gameSecretKey());
    struct Case {
        std::string query;
        std::string refusal;
        int status;
    } cases[] = {
        {"achievement_obtained?achievementID=a1&value=1&sig=" + good, "", 200},
        {"achievement_obtained?achievementID=a1&value=0&sig=" + good, "bad request signature", 403},
        {"achievement_obtained?achievementID=a1&value=1", "bad request signature", 403},
        {"post_app_install?offerID=o&value=1&sig=" + good, "", 200},
        {"leaderboard_score_obtained?leaderboardID=l&value=12.500000&sig=" +
             VLPrivateSession::signatureForString("12.500000app-1" + VLBuildKeys::gameSecretKey()),
         "", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto r = Post(c.query, c.refusal.empty() ? "checked" : "wrong");
        EXPECT_EQ(r.refusal, c.refusal);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.headers.count("x-vellumin-secret"), 0u) << "secrets are not recorded";
    }
}

TEST_F(SdkServerTest, ASessionSecretMadeWithAnotherKeyIsRefused) {
    Activated("app-1", "not-the-build-key");
    Watch watch(Page("profile.cuid"));
    VLFetchManager::sharedInstance().queueServerDataForFetch(PageRequests::Make(Page("profile.cuid"), 10), 10, 0);
    ASSERT_TRUE(RunUntil([&] { return !watch.statuses.empty(); }));
    auto all = server->ReceivedRequests();
    ASSERT_EQ(all.size(), 2u);
    for (const auto& r : all) {
        EXPECT_EQ(r.status, 403);
        EXPECT_EQ(r.refusal, "bad session secret");
    }
}

// The program never reads what was received, so it keeps nothing of it: a long run grows by no request.
TEST_F(SdkServerTest, AServerToldNotToKeepRequestsAnswersAndKeepsNone) {
    Activated("app-1", "not-the-build-key");
    server->KeepRequests(false);
    Watch watch(Page("profile.cuid"));
    VLFetchManager::sharedInstance().queueServerDataForFetch(PageRequests::Make(Page("profile.cuid"), 10), 10, 0);
    ASSERT_TRUE(RunUntil([&] { return !watch.statuses.empty(); }));
    EXPECT_TRUE(server->ReceivedRequests().empty());
    EXPECT_EQ(server->Count("/lite/profile.cuid"), 0u);
}

TEST_F(SdkServerTest, FixturePathsStayInsideTheFixtureFolder) {
    Live();
    for (const char* path : {"../../CMakeLists.txt", "%2e%2e/%2e%2e/CMakeLists.txt"}) {
        Watch watch(Page(path));
        VLFetchManager::sharedInstance().queueServerDataForFetch(PageRequests::Make(Page(path), 10), 10, 0);
        RunUntil([&] { return !watch.statuses.empty(); });
        EXPECT_FALSE(VLFetchManager::sharedInstance().serverDataForURL(Page(path)) &&
                     VLFetchManager::sharedInstance().statusForURL(Page(path)) != 0)
            << path;
    }
    for (const auto& r : server->ReceivedRequests()) EXPECT_NE(r.status, 200) << r.path;
}

// A server of the build's certificate and keys, outside any SDK session.
std::unique_ptr<SdkServer::Server> BareServer() {
    auto keys = SdkServer::Keys::Read(ZELL_SDKSERVER_KEYS);
    if (!keys) return nullptr;
    return std::make_unique<SdkServer::Server>(ZELL_SDKSERVER_FIXTURES, ZELL_SDKSERVER_CERT, ZELL_SDKSERVER_KEY, *keys);
}

TEST(SdkServerStartTest, StopReturnsHoweverSoonItFollowsTheStart) {
    // A thousand starts, each stopped at once: four servers side by side, each started again after its stop. The
    // rounds run on threads of their own, so a stop that never returns fails here instead of holding the run.
    struct Rounds {
        std::atomic<int> started{0}, stopped{0}, refused{0}, running{4};
        std::promise<void> done;
    };
    auto rounds = std::make_shared<Rounds>();
    std::future<void> finished = rounds->done.get_future();
    for (int t = 0; t < 4; ++t)
        std::thread([rounds] {
            auto server = BareServer();
            for (int i = 0; i < 250 && server; ++i) {
                if (!server->Start(0)) {
                    ++rounds->refused;
                    break;
                }
                ++rounds->started;
                server->Stop();
                ++rounds->stopped;
            }
            if (--rounds->running == 0) rounds->done.set_value();
        }).detach();
    ASSERT_EQ(finished.wait_for(std::chrono::minutes(5)), std::future_status::ready)
        << rounds->started << " started, " << rounds->stopped << " stopped: a stop never returned";
    EXPECT_EQ(rounds->refused, 0);
    EXPECT_EQ(rounds->stopped, 1000);
}

TEST(SdkServerStartTest, APortAnotherServerListensOnIsRefusedNotShared) {
    auto first = BareServer(), second = BareServer();
    ASSERT_TRUE(first && first->Start(0)) << first->Error();
    const std::string port = std::to_string(first->Port());
    EXPECT_FALSE(second->Start(first->Port()));
    EXPECT_NE(second->Error().find("127.0.0.1:" + port + ": Address already in use"), std::string::npos) << second->Error();
    EXPECT_EQ(second->Port(), 0);
    // The refused one stops at once, and the first one goes on listening.
    second->Stop();
    auto third = BareServer();
    EXPECT_FALSE(third->Start(first->Port()));
}

// The program's options: --help lists them and succeeds; an option without its value is refused, status 2; a file
// it cannot read or write, or a port another server listens on, is named, status 1.
TEST(SdkServerProgramTest, HelpListsTheOptionsAndWhatItCannotUseIsNamed) {
    auto other = BareServer();
    ASSERT_TRUE(other && other->Start(0)) << other->Error();
    const std::string used = std::to_string(other->Port());
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string says;
    } cases[] = {
        {{"--fixtures", ".", "--help"}, 0, "--record FILE"},
        {{"--port"}, 2, "--port needs a value"},
        {{"--port", used}, 1, "cannot listen on 127.0.0.1:" + used + ": Address already in use"},
        {{"--port", "0", "--cert", "/nonexistent/cert.pem"}, 1, "cannot read /nonexistent/cert.pem: No such file or directory"},
        {{"--port", "0", "--key", "/nonexistent/key.pem"}, 1, "cannot read /nonexistent/key.pem: No such file or directory"},
        {{"--port", "0", "--cert", ZELL_SDKSERVER_KEY, "--key", ZELL_SDKSERVER_CERT}, 1,
         std::string("cannot use the certificate ") + ZELL_SDKSERVER_KEY},
        {{"--port", "0", "--keys", "/nonexistent/keys.env"}, 1, "cannot read /nonexistent/keys.env: No such file or directory"},
        {{"--port", "0", "--record", "/dev/null/requests.jsonl"}, 1, "cannot write /dev/null/requests.jsonl: Not a directory"},
    };
    ScratchFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const ProgramRun run = RunProgram(ZELL_EXECUTABLE, c.arguments, folder.path);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << run.out << run.err;
    }
    EXPECT_EQ(other->ReceivedRequests().size(), 0u);
}
