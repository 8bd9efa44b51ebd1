#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "content/ContentNames.h"
#include "engine/Storage/KeyValueStore.h"
#include "services/Progress/ProgressKeys.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "platform/alerts/AlertView.h"
#include "services/Social/RatePrompt.h"
#include "tests/app/ShortCourse.h"

// Last: Xlib's macros (None, Status, ...) would clash with the game's names.
#include "tests/app/XWindows.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using AppTest::FindWindow;
namespace N = ZellCore::ContentNames;
using Quenby::Storage::KeyValueStore;
using SteadyClock = std::chrono::steady_clock;

// XTest, loaded at run time: pointer motion and button presses the X server delivers as a real mouse's.
class XTest {
public:
    XTest() : library(dlopen("libXtst.so.6", RTLD_NOW)) {
        if (!library) return;
        motion = reinterpret_cast<Motion>(dlsym(library, "XTestFakeMotionEvent"));
        button = reinterpret_cast<Button>(dlsym(library, "XTestFakeButtonEvent"));
    }
    ~XTest() {
        if (library) dlclose(library);
    }
    bool Usable() const { return motion && button; }
    // A left click at a window pixel.
    void Click(Display* display, Window window, int x, int y) const {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        motion(display, -1, rootX, rootY, 0);
        XSync(display, False);
        button(display, 1, True, 50);
        button(display, 1, False, 50);
        XSync(display, False);
    }

private:
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    using Button = int (*)(Display*, unsigned int, int, unsigned long);
    void* library;
    Motion motion = nullptr;
    Button button = nullptr;
};

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// The alert's cancel button as the window shows it: its face colour just inside its four corners.
bool ShowsAlert(Display* display, Window window, const Platform::AlertView::Layout::Rect& button) {
    XImage* image = XGetImage(display, window, button.X, button.Y, unsigned(button.Width), unsigned(button.Height), AllPlanes, ZPixmap);
    if (!image) return false;
    bool face = true;
    for (const auto& [x, y] : {std::pair{4, 4}, {button.Width - 5, 4}, {4, button.Height - 5}, {button.Width - 5, button.Height - 5}}) {
        const unsigned long pixel = XGetPixel(image, x, y);
        const int r = int((pixel & image->red_mask) >> 16), g = int((pixel & image->green_mask) >> 8), b = int(pixel & image->blue_mask);
        face = face && std::abs(r - 89) <= 4 && std::abs(g - 97) <= 4 && std::abs(b - 115) <= 4;
    }
    XDestroyImage(image);
    return face;
}

// Whether the child ended (its status then in status).
bool Ended(pid_t pid, int& status) { return waitpid(pid, &status, WNOHANG) == pid; }

// A player who has played before and finished nine races: the results panel of the next race asks for a
// rating. The walk of the headless race test goes to the race, which runs to its results by itself; the
// prompt is answered "No thanks" by a click in the window, then the game is ended as closing it does.
TEST(WindowRaceTest, TheRatePromptOverTheResultsPanelIsAnsweredByAClick) {
    const char* displayName = std::getenv("DISPLAY");
    if (!displayName || !*displayName) GTEST_SKIP() << "no X display: Xvfb (xvfb-run) is not installed";
    const XTest xtest;
    if (!xtest.Usable()) GTEST_SKIP() << "the XTest library (libXtst.so.6) is not installed";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << displayName;
    XSetErrorHandler(IgnoreXErrors);

    const fs::path run(ZELL_RUN_DIR), documents = run / "documents", bundle = run / "bundle";
    fs::remove_all(documents);
    fs::create_directories(documents);
    AppTest::MakeShortCourseBundle(bundle);
    KeyValueStore::DocumentsPath = documents.string();
    KeyValueStore::Initialize();
    KeyValueStore::Set(ZellCore::Screens::TitleScreen::FirstPlayKey, true);
    KeyValueStore::Set(N::LevelPath(1, 1) + N::StepsSeenSuffix, true);
    KeyValueStore::Set(ZellCore::ProgressKeys::FinishedRaces, int32_t(9));
    KeyValueStore::Save();

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // as in the headless runs: the tracer can crash at exit
    const std::string script = std::string(ZELL_FIXTURES_DIR) + "/app/race-to-results.txt";
    std::vector<std::string> args = {ZELL_EXECUTABLE, "--device", "phone", "--documents", documents.string(),
                                     "--content", bundle.string(), "--input", script};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, ZELL_EXECUTABLE, nullptr, nullptr, argv.data(), environ), 0);

    // The prompt has three buttons; the window is the phone's 960 x 640 pixels.
    const auto layout = Platform::AlertView::LayoutFor(960, 640, 3);
    const auto& cancel = layout.Buttons[0];
    int status = 0;
    bool ended = false, clicked = false, answered = false;
    Window window = 0;
    for (const auto deadline = SteadyClock::now() + std::chrono::minutes(5); SteadyClock::now() < deadline;) {
        if ((ended = Ended(pid, status))) break;
        if (!window) window = FindWindow(display, DefaultRootWindow(display), "Zell");
        const bool shown = window && ShowsAlert(display, window, cancel);
        if (!clicked && shown) {
            xtest.Click(display, window, cancel.X + cancel.Width / 2, cancel.Y + cancel.Height / 2);
            clicked = true;
        } else if (clicked && !shown) {
            answered = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended) {
        kill(pid, SIGTERM);  // the game terminates and saves, as when its window is closed
        for (const auto deadline = SteadyClock::now() + std::chrono::minutes(1); !ended && SteadyClock::now() < deadline;) {
            ended = Ended(pid, status);
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    XCloseDisplay(display);
    ASSERT_TRUE(window) << "no window named Zell";
    ASSERT_TRUE(clicked) << "the rate prompt never showed";
    ASSERT_TRUE(answered) << "the click did not answer the prompt";
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    KeyValueStore::Initialize();
    EXPECT_TRUE(KeyValueStore::ContainsKey(ZellCore::Social::RatePrompt::RatedKey));  // "No thanks" asks no more
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>(ZellCore::ProgressKeys::FinishedRaces), 10);
    EXPECT_TRUE(KeyValueStore::ContainsKey(ZellCore::ProgressKeys::LevelTime(1, 1)));
}

}  // namespace
