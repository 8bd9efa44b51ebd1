/*
 * Stands in for the game service, the fetch manager and the post queue, so that a test decides
 * when and how they answer. The fakes write what the SDK asks of them into plain strings, and the
 * test then answers a report, delivers a URL's notification or fills the held data by hand. SetUp
 * installs fresh fakes in the shared slots on top of the session fixture, and TearDown releases
 * the singletons before it empties those slots. The post queue keeps its record in statics, which
 * SetUp has to reset between tests.
 */
#pragma once
// Scripted stand-ins of the game service and the fetch manager for the SDK services, over the session fixture.
#include <deque>

#include "sdk/services/VLAchievementBuffer.h"
#include "sdk/services/VLAnalyticsSession.h"
#include "sdk/services/VLGameCenterSession.h"
#include "sdk/services/VLGameSession.h"
#include "sdk/services/VLSdkServices.h"
#include "sdk/services/VLServiceNetwork.h"
#include "tests/sdk/support/SessionFakes.h"

// Reports wait until the test answers them (ok or an error), in order.
class FakeGameKit : public VLGameKit {
public:
    bool hasLocalPlayer() override { return true; }
    bool isAuthenticated() override { return authenticated; }
    std::optional<std::string> playerID() override { return authenticated ? std::optional<std::string>(player) : std::nullopt; }
    std::optional<std::string> alias() override { return authenticated ? std::optional<std::string>("Ann") : std::nullopt; }
    void authenticate(Done done) override {
        authenticated = true;
        done(std::nullopt);
    }
    void loadFriendIDs(std::function<void(std::optional<std::vector<std::string>>, const std::optional<std::string>&)> done) override {
        done(std::vector<std::string>{}, std::nullopt);
    }
    void reportScore(const std::string& c, int64_t v, Done done) override {
        reports.push_back(c + "=" + std::to_string(v));
        pending.push_back(std::move(done));
    }
    void reportAchievement(const std::string& id, double p, Done done) override {
        // The percentage is cut to a whole number, so 99.9 for id a1 is recorded as a1@99.
        reports.push_back(id + "@" + std::to_string(int(p)));
        pending.push_back(std::move(done));
    }
    bool presentLeaderboard(const std::optional<std::string>&) override { return true; }
    bool presentAchievements() override { return true; }
    void dismiss() override {}
    void answer(bool ok) {
        // Calling this with no report pending is undefined, since front() needs a non-empty deque.
        // The callback leaves the queue before it runs, so a report it sends in turn waits at the
        // back and is not the one popped here.
        auto done = std::move(pending.front());
        pending.pop_front();
        done(ok ? std::nullopt : std::optional<std::string>("offline"));
    }
    bool authenticated = true;
    std::string player = "G:1";
    std::vector<std::string> reports;
    std::deque<Done> pending;
};

class FakeServiceFetch : public VLServiceFetch {
public:
    // The fake names itself as the sender and arrive() posts with the same pointer, so observers
    // registered for this sender receive the notification.
    const void* notificationSender() const override { return this; }
    void queueForFetch(VLServerDataType type, const std::string& url, int priority, int) override {
        queued.push_back(url + " " + std::to_string(int(type)) + " " + std::to_string(priority));
    }
    std::optional<Held> serverDataForURL(const std::string& url) override {
        auto it = held.find(url);
        if (it == held.end()) return std::nullopt;
        return it->second;
    }
    void clearUrlFromCache(const std::string& url) override { cleared.push_back(url); }
    void queueUIDescriptionForPost(const std::string& url, int priority, int, const std::string& body) override {
        posts.push_back(url + " " + std::to_string(priority) + " " + body);
    }
    int removeFromTemporaryCache(const std::function<bool(VLServerDataType, const std::string&)>& pick) override {
        int n = 0;
        for (auto it = cache.begin(); it != cache.end();)
            if (pick(it->first, it->second)) {
                // erase() invalidates the current iterator and returns the next one, so the loop
                // advances by itself only when nothing was removed.
                it = cache.erase(it);
                ++n;
            } else {
                ++it;
            }
        return n;
    }
    // Delivers the fetch manager's notification for a URL.
    void arrive(const std::string& url, int status) {
        Platform::NotificationCenter::Default().Post(url, this, {{"url", url}, {"status", int64_t(status)}});
    }
    std::vector<std::string> queued, cleared, posts;
    std::map<std::string, Held> held;
    std::vector<std::pair<VLServerDataType, std::string>> cache;
};

// A post queue that keeps what it holds, and removes by partial URL like the real one.
class QueueingPostManager : public VLPostManagerService {
public:
    void startPosting() override {}
    void retryAllPosts() override {}
    void scheduleDataForPost(std::shared_ptr<VLServerData> d) override {
        urls.push_back(d->url());
        ++sent;
    }
    void clearPostsWithPartialUrlString(const std::string& text) override {
        std::erase_if(urls, [&](const std::string& u) { return u.find(text) != std::string::npos; });
    }
    // Static because the queue objects are made by the makePostManager factory and handed away,
    // leaving a test no pointer to them. sent counts every scheduled post and does not fall when
    // urls is cleared.
    static inline std::vector<std::string> urls;
    static inline int sent = 0;
};

class ServicesTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        QueueingPostManager::urls.clear();
        QueueingPostManager::sent = 0;
        kit = std::make_shared<FakeGameKit>();
        net = std::make_shared<FakeServiceFetch>();
        VLGameKit::current() = kit;
        VLServiceFetch::current() = net;
        VLGameSession::releaseSharedInstance();
        VLInstallSdkServices();
        // The real analytics session's minute clock would tick through every run of the run loop.
        if (!realAnalytics) VLSessionServices::current().analytics = std::make_shared<FakeAnalytics>(calls);
        VLSessionServices::current().makePostManager = [] { return std::make_unique<QueueingPostManager>(); };
    }
    void TearDown() override {
        ReleaseSingletons();
        VLGameSession::releaseSharedInstance();
        VLSessionServices::current() = VLSessionServices{};
        VLGameKit::current().reset();
        VLServiceFetch::current().reset();
        SessionTest::TearDown();
    }
    VLGameCenterSession& GC() { return *VLGameCenterSession::shared(); }
    // The cast is unchecked. It fits only a test with realAnalytics set, since SetUp otherwise
    // puts a FakeAnalytics in this slot.
    VLAnalyticsSession& Analytics() { return static_cast<VLAnalyticsSession&>(*VLSessionServices::current().analytics); }
    std::shared_ptr<FakeGameKit> kit;
    std::shared_ptr<FakeServiceFetch> net;
    // Read once in SetUp, so a derived fixture has to set it before calling ServicesTest::SetUp; a
    // change in the test body comes too late.
    bool realAnalytics = false;
};
