/*
 * Drives the reachability check and the Twitter, Facebook, video and rating helpers through the
 * host's own platform services. A test sets the platform state first (network flags, OS version,
 * available services), calls a helper, answers the alert by button index and then reads the
 * recorded results. The helpers and platform services keep static state, so the fixture resets it
 * around each test and gives the save store and the keychain a scratch folder. Work queued on the
 * main run loop moves only when a test drains it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <filesystem>
#include <sys/stat.h>

#include "engine/Platform/DeviceInfo.h"
#include "engine/Storage/KeyValueStore.h"
#include "platform/alerts/AlertView.h"
#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/keychain/Keychain.h"
#include "platform/openurl/OpenUrl.h"
#include "platform/reachability/NetworkReachability.h"
#include "platform/social/SocialServices.h"
#include "platform/videoad/VideoAdClient.h"
#include "services/Net/Reachability.h"
#include "services/ServiceTexts.h"
#include "services/Social/FBHelper.h"
#include "services/Social/RatePrompt.h"
#include "services/Social/ReelcastClipsHelper.h"
#include "services/Social/TwitterHelper.h"

namespace {

namespace fs = std::filesystem;
using Platform::AlertView;
using Platform::NetworkReachability;
using Quenby::APIs::Facebook::FBHelper;
using Quenby::APIs::Reelcast::ReelcastClipsHelper;
using Quenby::Storage::KeyValueStore;
using ZellCore::Social::RatePrompt;
using ZellCore::Social::TwitterHelper;

class SocialHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder;
        // within one process the path is the same for each test, so what is left there is deleted
        // first.
        folder = fs::path(testing::TempDir()) / ("social_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        Platform::HostClock::SetVirtual(true);
        Platform::RunLoop::Main().Reset();
        AlertView::Reset();
        // The path has to be in place before Initialize, which opens the store there.
        KeyValueStore::DocumentsPath = folder.string();
        KeyValueStore::Initialize();
        Platform::Keychain::SetPath((folder / "Keychain").string());
        TwitterHelper::Available = true;
        // Saved before a test body can change it, so that TearDown puts back the real value; the
        // Facebook tests overwrite this global.
        previousOs = Quenby::Platform::DeviceInfo::OSMajorVersion;
    }
    void TearDown() override {
        Quenby::Platform::DeviceInfo::OSMajorVersion = previousOs;
        FBHelper::Reset();
        ReelcastClipsHelper::Reset();
        Platform::VideoAdClient::Reset();
        Platform::ComposeSheet::Reset();
        Platform::SocialRecord::Clear();
        Platform::OpenUrl::Reset();
        NetworkReachability::Reset();
        Platform::Keychain::SetPath("");
        AlertView::Reset();
        Platform::RunLoop::Main().Reset();
        Platform::HostClock::SetVirtual(false);
        fs::remove_all(folder);
    }
    // Runs queued main loop work until an alert appears, the queue is empty or 100 steps are done.
    // It stops at an alert because the test has to answer that before going on.
    static void Drain() {
        for (int i = 0; i < 100 && !AlertView::IsShown() && Platform::RunLoop::Main().RunOne(); ++i) {
        }
    }
    // An empty result is recorded as 0, the same as success; failures arrive as -1. The callback
    // holds this fixture, so it must not be called after the test ends.
    ZellCore::ServiceCallback Record() {
        return [this](std::optional<int32_t> r) { results.push_back(r.value_or(0)); };
    }
    fs::path folder;
    std::vector<int> results;
    int previousOs = 0;
};

TEST_F(SocialHelpersTest, OnlineNeedsReachableWithoutAConnectionStepUnlessCarrier) {
    using F = NetworkReachability;
    // Reachable is a must: carrier with ConnectionRequired alone is offline. With Reachable set,
    // ConnectionRequired means offline unless IsWWAN is set too.
    const struct {
        uint32_t flags;
        bool online;
    } cases[] = {
        {F::Reachable | F::IsDirect, true},
        {F::Reachable | F::ConnectionRequired, false},
        {F::Reachable | F::ConnectionRequired | F::IsWWAN, true},
        {F::ConnectionRequired | F::IsWWAN, false},
        {0, false},
    };
    for (const auto& c : cases) {
        NetworkReachability::SetFlags(c.flags);
        EXPECT_EQ(ZellCore::Net::Reachability::IsOnline(), c.online) << c.flags;
    }
    // Having no flags at all counts as online, unlike flags of 0, which the last case expects to
    // be offline. SetOffline(true) then wins over the missing flags.
    NetworkReachability::SetFlags(std::nullopt);
    EXPECT_TRUE(ZellCore::Net::Reachability::IsOnline());
    NetworkReachability::SetOffline(true);
    EXPECT_FALSE(ZellCore::Net::Reachability::IsOnline());
}

TEST_F(SocialHelpersTest, ATweetOfflineShowsTheOfflineAlertAndFailsWithoutASheet) {
    NetworkReachability::SetOffline(true);
    TwitterHelper::Tweet(Record(), "hello");
    // Checked without draining: the failure is reported before Tweet returns.
    EXPECT_EQ(results, std::vector<int>{-1});
    ASSERT_TRUE(AlertView::IsShown());
    EXPECT_EQ(AlertView::Current().Title, ZellCore::ServiceTexts::OfflineTitle);
    EXPECT_TRUE(Platform::SocialRecord::Requests().empty());
    // Clears the offline alert, so that the next Answer goes to the tweet sheet.
    AlertView::Reset();
    NetworkReachability::SetOffline(false);
    // Online: the sheet; posted is success, cancelled failure.
    TwitterHelper::Tweet(Record(), "hello");
    AlertView::Answer(1);
    TwitterHelper::Tweet(Record(), "again");
    AlertView::Answer(0);
    EXPECT_EQ(results, (std::vector<int>{-1, 0, -1}));
}

TEST_F(SocialHelpersTest, WithoutAFacebookAccountAPostShowsNotAvailableAndCallsNothing) {
    // Version 6 takes the compose sheet path; the next test sets 5 to get the older login.
    Quenby::Platform::DeviceInfo::OSMajorVersion = 6;
    Platform::ComposeSheet::SetAvailable(Platform::ComposeSheet::Service::Facebook, false);
    FBHelper::PostToFeed(Record(), "n", "c", "d", "l", "p", "a", "al");
    // Unlike the offline tweet, which reports -1, this refusal leaves the callback uncalled, so a
    // caller can't count on an answer.
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(AlertView::IsShown());
    EXPECT_EQ(AlertView::Current().Title, FBHelper::UnavailableTitle);
}

// Follows one login from the first refused post to a token that survives a restart. A URL is
// accepted only while a login is pending, and only with this app's scheme and the authorize host.
TEST_F(SocialHelpersTest, TheOlderFacebookLoginKeepsItsTokenInTheKeychainAndTakesOnlyItsOwnAnsweredUrl) {
    Quenby::Platform::DeviceInfo::OSMajorVersion = 5;
    FBHelper::Init("123456789012345");
    // The scheme is "fb" followed by the id given to Init.
    const std::string login = "fb123456789012345://authorize#access_token=abc&expires_in=3600";
    EXPECT_FALSE(FBHelper::HandleOpenUrl(login));  // no login was asked for
    // Without a session the post fails at once and starts the login. It is not sent again after
    // the login: the final results hold a single entry for it.
    FBHelper::PostToFeed(Record(), "n", "c", "d", "l", "p", "a", "al");
    EXPECT_EQ(results, std::vector<int>{-1});  // a login first
    // Another app's id, then another host. Both are refused while the login is pending, and
    // neither uses it up, as the real answer still succeeds below.
    EXPECT_FALSE(FBHelper::HandleOpenUrl("fb999://authorize#access_token=x&expires_in=5"));
    EXPECT_FALSE(FBHelper::HandleOpenUrl("fb123456789012345://other#access_token=x&expires_in=5"));
    ASSERT_TRUE(AlertView::IsShown());
    AlertView::Answer(1);  // the login alert: logged in, the URL comes back into the game
    Drain();
    EXPECT_FALSE(FBHelper::LoginPending());
    ASSERT_TRUE(FBHelper::Session()->IsSessionValid());
    const std::string token = FBHelper::Session()->AccessToken;
    EXPECT_FALSE(FBHelper::HandleOpenUrl(login));  // answered already
    struct stat info {};
    ASSERT_EQ(::stat((folder / "Keychain").c_str(), &info), 0);
    // The token's file may be read and written by its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The save store must not hold the login, so none of its keys may mention it.
    for (const auto& key : KeyValueStore::Keys()) EXPECT_EQ(key.find("FB"), std::string::npos);
    // The next launch reads it back; a post now opens the feed dialog, posted is success.
    FBHelper::Reset();
    FBHelper::Init("123456789012345");
    EXPECT_EQ(FBHelper::Session()->AccessToken, token);
    FBHelper::PostToFeed(Record(), "n", "c", "d", "l", "p", "a", "al");
    AlertView::Answer(1);
    FBHelper::PostToFeed(Record(), "n", "c", "d", "l", "p", "a", "al");
    AlertView::Answer(0);
    EXPECT_EQ(results, (std::vector<int>{-1, 0, -1}));
}

// Button 1 watches the video to the end, button 0 leaves it. Over the three shows completed goes
// 1, 1, 1 while closed goes 1, 2, 3, since closing is reported even when there is no video to
// play.
TEST_F(SocialHelpersTest, VideosReportCompletedOnceWhenWatchedAndClosedAlways) {
    ReelcastClipsHelper::Init();
    int closed = 0, completed = 0;
    auto show = [&] { ReelcastClipsHelper::ShowVideo("space", "cookie", "image", [&] { ++closed; }, [&] { ++completed; }); };
    show();
    AlertView::Answer(1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(closed, 1);
    show();
    AlertView::Answer(0);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(closed, 2);
    Platform::VideoAdClient::SetHasVideo("space", false);
    show();
    EXPECT_EQ(closed, 3);
    EXPECT_EQ(AlertView::Current().Title, ReelcastClipsHelper::NoVideoTitle);
    // 3 selects the landscape right name, and 7 afterwards leaves that name in place.
    ReelcastClipsHelper::OnRotation(3);
    EXPECT_EQ(ReelcastClipsHelper::OrientationName(), Platform::VideoAdClient::LandscapeRightName);
    ReelcastClipsHelper::OnRotation(7);
    EXPECT_EQ(ReelcastClipsHelper::OrientationName(), Platform::VideoAdClient::LandscapeRightName);
}

TEST_F(SocialHelpersTest, TheRatePromptComesBackOnlyAfterRemindMeLater) {
    // Button 2 postpones, 0 declines and 1 opens the review page; only after 2 does the second
    // Show raise the prompt again.
    const struct {
        int button;
        bool again;
        bool opened;
    } cases[] = {{2, true, false}, {0, false, false}, {1, false, true}};
    for (const auto& c : cases) {
        // Empties the save and reads it anew, so that the answer given in one case does not
        // silence the prompt in the next.
        fs::remove_all(folder);
        fs::create_directories(folder);
        KeyValueStore::Initialize();
        Platform::OpenUrl::Reset();
        AlertView::Reset();
        RatePrompt::Show(RatePrompt::GameName);
        ASSERT_TRUE(AlertView::IsShown());
        EXPECT_EQ(AlertView::Current().Title, "Rate Zell");
        AlertView::Answer(c.button);
        RatePrompt::Show(RatePrompt::GameName);
        // The answered alert is gone by now, so a shown one comes from the second Show.
        EXPECT_EQ(AlertView::IsShown(), c.again) << c.button;
        EXPECT_EQ(Platform::OpenUrl::Opened().size(), c.opened ? 1u : 0u);
    }
    // Checks the length alone, 115 characters in all.
    EXPECT_EQ(RatePrompt::ReviewUrl().size(), 85u + 9u + 21u);
}

}  // namespace
