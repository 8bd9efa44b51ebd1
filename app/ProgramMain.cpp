#include "app/ProgramMain.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/DocumentsFiles.h"
#include "app/demo/DemoApplication.h"
#include "game/Program.h"
#include "framework/core/DateTime.h"
#include "framework/host/CorbelTouchGameView.h"
#include "framework/host/GraphicsDeviceManager.h"
#include "framework/host/HostInput.h"
#include "framework/input/Keys.h"
#include "platform/alerts/AlertView.h"
#include "platform/audio/AudioOutput.h"
#include "platform/host/Application.h"
#include "platform/cloud/CloudDocument.h"
#include "platform/userdata/ImagePicker.h"
#include "platform/host/DeviceFacts.h"
#include "platform/foundation/RegularFile.h"
#include "platform/host/Folders.h"
#include "platform/host/GLContext.h"
#include "platform/host/HeapSettings.h"
#include "platform/host/HostClock.h"
#include "platform/host/HostDisplay.h"
#include "platform/host/HostOptions.h"
#include "platform/host/InputScript.h"
#include "platform/location/LocationManager.h"
#include "platform/reachability/NetworkReachability.h"
#include "platform/gameservice/GameService.h"
#include "platform/match/MatchNetwork.h"
#include "platform/host/RunLoop.h"
#include "platform/host/TerminationSignals.h"
#include "platform/host/Window.h"
#include "platform/host/WindowEvents.h"
#include "sdk/network/VLHttpConnection.h"
#include "sdk/network/VLProtocolServices.h"
#include "services/Vellumin/VelluminHelper.h"
#include "tools/commandline/CommandLine.h"

namespace {

using Corbel::Framework::GraphicsDeviceManager;

// Window events to the application, touches and keys (to the alert while one is shown). Returns false when
// the loop should end.
bool PumpWindowEvents() {
    if (Platform::AlertView::IsShown()) return Platform::AlertView::PumpWindow(GraphicsDeviceManager::CurrentGameView);
    return Platform::WindowEvents::Pump(GraphicsDeviceManager::CurrentGameView, Corbel::Framework::HostInput::WindowKey);
}

// A check that the first `parts` parts of a value split at separator are numbers by the given check.
CLI::Validator NumberParts(char separator, size_t parts, const CLI::Validator& number) {
    return CLI::Validator(
        [separator, parts, number](const std::string& value) {
            size_t from = 0;
            for (size_t i = 0; i < parts && from <= value.size(); ++i) {
                const size_t to = std::min(value.find(separator, from), value.size());
                std::string part = value.substr(from, to - from);
                if (std::string error = number(part); !error.empty()) return error;
                from = to + 1;
            }
            return std::string();
        },
        "");
}

// Where a window could be shown: SDL needs an X display or a Wayland one, unless a video driver is named.
bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

[[noreturn]] void Refuse(const std::string& message) { throw CLI::ValidationError(message); }

// A start refused before any screen: in a window its reason is shown in a message box too (waited on until it is
// answered), so that a player who started the game from the desktop sees it.
void ShowRefusal(const Platform::HostOptions& options, const std::string& message) {
    if (options.Headless || !HasDisplay() || Platform::HostDisplay::IsOpen()) return;
    // Lines of a width a box shows whole, broken between words.
    constexpr size_t Width = 90;
    std::string text;
    size_t column = 0;
    for (size_t from = 0; from < message.size();) {
        const size_t to = std::min(message.find(' ', from), message.size());
        const std::string word = message.substr(from, to - from);
        if (column > 0 && column + 1 + word.size() > Width) {
            text += '\n';
            column = 0;
        } else if (column > 0) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
        from = to + 1;
    }
    Platform::HostDisplay::ShowMessage("Zell cannot start", text);
}

// A start that ends before any screen (status 1), saying why on standard error and in a window's message box.
int EndStart(const Platform::HostOptions& options, const std::string& message) {
    std::fprintf(stderr, "zell: %s\n", message.c_str());
    ShowRefusal(options, message);
    return 1;
}

// A window where nobody can see it would run for ever.
void RefuseWithoutDisplay(const Platform::HostOptions& options) {
    if (!options.Headless && !HasDisplay())
        Refuse("no display (DISPLAY and WAYLAND_DISPLAY are unset), so there is nowhere to show the window; run it "
               "from a desktop session, or pass --headless (with --frames N, --screenshot FILE.png) for a run without one");
}

std::string AbsoluteOrRefuse(const std::string& path) {
    std::string why;
    const std::optional<std::string> absolute = Platform::Folders::Absolute(path, &why);
    if (!absolute) Refuse(why);
    return *absolute;
}

// The folder of a run's caches when the desktop's rule gives none, under the system's temporary folder, removed when
// the game ends.
class RunCaches {
public:
    static RunCaches& Current() {
        static RunCaches caches;
        return caches;
    }
    // A folder made for this run (mode 0700); nothing when none can be made.
    std::optional<std::string> Make() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/zell-caches-XXXXXX";
        if (!::mkdtemp(pattern.data())) return std::nullopt;
        folder_ = pattern;
        return folder_;
    }
    ~RunCaches() {
        std::error_code error;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
    }

private:
    std::string folder_;
};

