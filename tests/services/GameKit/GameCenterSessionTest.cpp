/*
 * Drives the game center session against the shared game service on a virtual clock. Requests are
 * answered when the main run loop is drained, so a test can look at the state between asking and
 * being answered. Session, service, store and loop are process-wide and are reset around each
 * test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/Storage/KeyValueStore.h"
#include "platform/foundation/Identifiers.h"
#include "platform/gameservice/GameService.h"
#include "platform/host/Folders.h"
#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "services/GameKit/GameCenterSession.h"

namespace {

namespace fs = std::filesystem;
using ZellCore::Services::GameCenterSession;

class GameCenterSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::HostClock::SetVirtual(true);
        Platform::RunLoop::Main().Reset();
        documents = fs::temp_directory_path() / ("gcsession-" + Platform::Uuid::NewString());
        fs::create_directories(documents);
        Platform::Folders::SetDocuments(documents.string());
        Platform::GameService::ResetShared();
        Quenby::Storage::KeyValueStore::DocumentsPath = documents.string();
        Quenby::Storage::KeyValueStore::Initialize();
        GameCenterSession::Reset();
    }
    void TearDown() override {
        // Runs answers still queued while the session and folder exist. A test's own locals are
        // gone by now, so a test whose callbacks capture them must drain before it ends.
        Drain();
        GameCenterSession::Reset();
        Platform::GameService::ResetShared();
        Platform::RunLoop::Main().Reset();
        Platform::HostClock::SetVirtual(false);
        fs::remove_all(documents);
    }
    static void Drain() {
        while (Platform::RunLoop::Main().RunOne()) {
        }
    }
    fs::path documents;
};

TEST_F(GameCenterSessionTest, TheAttemptCountsAsFinishedOnlyAfterTheCallbackAndOnlyTheLatestCallbackIsAnswered) {
    std::vector<std::string> seen;
    GameCenterSession::SignIn([&](auto r) { seen.push_back("first " + std::to_string(r.value_or(0))); });
    // Replaces the first callback, yet both sign-ins are still answered, so this one runs twice.
    GameCenterSession::SignIn([&](auto r) {
        // Read inside the callback on purpose: during the first answer the attempt is still open,
        // and it counts as finished by the second.
        seen.push_back(std::string("second, finished ") + (GameCenterSession::AttemptFinished() ? "yes" : "no"));
    });
    EXPECT_FALSE(GameCenterSession::AttemptFinished());
    EXPECT_EQ(GameCenterSession::DisplayName(), GameCenterSession::DefaultName);
    Drain();
    // Both answers reach the latest request's callback.
    EXPECT_EQ(seen, (std::vector<std::string>{"second, finished no", "second, finished yes"}));
    EXPECT_TRUE(GameCenterSession::AttemptFinished());
    EXPECT_TRUE(GameCenterSession::SignedIn());
    EXPECT_EQ(GameCenterSession::DisplayName(), Platform::GameService::Shared().LocalPlayerAlias());
}

TEST_F(GameCenterSessionTest, ANameLookupAnswersTheLatestRequestAndAnUnknownPlayerGetsNone) {
    // A sign-in without a callback is allowed; draining completes it before the lookups start.
    GameCenterSession::SignIn(nullptr);
    Drain();
    Platform::GameService::Shared().RememberPlayer("G:peer", "Peer");
    std::vector<std::optional<std::string>> first, latest;
    GameCenterSession::LoadDisplayName("G:peer", [&](auto alias) { first.push_back(alias); });
    // Takes over the callback but does not cancel the first lookup, so `latest` gets the alias of
    // G:peer first and then nothing for G:nobody.
    GameCenterSession::LoadDisplayName("G:nobody", [&](auto alias) { latest.push_back(alias); });
    Drain();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(latest, (std::vector<std::optional<std::string>>{"Peer", std::nullopt}));
}

}  // namespace
