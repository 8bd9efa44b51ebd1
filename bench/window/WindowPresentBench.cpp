// Frames in a real window beside the same frames with nothing presented (drawn headless, in the same colour
// buffer format, the drawing waited for with glFinish instead): 1,000 and 10,000 tinted moving sprites on a
// tablet's screen, and a race frame of world 1 level 1 on a phone and a tablet. The window is the one the game
// opens (presented as the renderer asks), and, for comparison, the same window presented by a GL context of its
// own and through SDL's window surface. Without a display an Xvfb server of the bench's own is started (and
// ended at exit), and its CPU time over the timed frames is counted with the bench's: a window's frame is put
// into the window there. The renderer draws on threads of its own, so CPU time is the process's.
#include <benchmark/benchmark.h>
#include <GLES/gl.h>
#include <SDL2/SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/ContentNames.h"
#include "engine/Storage/KeyValueStore.h"
#include "framework/graphics/GraphicsDevice.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "framework/host/Game.h"
#include "framework/input/KeyboardState.h"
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
#include "platform/host/GLView.h"
#include "platform/host/HostClock.h"
#include "platform/host/HostDisplay.h"
#include "platform/host/RunLoop.h"
#include "platform/image/ImageDecoder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Corbel::Framework::Color;
using Corbel::Framework::Vector2;
using Platform::HostDisplay;
using Platform::WindowPresent;