// Mesa's shader cache, fontconfig's and the SDK's theme store go under $XDG_CACHE_HOME, which every library is told
// as an absolute path: a value that is no absolute path is ignored, as the desktop's rule asks, and ~/.cache is told
// in its place. A HOME that is no absolute path is ignored too (unset, so that no library resolves it against the
// bundle the game runs in); without a home the caches go to a folder of the run's own (RunCaches).
void SetCachesFolder() {
    std::optional<std::string> base = Platform::Folders::BaseFolder("XDG_CACHE_HOME", ".cache");
    if (const char* home = std::getenv("HOME"); home && !Platform::Folders::Home()) ::unsetenv("HOME");
    if (!base) base = RunCaches::Current().Make();
    if (!base) Refuse("no folder for the game's caches: neither HOME nor XDG_CACHE_HOME is an absolute path, and none can be "
                      "made in the system's temporary folder; set XDG_CACHE_HOME");
    ::setenv("XDG_CACHE_HOME", AbsoluteOrRefuse(*base).c_str(), 1);
}

// The caches folder, made the player's alone once the start goes ahead, before a library makes it as it makes its
// own folders; one that cannot be made leaves the libraries without a cache, which they get by without.
void MakeCachesFolder() {
    if (const char* caches = std::getenv("XDG_CACHE_HOME")) Platform::Folders::MakeFolders(caches);
}

// Every path, given or implied, made absolute against the folder the program was started in, before it changes
// into the bundle: none of them may come to name a place in the bundle. Returns the Documents folder.
std::string ResolvePaths(Platform::HostOptions& options) {
    std::string why;
    const std::optional<std::string> documents = Platform::Folders::ResolveDocuments(options.Documents, &why);
    if (!documents) Refuse("no Documents folder: " + why + "; give one with --documents DIR");
    SetCachesFolder();
    for (std::string* path : {&options.Screenshot, &options.Content, &options.Cloud, &options.Pictures, &options.Input})
        if (!path->empty()) *path = AbsoluteOrRefuse(*path);
    for (auto& shot : options.ScreenshotsAt) shot.second = AbsoluteOrRefuse(shot.second);
    return *documents;
}

// The bundle the options name, and a Documents folder outside it.
void SetFolders(const Platform::HostOptions& options, const std::string& documents) {
    std::error_code error;
    if (!options.Content.empty()) {
        if (!std::filesystem::is_directory(options.Content, error))
            Refuse("--content: " + Platform::RegularFile::Quoted(options.Content) + " is not a folder");
        Platform::Folders::SetBundle(options.Content);
    }
    if (Platform::Folders::Within(documents, Platform::Folders::Bundle()))
        Refuse("the Documents folder " + Platform::RegularFile::Quoted(documents) + " lies in the bundle " +
               Platform::RegularFile::Quoted(Platform::Folders::Bundle()) + ", which the game never writes; give another with --documents DIR");
    Platform::Folders::SetDocuments(documents);
}

// The stand-ins' settings from the options.
void SetUpStandIns(const Platform::HostOptions& options) {
    if (!options.Cloud.empty()) Platform::CloudContainer::SetFolder(options.Cloud);
    if (!options.Pictures.empty()) Platform::ImagePicker::SetFolder(options.Pictures);
    if (options.Location)
        Platform::LocationManager::SetFixedPosition(Platform::Coordinate{options.Location->first, options.Location->second});
    Platform::GameService::SetPlayerName(options.Player);
    if (!options.MatchAddress.empty()) Platform::MatchAddress::Configured() = *Platform::MatchAddress::Parse(options.MatchAddress);
    // Two headless runs in one match keep their virtual clocks together.
    Platform::NetworkLink::SetLockstep(options.Headless);
    // And a headless run draws the same frames however long the SDK's server takes to answer.
    VLNetworkConfig::setAnswersKeepTheirTime(options.Headless);
    Platform::NetworkReachability::SetOffline(options.Offline);
    if (!options.SdkServer.empty()) {
        auto address = *Platform::MatchAddress::Parse(options.SdkServer);
        VLProtocolServices::setServerAddress(address.Host, address.Port);
    }
}

