#pragma once
// A session activated with the build's keys against the local test server, started on a free port: the SDK's
// real theme, fetch and post services, the sample theme from the build, reachability over Wi-Fi.
#include <functional>
#include <memory>

#include "platform/host/Folders.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/network/VLAsyncPostManager.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/network/VLHttpConnection.h"
#include "sdk/network/VLProtocolServices.h"
#include "sdk/network/VLReachability.h"
#include "tests/sdk/network/PageRequests.h"
#include "tests/sdk/support/SessionFakes.h"
#include "tools/sdkserver/SdkServer.h"

class ServerTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        VLProtocolServices::install();
        VLReachability::setStatus(2);
        Platform::Folders::SetBundle(ZELL_SAMPLE_THEME_DIR);
        PageRequests::ResetTheming((dir / "Caches").string());
        VLFetchManager::releaseSharedInstance();
        auto keys = SdkServer::Keys::Read(ZELL_SDKSERVER_KEYS);
        ASSERT_TRUE(keys);
        server = std::make_unique<SdkServer::Server>(fixtures, ZELL_SDKSERVER_CERT, ZELL_SDKSERVER_KEY, *keys);
        ASSERT_TRUE(server->Start(0));
        port = server->Port();
        VLServerConfig::setServer("127.0.0.1", port);
        VLNetworkConfig::setServerCertificateFile(ZELL_SDKSERVER_CERT);
    }
    void TearDown() override {
        VLFetchManager::releaseSharedInstance();
        ReleaseSingletons();
        PageRequests::ResetTheming("");
        server.reset();
        VLServerConfig::setServer("", 0);
        Platform::Folders::SetBundle("");
        VLReachability::setStatus(2);
        SessionTest::TearDown();
    }
    // The server's fixture folder; set before SetUp to serve others.
    std::string fixtures = ZELL_SDKSERVER_FIXTURES;
    VLPrivateSession& Live() { return Activated("app-1", VLBuildKeys::gameSecretKey()); }
    // Runs the main loop (virtual clock) until the condition holds; false when it never does.
    bool RunUntil(const std::function<bool()>& done, int turns = 20000) {
        for (int i = 0; i < turns; ++i) {
            if (done()) return true;
            if (!Platform::RunLoop::Main().RunOne()) return done();
        }
        return done();
    }
    // Counts the notifications posted under a name.
    struct Watch {
        explicit Watch(const std::string& name) {
            Platform::NotificationCenter::Default().AddObserver(this, name, nullptr, [this](const Platform::Notification& n) {
                statuses.push_back(n.Integer("status").value_or(-1));
                last = n;
            });
        }
        ~Watch() { Platform::NotificationCenter::Default().RemoveObserver(this); }
        std::vector<int64_t> statuses;
        Platform::Notification last;
    };
    std::string Page(const std::string& name) const { return VLServerConfig::pageBase() + name; }

    std::unique_ptr<SdkServer::Server> server;
    int port = 0;
};
