/*
 * Runs the whole game headless and follows two coin credits through the toast queue, a short one
 * for its timing and a long one for its layout. The clock is virtual and the run loop is stepped
 * by hand, with step counts reckoned at sixty to the second. The host objects are shared by the
 * process, so they are set up before the launch and reset at the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/Storage/KeyValueStore.h"
#include "engine/UI/ToastQueue.h"
#include "services/Progress/PlayerProgress.h"
#include "game/Program.h"
#include "platform/audio/AudioOutput.h"
#include "platform/host/Application.h"
#include "platform/host/DeviceFacts.h"
#include "platform/host/HostClock.h"
#include "platform/host/HostDisplay.h"
#include "platform/host/RunLoop.h"

namespace {

namespace fs = std::filesystem;

// The game, launched headless on the bundle, gives the toast queue its banner and sound: a coin credit
// is shown (not dropped), slides in within its second and leaves after its hold.
TEST(ToastStyleTest, ARaceCoinCreditSlidesInAndOut) {
    Platform::AudioOutput::SetMode(Platform::AudioOutput::Mode::Manual);
    // The process id keeps test runs going on side by side out of each other's folder, and
    // clearing it first means no earlier save is read.
    const fs::path documents = fs::path(testing::TempDir()) / ("toast_" + std::to_string(::getpid()));
    fs::remove_all(documents);
    Quenby::Storage::KeyValueStore::DocumentsPath = documents.string();
    const fs::path previous = fs::current_path();
    fs::current_path(ZELL_GENERATED_CONTENT);
    Platform::DeviceFacts::SetCurrent(Platform::DeviceFacts::ForDevice("phone", "6.1"));
    Platform::HostClock::SetVirtual(true);
    Platform::HostDisplay::OpenHeadless();
    Platform::RunLoop::Main().Reset();
    // The application is given this local's address, so it must be reset before the function
    // returns.
    ZellCore::Program program;
    Platform::Application::Shared().SetDelegate(&program);
    Platform::Application::Shared().Launch();
    // An ASSERT inside a lambda leaves only the lambda: if the loop runs dry the failure is
    // recorded, but the test carries on.
    auto fire = [](int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(Platform::RunLoop::Main().RunOne());
    };
    fire(2);

    ZellCore::PlayerProgress::AddRaceCoins(12, "Race coins");
    fire(2);
    ASSERT_NE(ZellCore::UI::ToastQueue::Current(), nullptr) << "dropped: the queue has no style";
    EXPECT_EQ(ZellCore::UI::ToastQueue::Current()->Title, "Race coins");
    // With the two steps above this makes 64, just over the second the slide takes.
    fire(62);
    ASSERT_NE(ZellCore::UI::ToastQueue::Current(), nullptr);
    EXPECT_TRUE(ZellCore::UI::ToastQueue::Current()->IsShown());
    fire(60 * 4);
    EXPECT_EQ(ZellCore::UI::ToastQueue::Current(), nullptr);

    // A coin offer's long text is wrapped to the banner beside its icon, and the banner grows to hold it.
    ZellCore::PlayerProgress::AddRewardCoins(250, "Free coins");
    fire(2);
    const auto& offer = ZellCore::UI::ToastQueue::Current();
    ASSERT_NE(offer, nullptr);
    ASSERT_NE(offer->GetFont(), nullptr);
    const auto& lines = offer->GetLines();
    EXPECT_GT(lines.size(), 1u);
    std::string joined;
    // Joining the lines with single spaces must give back the text, which shows that wrapping
    // breaks at spaces and drops no word.
    for (const auto& line : lines) {
        EXPECT_LE(offer->GetFont()->MeasureString(line).X, offer->GetWrapWidth()) << line;
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, offer->Text);
    EXPECT_LT(offer->GetWrapWidth(), float(offer->GetBackground().Width()));
    EXPECT_GT(offer->GetBackground().Scale.Y, 1.0f);
    fire(60 * 4);

    // The game is destroyed first, while the application, run loop and display it was launched on
    // are still in place.
    program.Game.reset();
    Platform::Application::Shared().Reset();
    Platform::RunLoop::Main().Reset();
    Platform::HostDisplay::Close();
    Platform::HostClock::SetVirtual(false);
    fs::current_path(previous);
    fs::remove_all(documents);
}

}  // namespace