std::optional<Platform::InputScript> LoadInputScript(const Platform::HostOptions& options) {
    if (options.Input.empty()) return std::nullopt;
    try {
        return Platform::InputScript::Load(options.Input, [](const std::string& name) {
            return Corbel::Framework::Input::KeysFromName(name) != Corbel::Framework::Input::Keys::None;
        });
    } catch (const std::runtime_error& e) {
        Refuse(e.what());
    }
}

// A status to end with when folder (the Documents folder, or the one it is made in) cannot be made (Folders::
// MakeFolders): a place that is, or lies in, no folder is refused (status 2); where the system will not make it,
// nothing could be saved, and the start ends (status 1).
std::optional<int> MakeFolder(const Platform::HostOptions& options, const std::string& folder, const std::string& documents) {
    std::string why;
    const Platform::Folders::Making made = Platform::Folders::MakeFolders(folder, &why);
    if (made == Platform::Folders::Making::Made) return std::nullopt;
    const std::string message = "no Documents folder can be had at " + Platform::RegularFile::Quoted(documents) + ": " + why;
    if (made == Platform::Folders::Making::NotAFolder) Refuse(message + "; give another with --documents DIR");
    // The game's own folder: a folder of the player's home or data folder that keeps them from making it is named,
    // with its mend.
    if (options.Documents.empty())
        for (const std::optional<std::string>& mine : {Platform::Folders::Home(), Platform::Folders::BaseFolder("XDG_DATA_HOME", ".local/share")})
            if (const std::string held = mine ? ZellCore::DocumentsFiles::WhatKeepsFromMaking(folder, *mine) : ""; !held.empty())
                return EndStart(options, message + ", as " + held + "; or give another with --documents DIR");
    return EndStart(options, message + ", so nothing could be saved; give another with --documents DIR");
}

// Before the earlier saves come across: something other than a folder in the game's own folder's place is refused,
// and the folder that folder is made in is made (MakeFolder).
std::optional<int> PrepareOwnFolder(const Platform::HostOptions& options, const std::string& documents) {
    if (!options.Documents.empty()) return std::nullopt;
    struct stat st {};
    if (::lstat(documents.c_str(), &st) == 0) return MakeFolder(options, documents, documents);
    return MakeFolder(options, std::filesystem::path(documents).parent_path().string(), documents);
}

// The game's own folder, on its first start: the saves an earlier version kept in ~/Documents come across. A
// status to end with when they cannot.
std::optional<int> MoveEarlierSaves(const Platform::HostOptions& options, const std::string& documents) {
    if (!options.Documents.empty()) return std::nullopt;
    using ZellCore::DocumentsFiles::Moving;
    std::string why;
    const std::optional<std::string> earlier = Platform::Folders::EarlierDocuments();
    const Moving moving = earlier ? ZellCore::DocumentsFiles::MoveEarlierFiles(*earlier, documents, &why) : Moving::Nothing;
    if (moving == Moving::HeldElsewhere)
        Refuse(why + "; end that game and start again (they are then moved to " + Platform::RegularFile::Quoted(documents) +
               "), or give this game another folder with --documents DIR");
    if (moving == Moving::Failed) return EndStart(options, why);
    return std::nullopt;
}

// The Documents folder made (MakeFolder), and a file made in it and removed: a start with nowhere to save ends
// before any screen (status 1).
std::optional<int> MakeDocuments(const Platform::HostOptions& options, const std::string& documents) {
    if (const std::optional<int> status = MakeFolder(options, documents, documents)) return status;
    std::string why;
    if (ZellCore::DocumentsFiles::CanSaveIn(documents, &why)) return std::nullopt;
    return EndStart(options, "nothing can be saved in the Documents folder " + Platform::RegularFile::Quoted(documents) + " (" + why +
                                 "); give another with --documents DIR");
}