// An X server for the bench when there is no display; ended when the program ends.
class OwnXServer {
public:
    OwnXServer() {
        const char* display = std::getenv("DISPLAY");
        if (display && *display) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = 0;
            std::fprintf(stderr, "bench: no DISPLAY and Xvfb cannot be started (install xvfb)\n");
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (pid_ && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    // The server's CPU time so far, in seconds; 0 for a display the bench did not start.
    double CpuSeconds() const {
        clockid_t clock;
        timespec t{};
        if (pid_ <= 0 || clock_getcpuclockid(pid_, &clock) != 0 || clock_gettime(clock, &t) != 0) return 0;
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    ~OwnXServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

private:
    pid_t pid_ = 0;
};

OwnXServer* ownServer = nullptr;

void EnsureDisplay() {
    static OwnXServer server;
    ownServer = &server;
}

// The X server's CPU time over the timed frames (of a server the bench started), counted as the benchmark's:
// the window's frames are put into the window there.
class ServerTime {
public:
    ServerTime() : start_(Now()) {}
    void Stop(benchmark::State& state) {
        state.counters["other_process_cpu"] = benchmark::Counter(Now() - start_, benchmark::Counter::kAvgIterations);
    }

private:
    static double Now() { return ownServer ? ownServer->CpuSeconds() : 0; }
    double start_;
};

enum class Shown { Window, WindowOwnContext, WindowSurface, NothingPresented };

const char* NameOf(Shown shown) {
    switch (shown) {
    case Shown::Window: return "window";
    case Shown::WindowOwnContext: return "window_own_context";
    case Shown::WindowSurface: return "window_surface";
    default: return "nothing_presented";
    }
}

void Open(Shown shown, int width, int height) {
    if (shown == Shown::NothingPresented) {
        HostDisplay::OpenHeadless(true);
        return;
    }
    EnsureDisplay();
    HostDisplay::OpenWindow("Zell bench", width, height,
                            shown == Shown::Window            ? WindowPresent::Automatic
                            : shown == Shown::WindowSurface ? WindowPresent::Surface
                                                            : WindowPresent::Context);
}

// The window's events, read and dropped, as a run loop's pump does.
void DropEvents() {
    if (!HostDisplay::Window()) return;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void TintedSprites(benchmark::State& state, Shown shown, int count) {
    constexpr int W = 1024, H = 768;
    try {
        Open(shown, W, H);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    {
        // Its colour buffer stays bound from here on: the present binds it back.
        Platform::GLView view(Platform::RectF{0, 0, float(W), float(H)});
        view.RotatesWithInterface = true;
        view.CreateFrameBuffer();
        if (SDL_Window* w = HostDisplay::Window()) SDL_ShowWindow(w);
        auto device = Corbel::Framework::Graphics::GraphicsDevice::Create(W, H, W, H);
        Platform::DecodedImage image;
        image.PixelWidth = image.PixelHeight = 16;
        image.Rgba.assign(16 * 16 * 4, 255);
        auto texture = Corbel::Framework::Graphics::Texture2D::FromImage(&image, "sprite");
        Corbel::Framework::Graphics::SpriteBatch batch(device.get());
        const Color tints[] = {Color(255, 80, 80), Color(80, 255, 80), Color(80, 80, 255), Color(255, 255, 80, 200)};
        int frame = 0;
        ServerTime server;
        for (auto _ : state) {
            DropEvents();
            device->Clear(Color(20, 30, 60));
            batch.Begin();
            for (int i = 0; i < count; ++i) {
                const float x = float((i * 37 + frame * 3) % (W - 16)), y = float((i * 53 + frame * 2) % (H - 16));
                batch.Draw(texture, Vector2(x, y), tints[i % 4]);
            }
            batch.End();
            view.SwapBuffers();
            glFinish();
            ++frame;
        }
        server.Stop(state);
        view.DestroyFrameBuffer();
    }
    HostDisplay::Close();
}

// The game launched as the host launches it, on a fresh Documents folder, in the bench's display; each
// iteration is one drawn frame of a race of world 1 level 1, thrust held.
void RaceFrame(benchmark::State& state, Shown shown, const std::string& deviceName) {
    namespace Store = Quenby::Storage;
    const fs::path documents = fs::temp_directory_path() / ("zell-window-bench-" + std::to_string(getpid()));
    fs::remove_all(documents);
    fs::create_directories(documents);
    Platform::AudioOutput::SetMode(Platform::AudioOutput::Mode::Manual);
    Store::KeyValueStore::DocumentsPath = documents.string();
    Platform::Folders::SetDocuments(documents.string());
    Store::KeyValueStore::Initialize();
    Store::KeyValueStore::Set(ZellCore::Screens::TitleScreen::FirstPlayKey, true);
    Store::KeyValueStore::Set(ZellCore::ContentNames::LevelPath(1, 1) + ZellCore::ContentNames::StepsSeenSuffix, true);
    Store::KeyValueStore::Save();
    const fs::path previousFolder = fs::current_path();
    fs::current_path(ZELL_GENERATED_CONTENT);
    Platform::DeviceFacts::SetCurrent(Platform::DeviceFacts::ForDevice(deviceName, "6.1"));
    const auto& facts = Platform::DeviceFacts::Current();
    Platform::HostClock::SetVirtual(true);
    try {
        Open(shown, int(facts.ScreenHeightPoints * facts.ScreenScale), int(facts.ScreenWidthPoints * facts.ScreenScale));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        fs::current_path(previousFolder);
        return;
    }
    Platform::RunLoop::Main().Reset();
    Platform::GameService::ResetShared();
    Corbel::Framework::Game::ViewPausedByModal = false;
    Platform::AlertView::Reset();
    bool fill = false;
    int drawn = 0;
    Platform::GLView::FillsFiring = [&fill] { return fill; };
    Platform::GLView::AfterFiring = [&drawn](Platform::GLView&) { ++drawn; };
    {
        ZellCore::Program program;
        Platform::Application::Shared().SetDelegate(&program);
        Platform::Application::Shared().Launch();
        auto* game = dynamic_cast<ZellCore::ZellGame*>(program.Game.get());
        auto fire = [] {
            DropEvents();
            return Platform::RunLoop::Main().RunOne();
        };
        bool ready = game != nullptr;
        for (int i = 0; ready && i < 900 && (game->StartupScene() || !dynamic_cast<ZellCore::Screens::TitleScreen*>(game->CurrentScreen())); ++i)
            ready = fire();
        auto* title = ready ? game->CurrentScreen() : nullptr;
        if (title) {
            title->RequestScreen(ZellCore::ScreenNames::Name(ZellCore::ScreenNames::Race),
                                 std::string("1") + ZellCore::ScreenNames::ArgumentSeparator + "1");
            for (int i = 0; i < 200 && game->CurrentScreen() == title; ++i) fire();
        }
        if (!title || game->CurrentScreen() == title) {
            state.SkipWithError("the game did not reach the race");
        } else {
            using Corbel::Framework::Input::Keyboard;
            using Corbel::Framework::Input::Keys;
            Keyboard::SetKeyState(Keys::Up, true);
            for (int i = 0; i < 240; ++i) fire();  // the fade and the intro: the racer on its way
            fill = true;
            for (int i = 0; i < 10; ++i) fire();
            ServerTime server;
            for (auto _ : state) {
                const int before = drawn;
                while (drawn == before && fire()) {
                }
                glFinish();
            }
            server.Stop(state);
            Keyboard::SetKeyState(Keys::Up, false);
        }
        program.Game.reset();
    }
    Platform::GLView::FillsFiring = nullptr;
    Platform::GLView::AfterFiring = nullptr;
    Platform::AlertView::Reset();
    Platform::Application::Shared().Reset();
    Platform::RunLoop::Main().Reset();
    Platform::GameService::ResetShared();
    HostDisplay::Close();
    Platform::HostClock::SetVirtual(false);
    Platform::Folders::SetDocuments("");
    fs::current_path(previousFolder);
    fs::remove_all(documents);
}

const bool registered = [] {
    const Shown all[] = {Shown::Window, Shown::NothingPresented, Shown::WindowOwnContext, Shown::WindowSurface};
    for (int count : {1000, 10000})
        for (Shown shown : all)
            benchmark::RegisterBenchmark(("BM_TintedSprites/" + std::to_string(count) + "/" + NameOf(shown)).c_str(),
                                         TintedSprites, shown, count)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MeasureProcessCPUTime()
                ->Iterations(count > 1000 ? 40 : 120);
    for (const char* device : {"phone", "tablet"})
        for (Shown shown : all)
            benchmark::RegisterBenchmark((std::string("BM_RaceFrame/") + device + "/" + NameOf(shown)).c_str(), RaceFrame,
                                         shown, std::string(device))
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MeasureProcessCPUTime()
                ->Iterations(180);
    return true;
}();

}  // namespace
