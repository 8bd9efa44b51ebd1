#pragma once
// The whole game launched headless through its delegate, as the host launches it: a fresh Documents folder
// of its own, the bundle the build makes as the current folder, a phone (or the device asked for), the
// virtual clock and a headless display. A test opens the host, adds what it needs of its own, launches, and
// closes the host at the end; it can go from screen to screen by the screens' own requests and the game's
// switch.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/Storage/KeyValueStore.h"
#include "framework/host/Game.h"
#include "framework/input/KeyboardState.h"
#include "framework/input/TouchPanel.h"
#include "game/Program.h"
#include "game/ScreenNames.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "game/ZellGame.h"
#include "platform/alerts/AlertView.h"
#include "platform/audio/AudioOutput.h"
#include "platform/gameservice/GameService.h"
#include "platform/host/Application.h"
#include "platform/host/DeviceFacts.h"
#include "platform/host/Folders.h"
#include "platform/host/GLContext.h"
#include "platform/host/HostClock.h"
#include "platform/host/HostDisplay.h"
#include "platform/host/GLView.h"
#include "platform/host/RunLoop.h"

namespace ZellCore::Testing {

class HeadlessGameTest : public ::testing::Test {
protected:
    // Everything but the launch; the Documents folder is `name` and the process id under the test folder,
    // removed but not made again.
    void OpenHost(const std::string& name, const std::string& device = "phone") {
        namespace fs = std::filesystem;
        Platform::AudioOutput::SetMode(Platform::AudioOutput::Mode::Manual);
        documents = fs::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()));
        fs::remove_all(documents);
        Quenby::Storage::KeyValueStore::DocumentsPath = documents.string();
        Platform::Folders::SetDocuments(documents.string());
        // The bundle the build makes: the screens load their layouts, songs and levels from it.
        previousFolder = fs::current_path();
        fs::current_path(ZELL_GENERATED_CONTENT);
        Platform::DeviceFacts::SetCurrent(Platform::DeviceFacts::ForDevice(device, "6.1"));
        Platform::HostClock::SetVirtual(true);
        Platform::HostDisplay::OpenHeadless();
        Platform::RunLoop::Main().Reset();
        // The game service keeps its scores and achievements in this test's Documents folder.
        Platform::GameService::ResetShared();
        Corbel::Framework::Game::ViewPausedByModal = false;
        Platform::AlertView::Reset();
        // As the headless host: only the frames a test looks at are filled.
        Platform::GLView::FillsFiring = [this] { return fillNextFiring; };
    }
    // The program as the application's delegate, launched: `game` is the game it made.
    void Launch() {
        Platform::Application::Shared().SetDelegate(&program);
        Platform::Application::Shared().Launch();
        game = dynamic_cast<ZellGame*>(program.Game.get());
        ASSERT_NE(game, nullptr);
    }
    void CloseHost() {
        program.Game.reset();
        Platform::AlertView::Reset();
        Platform::Application::Shared().Reset();
        Platform::RunLoop::Main().Reset();
        Platform::GLView::FillsFiring = nullptr;
        Platform::GameService::ResetShared();
        Platform::HostDisplay::Close();
        Platform::HostClock::SetVirtual(false);
        Platform::Folders::SetDocuments("");
        std::filesystem::current_path(previousFolder);
        std::filesystem::remove_all(documents);
    }

    void Fire(int n = 1) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(Platform::RunLoop::Main().RunOne());
    }
    // A key down for one frame, then up for two.
    void Press(Corbel::Framework::Input::Keys key) {
        Corbel::Framework::Input::Keyboard::SetKeyState(key, true);
        Fire();
        Corbel::Framework::Input::Keyboard::SetKeyState(key, false);
        Fire(2);
    }
    // A finger's tap at a point of the screen (display units), seen by the game's own input snapshots.
    void Tap(int x, int y) {
        Corbel::Framework::Input::Touch::TouchPanel::TouchPressed(1, x, y);
        Fire(5);
        Corbel::Framework::Input::Touch::TouchPanel::TouchReleased(1, x, y, false);
        Fire(5);
    }
    // Launches and fires until the title screen is up.
    void LaunchToTitle() {
        Launch();
        for (int i = 0; i < 900 && (game->StartupScene() || !dynamic_cast<Screens::TitleScreen*>(game->CurrentScreen())); ++i)
            Fire();
        ASSERT_NE(dynamic_cast<Screens::TitleScreen*>(game->CurrentScreen()), nullptr);
    }
    // Asks the current screen for the named one and fires until the game has switched to it.
    void Go(int screen, std::optional<std::string> argument) {
        auto* before = game->CurrentScreen();
        ASSERT_NE(before, nullptr);
        before->RequestScreen(ScreenNames::Name(screen), std::move(argument));
        for (int i = 0; i < 200 && game->CurrentScreen() == before; ++i) Fire();
        ASSERT_NE(game->CurrentScreen(), before) << "no switch to " << ScreenNames::Name(screen);
        Fire();
    }
    // The next frame the game view draws, also written to <name>.png in the test program's screenshots folder.
    std::vector<uint8_t> Screenshot(const std::string& name) {
        namespace fs = std::filesystem;
        Platform::GLView* view = nullptr;
        Platform::GLView::AfterFiring = [&](Platform::GLView& v) { view = &v; };
        fillNextFiring = true;
        Fire();
        fillNextFiring = false;
        Platform::GLView::AfterFiring = nullptr;
        if (!view) {
            ADD_FAILURE() << "no frame was drawn";
            return {};
        }
        const auto pixels = view->ReadPixels();
        const int w = view->RenderbufferWidth(), h = view->RenderbufferHeight();
        const std::string out = std::string(ZELL_SCREENSHOT_DIR) + "/" + name + ".png";
        fs::create_directories(fs::path(out).parent_path());
        std::string error;
        EXPECT_TRUE(Platform::WritePng(out, w, h, pixels, &error)) << error;
        return pixels;
    }

    Program program;
    ZellGame* game = nullptr;
    bool fillNextFiring = false;
    std::filesystem::path documents;
    std::filesystem::path previousFolder;
};

}  // namespace ZellCore::Testing