// One game per Documents folder: a second one would lose the first one's saves, or its own. Taken last of the
// checks, so that a misuse is named whoever holds the folder. Only the holder removes what saves cut short left
// there.
void HoldDocuments(const std::string& documents) {
    std::string why;
    const Platform::DocumentsLock::Result hold = Platform::DocumentsLock::HoldForProcess(documents, &why);
    if (hold == Platform::DocumentsLock::Result::HeldElsewhere)
        Refuse("the Documents folder " + Platform::RegularFile::Quoted(documents) + " is in use: " + why +
               "; give this game its own with --documents DIR");
    if (hold == Platform::DocumentsLock::Result::Held) ZellCore::DocumentsFiles::RemoveUnfinishedSaves(documents);
}

// Content names are relative to the bundle root, as on the device.
void EnterBundle() {
    std::error_code error;
    std::filesystem::current_path(Platform::Folders::Bundle(), error);
    if (error)
        std::fprintf(stderr, "zell: bundle root %s not found; content will be missing\n",
                     Platform::RegularFile::Quoted(Platform::Folders::Bundle()).c_str());
}

// The window, or headless the off-screen buffer and a repeatable clock; false (said) when it cannot be had.
bool OpenDisplay(const Platform::HostOptions& options) {
    try {
        if (options.Headless) {
            Platform::AudioOutput::SetMode(Platform::AudioOutput::Mode::Dummy);
            // Repeatable time: a virtual clock from a fixed date, in UTC.
            Platform::HostClock::SetVirtual(true);
            const int64_t start = Corbel::Framework::DateTime(2013, 6, 1, 12, 0, 0).Ticks;
            Corbel::Framework::DateTime::SetClockSource([start] { return start + Platform::HostClock::NowTicks(); });
            Corbel::Framework::DateTime::SetLocalOffset([] { return int64_t(0); });
            Platform::HostDisplay::OpenHeadless();
        } else {
            const auto& f = Platform::DeviceFacts::Current();
            Platform::HostDisplay::OpenWindow("Zell", int(f.ScreenHeightPoints * f.ScreenScale),
                                              int(f.ScreenWidthPoints * f.ScreenScale));
            Platform::RunLoop::Main().EventSource = PumpWindowEvents;
        }
    } catch (const std::exception& e) {
        EndStart(options, e.what());
        return false;
    }
    return true;
}

// The frames of a run: counts the frame ticks (a firing of the game view, or a tick of a headless alert's wait),
// writes the screenshots asked for, ends the run after --frames, and hands a script's events in before each
// frame tick's update (the first tick is frame 0). The host's hooks call it while it is installed.
class RunFrames {
public:
    RunFrames(const Platform::HostOptions& options, std::optional<Platform::InputScript> script)
        : options_(options), script_(std::move(script)) {}
    RunFrames(const RunFrames&) = delete;
    RunFrames& operator=(const RunFrames&) = delete;

    void Install() {
        if (script_) {
            previous_ = Platform::RunLoop::Main().EventSource;
            Platform::RunLoop::Main().EventSource = [this] { return PumpEvents(); };
        }
        Platform::GLView::AfterFiring = [this](Platform::GLView& view) { Tick(view); };
        // Headless, only the frames written out are filled: no one sees the others (a picture asked for after an
        // unfilled firing, in an alert's wait, is drawn again by ReadPixels).
        if (options_.Headless) Platform::GLView::FillsFiring = [this] { return Fills(); };
        Platform::AlertView::WaitingTick = [this] {
            if (auto* view = GraphicsDeviceManager::CurrentGameView) Tick(*view);
        };
    }
    static void Uninstall() {
        Platform::GLView::AfterFiring = nullptr;
        Platform::GLView::FillsFiring = nullptr;
        Platform::AlertView::WaitingTick = nullptr;
    }
    // 1 when a screenshot could not be written.
    int Status() const { return status_; }

private:
    bool PumpEvents() {
        if (previous_ && !previous_()) return false;
        if (delivered_ >= firings_) return true;
        delivered_ = firings_;
        Corbel::Framework::HostInput::DeliverFrame(*script_, firings_);
        return true;
    }
    void Tick(Platform::GLView& view) {
        ++firings_;
        for (const auto& [frame, file] : options_.ScreenshotsAt)
            if (frame == firings_) WriteShot(view, file);
        if (options_.Frames > 0 && firings_ >= options_.Frames) {
            if (!options_.Screenshot.empty()) WriteShot(view, options_.Screenshot);
            Platform::Application::Shared().Quit();
        }
    }
    bool Fills() const {
        const int frame = firings_ + 1;
        if (options_.Frames > 0 && frame >= options_.Frames && !options_.Screenshot.empty()) return true;
        for (const auto& shot : options_.ScreenshotsAt)
            if (shot.first == frame) return true;
        return false;
    }
    void WriteShot(Platform::GLView& view, const std::string& file) {
        std::string why;
        auto pixels = view.ReadPixels();
        if (!Platform::WritePng(file, view.RenderbufferWidth(), view.RenderbufferHeight(), pixels, &why)) {
            std::fprintf(stderr, "zell: cannot write %s: %s\n", Platform::RegularFile::Quoted(file).c_str(), why.c_str());
            status_ = 1;
        }
    }

