// A start refused before any screen, in a window (as from a desktop launcher, where nobody reads standard error):
// the reason is shown in a message box as well as on standard error, and the game waits until the box is answered.
// The test waits on the X server's events and on the game's ending, never on a clock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Status, ...) would clash with other names.
#include "tests/app/XWindows.h"
#include <X11/keysym.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using AppTest::FindWindow;

constexpr const char* BoxTitle = "Zell cannot start";

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// A press and release of Return sent to the window, as the box's default button takes it.
void PressReturn(Display* display, Window window) {
    XKeyEvent key{};
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display, XK_Return);
    for (const int type : {KeyPress, KeyRelease}) {
        key.type = type;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
    }
    XFlush(display);
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Refused {
    bool Shown = false;        // the box appeared while the game waited
    bool WaitedForIt = false;  // the game had not ended when the box was there
    int Exit = -1;
    std::string Said;
};

// Starts the game in a window with the words given and answers the box it shows: waits on the X server's events
// (a window mapped anywhere) and on the game's ending (its pidfd), whichever comes.
Refused StartRefused(Display* display, const std::vector<std::string>& words, const fs::path& log) {
    Refused refused;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XFlush(display);
    std::vector<std::string> args = {ZELL_EXECUTABLE, "--content", ZELL_GENERATED_CONTENT};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, ZELL_EXECUTABLE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return refused;
    const int ended = int(::syscall(SYS_pidfd_open, pid, 0));
    for (bool done = false; !done && ended >= 0;) {
        pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {ended, POLLIN, 0}};
        if (XPending(display) == 0 && ::poll(waits, 2, -1) < 0) break;
        done = (waits[1].revents & POLLIN) != 0;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            // A window made (its title may come after): its title's changes are watched too, and looked for now.
            if (event.type == CreateNotify) XSelectInput(display, event.xcreatewindow.window, PropertyChangeMask);
            if (refused.Shown) continue;
            if (const Window box = FindWindow(display, DefaultRootWindow(display), BoxTitle)) {
                refused.Shown = true;
                refused.WaitedForIt = !done;
                PressReturn(display, box);
            }
        }
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) refused.Exit = WEXITSTATUS(status);
    if (ended >= 0) ::close(ended);
    refused.Said = ReadText(log);
    return refused;
}

// Two starts refused before any screen: a saves folder that cannot be made (status 1), and one in the bundle
// (status 2, a misuse). Each shows its reason in a box, waits for it, and says it on standard error too.
TEST(RefusedStartWindowTest, AStartRefusedBeforeAnyScreenShowsItsReasonInAMessageBox) {
    const char* displayName = std::getenv("DISPLAY");
    if (!displayName || !*displayName) GTEST_SKIP() << "no X display: Xvfb (xvfb-run) is not installed";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << displayName;
    XSetErrorHandler(IgnoreXErrors);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const fs::path run(ZELL_RUN_DIR);
    struct Case {
        const char* Name;
        std::vector<std::string> Words;
        int Exit;
        const char* Said;
    };
    const std::vector<Case> cases = {
        {"a saves folder that cannot be made", {"--documents", "/proc/zelldocs"}, 1, "'/proc/zelldocs' cannot be made"},
        {"a saves folder in the bundle", {"--documents", std::string(ZELL_GENERATED_CONTENT) + "/Documents"}, 2, "lies in the bundle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Refused refused = StartRefused(display, c.Words, run / "refused.log");
        EXPECT_TRUE(refused.Shown) << refused.Said;
        EXPECT_TRUE(refused.WaitedForIt);
        EXPECT_EQ(refused.Exit, c.Exit) << refused.Said;
        EXPECT_NE(refused.Said.find(c.Said), std::string::npos) << refused.Said;
    }
    XCloseDisplay(display);
}

}  // namespace
