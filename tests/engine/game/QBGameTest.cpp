/*
 * Runs a whole game object without a window and checks its device setup, update order and saving.
 * MakeGame chooses the pretended device, constructs the game and sizes the back buffer; the tests
 * then drive the game by calling its methods directly. The test subclasses write to one shared
 * call log, whose sequence shows the order of the steps. The key-value store is static and kept in
 * a temporary folder, so a value is proven saved by loading the store again.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/QBGame.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/GameClock.h"
#include "framework/host/GraphicsDeviceManager.h"
#include "platform/audio/AudioOutput.h"
#include "platform/host/DeviceFacts.h"

using Quenby::Platform::DeviceInfo;
using Quenby::Storage::KeyValueStore;
namespace CF = Corbel::Framework;
namespace fs = std::filesystem;

namespace {

// Global because objects created inside the game append to it; SetUp clears it for each test.
std::vector<std::string> g_calls;

class RecordingInput : public Quenby::Input::InputState {
public:
    RecordingInput() : InputState(nullptr) {}
    // The base update still runs, so the entry is added only after the real input work.
    void Update(const Quenby::Utilities::GameClock& clock) override {
        InputState::Update(clock);
        g_calls.push_back("input");
    }
};

class TestGame : public Quenby::QBGame {
protected:
    std::unique_ptr<Quenby::Input::InputState> CreateInputState() override { return std::make_unique<RecordingInput>(); }
    void InitializeToasts(Quenby::Content::ContentCache&) override { g_calls.push_back("toasts ready"); }
    // The frame number in the entry shows that the clock has already advanced when the toasts are
    // updated.
    void UpdateToasts(const Quenby::Utilities::GameClock& clock) override {
        g_calls.push_back("toasts " + std::to_string(clock.FrameCount()));
    }
};

class QBGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::Platform::AudioOutput::SetMode(::Platform::AudioOutput::Mode::Manual);
        // The process id keeps test runs in parallel from sharing a folder.
        documents = fs::path(testing::TempDir()) / ("engine_game_" + std::to_string(::getpid()));
        fs::remove_all(documents);
        // Set before a game is made, since the constructor loads the store from this path.
        KeyValueStore::DocumentsPath = documents.string();
        g_calls.clear();
    }
    void TearDown() override { fs::remove_all(documents); }

    // The order matters: the constructor detects the device, so the facts are set before it, and
    // SetupBackBuffer uses the orientations, so they are set before that call.
    static std::unique_ptr<TestGame> MakeGame(const char* device, int orientations) {
        ::Platform::DeviceFacts::SetCurrent(::Platform::DeviceFacts::ForDevice(device, "6.1"));
        auto game = std::make_unique<TestGame>();
        game->Graphics->SupportedOrientations = CF::DisplayOrientation(orientations);
        game->SetupBackBuffer();
        return game;
    }

    fs::path documents;
};

TEST_F(QBGameTest, ConstructionDetectsTheDeviceAndTheBackBufferFollowsIt) {
    KeyValueStore::Initialize();
    KeyValueStore::Set("coins", int32_t(12));
    KeyValueStore::Save();
    // This value exists only in memory, so reading 12 below proves that the constructor loaded the
    // saved store.
    KeyValueStore::Set("coins", int32_t(99));  // never saved

    const struct {
        const char* device;
        int orientations;
        int width, height;
        float scale;
    } cases[] = {{"tablet", 3, 1024, 768, 1.0f}, {"tablet", 4, 768, 1024, 1.0f}, {"phone", 3, 480, 320, 2.0f},
                 {"phone-tall", 3, 568, 320, 2.0f}, {"phone-tall", 4, 320, 568, 2.0f}};
    // Orientation value 3 gives the wide sizes and 4 swaps width and height. Phone sizes are in
    // units at a display scale of 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        auto game = MakeGame(c.device, c.orientations);
        EXPECT_EQ(KeyValueStore::GetAs<int32_t>("coins"), 12);  // loaded again by the constructor
        EXPECT_EQ(game->Graphics->PreferredBackBufferWidth, c.width);
        EXPECT_EQ(game->Graphics->PreferredBackBufferHeight, c.height);
        EXPECT_FALSE(game->Graphics->IsFullScreen);
        EXPECT_EQ(DeviceInfo::DisplayScale, c.scale);
        EXPECT_TRUE(Quenby::Display::Screen::SmoothRotation);
    }
}

TEST_F(QBGameTest, InitializeCreatesTheEngineObjectsAndUpdateRunsInOrder) {
    auto game = MakeGame("phone", 3);
    game->Initialize();
    ASSERT_NE(game->Clock, nullptr);
    ASSERT_NE(game->ContentCache, nullptr);
    // The cast succeeds only if Initialize obtained its input through the overridden
    // CreateInputState.
    ASSERT_NE(dynamic_cast<RecordingInput*>(game->Input.get()), nullptr);
    EXPECT_EQ(g_calls, std::vector<std::string>{"toasts ready"});

    CF::GameTime time;
    time.Advance(CF::TimeSpan(166667));
    game->Update(time);
    game->SetIsActive(false);
    time.Advance(CF::TimeSpan(166667));
    game->Update(time);  // inactive: the clock and the toasts go on, the input snapshot stays
    // Input appears once for two updates, while the toasts carry frame numbers 1 and 2.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"toasts ready", "input", "toasts 1", "toasts 2"}));
    EXPECT_EQ(game->Clock->FrameCount(), 2);
}

TEST_F(QBGameTest, TheStoreIsSavedOnEnteringTheBackgroundAndOnExit) {
    auto game = MakeGame("phone", 3);
    game->Initialize();
    KeyValueStore::Set("stars", int32_t(3));
    game->EnterBackground();
    EXPECT_FALSE(KeyValueStore::IsDirty());
    // Loading again makes the next read come from the saved file and not from memory.
    KeyValueStore::Initialize();
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>("stars"), 3);

    // A value other than 3 separates the save made by Exit from the earlier one.
    KeyValueStore::Set("stars", int32_t(4));
    game->Exit();
    EXPECT_FALSE(KeyValueStore::IsDirty());
    KeyValueStore::Initialize();
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>("stars"), 4);
}

}  // namespace