    const Platform::HostOptions& options_;
    std::optional<Platform::InputScript> script_;
    std::function<bool()> previous_;
    int firings_ = 0;
    int delivered_ = -1;
    int status_ = 0;
};

// The game (or the demo) on the main run loop until it quits, then everything it left let go; the run's status.
int RunUntilQuit(const Platform::HostOptions& options, RunFrames& frames) {
    int status = 0;
    ZellCore::Demo::DemoApplication demo;
    ZellCore::Program game;
    Corbel::Framework::CorbelTouchApplication& delegate =
        options.Demo ? static_cast<Corbel::Framework::CorbelTouchApplication&>(demo) : game;
    auto& app = Platform::Application::Shared();
    app.SetDelegate(&delegate);
    try {
        app.Launch();
        Platform::RunLoop::Main().Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zell: %s\n", e.what());
        status = 1;
    }
    if (app.CurrentState() != Platform::Application::State::Terminated) app.Quit();
    RunFrames::Uninstall();
    Platform::AlertView::Reset();
    delegate.Game.reset();
    // The game let go of the SDK; calls still scheduled go too, and what they held, which may bring an SDK
    // singleton back: all before the platform's objects go after main.
    for (int round = 0; round < 3 && Platform::RunLoop::Main().HasTimers(); ++round) {
        Platform::RunLoop::Main().Reset();
        Quenby::APIs::Vellumin::VelluminHelper::Release();
    }
    app.SetDelegate(nullptr);
    Platform::HostDisplay::Close();
    return frames.Status() != 0 ? frames.Status() : status;
}

// The game on the parsed options; a misuse found here (a path that cannot be resolved, a Documents folder
// another game holds) throws CLI::ValidationError.
int RunGame(Platform::HostOptions& options) {
    Platform::DeviceFacts::SetCurrent(Platform::DeviceFacts::ForDevice(options.Device, options.OsVersion));
    std::optional<Platform::InputScript> script;
    try {
        RefuseWithoutDisplay(options);
        const std::string documents = ResolvePaths(options);
        SetFolders(options, documents);
        SetUpStandIns(options);
        script = LoadInputScript(options);
        if (const std::optional<int> status = PrepareOwnFolder(options, documents)) return *status;
        if (const std::optional<int> status = MoveEarlierSaves(options, documents)) return *status;
        if (const std::optional<int> status = MakeDocuments(options, documents)) return *status;
        HoldDocuments(documents);
    } catch (const CLI::ValidationError& e) {
        ShowRefusal(options, e.what());
        throw;
    }
    MakeCachesFolder();
    EnterBundle();
    if (!OpenDisplay(options)) return 1;
    RunFrames frames(options, std::move(script));
    frames.Install();
    return RunUntilQuit(options, frames);
}

}  // namespace

int ZellApp::RunProgram(int argc, char** argv) {
    // First of all, before SDL starts: a SIGINT or SIGTERM at any moment of start-up ends the run, and SDL
    // never turns one into a quit event that nobody reads.
    Platform::TerminationSignals::Install();
    Platform::HeapSettings::ApplyForGame();
    Platform::HostOptions options;
    CLI::App app("Zell on the host's stand-ins.", "zell");
    options.Define(app);
    // Numbers in decimal digits only, as every program of the build reads them.
    app.get_option("--frames")->check(CommandLine::WholeNumber);
    app.get_option("--screenshot-at")->check(NumberParts(':', 1, CommandLine::WholeNumber));
    app.get_option("--location")->check(NumberParts(',', 2, CommandLine::RealNumber));
    app.formatter_fn([](const CLI::App*, std::string, CLI::AppFormatMode) { return Platform::HostOptions::Usage("zell"); });
    return CommandLine::Run(app, argc, argv, [&] {
        options.Finish();
        return RunGame(options);
    });
}
