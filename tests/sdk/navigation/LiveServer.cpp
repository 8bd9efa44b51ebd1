/*
 * Turns the server test fixture into an ordinary object, so that a test not derived from it can
 * run a server for as long as the object lives.
 */
#include "tests/sdk/navigation/LiveServer.h"

#include "tests/sdk/network/ServerFixture.h"

struct LiveServer::Impl {
    // The empty TestBody makes the fixture constructible by hand; the using lines open its
    // protected members to LiveServer.
    struct Harness : ServerTest {
        void TestBody() override {}
        void Up() { SetUp(); }
        void Down() { TearDown(); }
        using ServerTest::fixtures;
        using ServerTest::Live;
        using ServerTest::port;
        using ServerTest::RunUntil;
        using ServerTest::server;
    };
    Harness h;
};

LiveServer::LiveServer(const std::string& fixtures) : impl_(std::make_unique<Impl>()) {
    auto& h = impl_->h;
    h.fixtures = fixtures;
    h.Up();
    h.Live();
}

LiveServer::~LiveServer() { impl_->h.Down(); }

std::string LiveServer::Base() const { return "https://127.0.0.1:" + std::to_string(impl_->h.port); }
size_t LiveServer::Count(const std::string& path) const { return impl_->h.server->Count(path); }
std::string LiveServer::Refusal(const std::string& path) const {
    std::string why;
    // Later matches overwrite earlier ones. A path never requested also gives an empty string.
    for (const auto& r : impl_->h.server->ReceivedRequests())
        if (r.path == path) why = r.refusal;
    return why;
}
bool LiveServer::RunUntil(const std::function<bool()>& done) { return impl_->h.RunUntil(done); }
