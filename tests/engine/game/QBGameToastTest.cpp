/*
 * Runs a complete QBGame against the static ToastQueue, with a real device and cache from the
 * content fixture, to show that the game itself resets, updates and draws the queue and clears it
 * when destroyed. The queue outlives the objects in the test, so it is initialised again after the
 * game has done so, and the fixture clears it at the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/QBGame.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/UI/Toast.h"
#include "engine/UI/ToastQueue.h"
#include "framework/host/GraphicsDeviceManager.h"
#include "platform/audio/AudioOutput.h"
#include "platform/host/DeviceFacts.h"
#include "tests/engine/display/EngineContentFixture.h"

namespace CF = Corbel::Framework;
namespace fs = std::filesystem;
using ZellCore::UI::Toast;
using ZellCore::UI::ToastQueue;

namespace {

// Replaces drawing with a counter, so a drawn frame can be told without looking at pixels.
class CountingToast : public Toast {
public:
    CountingToast() : Toast("title", "text", "", "") {}
    void Draw(SpriteBatch&) override { ++draws; }
    int draws = 0;
};

class QBGameToastTest : public EngineTest::EngineContentFixture {
protected:
    void WriteContent() override { WriteImage("iPhone/toast_bg", 200, 40, {255, 255, 255, 255}); }
    void SetUp() override {
        EngineContentFixture::SetUp();
        ::Platform::AudioOutput::SetMode(::Platform::AudioOutput::Mode::Manual);
        // The process id keeps test processes that run at once out of each other's folder. Ids get
        // reused, hence the removal before use.
        documents = fs::path(testing::TempDir()) / ("engine_game_toast_" + std::to_string(::getpid()));
        fs::remove_all(documents);
        Quenby::Storage::KeyValueStore::DocumentsPath = documents.string();
    }
    void TearDown() override {
        // The static queue was handed a raw cache pointer, which must not reach the next test. It
        // is dropped before the base fixture tears down.
        ToastQueue::Initialize(nullptr);
        ToastQueue::SetStyle("", "", nullptr);
        fs::remove_all(documents);
        EngineContentFixture::TearDown();
    }
    fs::path documents;
};

TEST_F(QBGameToastTest, TheEngineGameRunsTheToastQueueWithoutTheGameAskingForIt) {
    ToastQueue::Initialize(cache.get());
    ToastQueue::SetStyle("toast_bg", "", nullptr);
    // A leftover toast: it waits, since no update has run, and the game's Initialize has to
    // discard it.
    ToastQueue::Show(std::make_shared<CountingToast>());
    ASSERT_EQ(ToastQueue::WaitingCount(), 1);

    ::Platform::DeviceFacts::SetCurrent(::Platform::DeviceFacts::ForDevice("phone", "6.1"));
    auto game = std::make_unique<Quenby::QBGame>();
    game->Graphics->SupportedOrientations = CF::DisplayOrientation(3);
    game->SetupBackBuffer();
    game->Initialize();
    EXPECT_EQ(ToastQueue::WaitingCount(), 0);  // a fresh queue for the new game

    ToastQueue::Initialize(cache.get());  // the game's own content has no toast background
    auto toast = std::make_shared<CountingToast>();
    ToastQueue::Show(toast);
    game->SpriteBatch = std::make_unique<CF::Graphics::SpriteBatch>(device.get());
    CF::GameTime time;
    time.Advance(CF::TimeSpan(166667));
    game->SetIsActive(false);  // toasts go on while inactive
    game->Update(time);
    EXPECT_EQ(ToastQueue::Current(), toast);
    game->Draw(time);  // a frame in which the game draws nothing else
    EXPECT_EQ(toast->draws, 1);

    // The test still holds the toast through its own shared pointer, so a null current toast means
    // that the game's destruction cleared the queue.
    game.reset();
    EXPECT_EQ(ToastQueue::Current(), nullptr);
}

}  // namespace
