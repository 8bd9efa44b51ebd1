#pragma once
// Runs the game headless on a Documents folder with an input script, ending with a screenshot, and reads
// screenshots back.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/Storage/KeyValueStore.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "platform/image/ImageDecoder.h"

namespace AppTest {

// The whole of a file (a run's log), empty when there is none.
inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Empties the Documents folder and seeds its save store with a player who has played before (the title's
// play button goes straight to the worlds); `more` sets further keys before the save.
inline void SeedDocuments(const std::filesystem::path& documents, const std::function<void()>& more = {}) {
    namespace Store = Quenby::Storage;
    std::filesystem::remove_all(documents);
    std::filesystem::create_directories(documents);
    Store::KeyValueStore::DocumentsPath = documents.string();
    Store::KeyValueStore::Initialize();
    Store::KeyValueStore::Set(ZellCore::Screens::TitleScreen::FirstPlayKey, true);
    if (more) more();
    Store::KeyValueStore::Save();
}

// Runs the game on a script file anywhere; options: more host options, e.g. "--content DIR"; its standard error
// goes to the log file when one is named. launcher: words the game's command starts with (another user's).
inline void RunGameScript(const std::filesystem::path& documents, const std::filesystem::path& script, int frames,
                          const std::filesystem::path& png, const std::string& options = "",
                          const std::filesystem::path& log = {}, const std::string& launcher = "") {
    std::filesystem::remove(png);
    // LeakSanitizer's tracer can crash at the exit of the many-threaded game process (it then exits 1 with no
    // leak found); leaks are looked for by the in-process game tests instead.
    const std::string command = std::string("SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 LSAN_OPTIONS=suppressions=") +
                                ZELL_SOURCE_DIR + "/tests/lsan.supp " + launcher + " \"" + ZELL_EXECUTABLE + "\" --headless --frames " + std::to_string(frames) +
                                " --documents \"" + documents.string() + "\" --input \"" + script.string() +
                                "\" --screenshot \"" + png.string() + "\" " + options +
                                (log.empty() ? std::string(" 2>/dev/null") : " 2>\"" + log.string() + "\"");
    const int status = std::system(command.c_str());
    // 127: the shell ran nothing (no such program, or one its user may not reach), which every later check would
    // only echo: said here, in one line.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        FAIL() << "the game did not start (status 127): '" << ZELL_EXECUTABLE << "' cannot be run"
               << (launcher.empty() ? std::string() : " by `" + launcher + "`");
    ASSERT_EQ(status, 0) << command;
}

// The same with a script of the app fixtures (tests/fixtures/app).
inline void RunGame(const std::filesystem::path& documents, const std::string& script, int frames,
                    const std::filesystem::path& png, const std::string& options = "") {
    RunGameScript(documents, std::filesystem::path(ZELL_FIXTURES_DIR) / "app" / script, frames, png, options);
}

// Host options that also write frame N of the run as the PNG (removed first), for each (N, PNG): the picture a
// run stopped at frame N ends on, taken on the way.
inline std::string ShotsAt(const std::vector<std::pair<int, std::filesystem::path>>& shots) {
    std::string options;
    for (const auto& [frame, png] : shots) {
        std::filesystem::remove(png);
        options += " --screenshot-at \"" + std::to_string(frame) + ":" + png.string() + "\"";
    }
    return options;
}

// A device the game runs as (its --device name), its screen in points, and its screenshots' pixels per point.
struct Device {
    const char* Name;
    int Width, Height;
    int PixelsPerPoint;
    bool Tablet() const { return PixelsPerPoint == 1; }  // only the tablet shows a point at one pixel
};

// Script lines of a tap at a fraction of the device's screen at a frame: down, then up two frames later.
inline std::string Tap(const Device& d, int frame, double fx, double fy) {
    const std::string at = " 0 " + std::to_string(int(fx * d.Width)) + " " + std::to_string(int(fy * d.Height)) + "\n";
    return std::to_string(frame) + " touch down" + at + std::to_string(frame + 2) + " touch up" + at;
}

// A loopback port of the kind (SOCK_STREAM, SOCK_DGRAM) that nothing holds now: taken free, then let go.
inline int FreeLoopbackPort(int kind) {
    const int s = ::socket(AF_INET, kind, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    if (s >= 0) ::close(s);
    return port;
}

inline Platform::DecodedImage Decode(const std::filesystem::path& png) {
    Platform::DecodedImage image;
    std::string error;
    EXPECT_TRUE(Platform::ImageDecoder::DecodeFile(png.string(), image, &error)) << error;
    return image;
}

// One run of the script to the last step's frame with a screenshot at each step's frame (folder/prefix NAME.png,
// kept for the eye): the pictures runs stopped at those frames end on, in step order. Standard error goes to the
// log file when one is named.
inline std::vector<Platform::DecodedImage> RunSteps(const std::filesystem::path& documents, const std::filesystem::path& script,
                                                    const std::vector<std::pair<const char*, int>>& steps,
                                                    const std::filesystem::path& folder, const std::string& prefix,
                                                    const std::string& options = "", const std::filesystem::path& log = {}) {
    std::vector<std::pair<int, std::filesystem::path>> shots;
    for (const auto& [name, frame] : steps) shots.emplace_back(frame, folder / (prefix + name + ".png"));
    const auto last = shots.back();
    shots.pop_back();
    RunGameScript(documents, script, last.first, last.second, options + ShotsAt(shots), log);
    shots.push_back(last);
    std::vector<Platform::DecodedImage> pictures;
    for (const auto& shot : shots) pictures.push_back(Decode(shot.second));
    return pictures;
}

// The colour (red, green, blue) of a picture's pixel; black past the picture's end.
inline std::array<int, 3> RgbAt(const Platform::DecodedImage& image, int x, int y) {
    const size_t i = (size_t(y) * size_t(image.PixelWidth) + size_t(x)) * 4;
    if (i + 2 >= image.Rgba.size()) return {0, 0, 0};
    return {image.Rgba[i], image.Rgba[i + 1], image.Rgba[i + 2]};
}

// Pixels whose colour differs between two pictures of one size.
inline size_t DifferingPixels(const Platform::DecodedImage& a, const Platform::DecodedImage& b) {
    size_t differing = 0;
    for (size_t i = 0; i + 2 < a.Rgba.size() && i + 2 < b.Rgba.size(); i += 4)
        if (a.Rgba[i] != b.Rgba[i] || a.Rgba[i + 1] != b.Rgba[i + 1] || a.Rgba[i + 2] != b.Rgba[i + 2]) ++differing;
    return differing;
}

// Not blank: many colours, and no one colour covering nearly everything.
inline bool LooksDrawn(const Platform::DecodedImage& image) {
    std::set<uint32_t> colours;
    uint32_t first = 0;
    size_t same = 0;
    for (size_t i = 0; i + 2 < image.Rgba.size(); i += 4) {
        const uint32_t c = uint32_t(image.Rgba[i]) << 16 | uint32_t(image.Rgba[i + 1]) << 8 | image.Rgba[i + 2];
        if (i == 0) first = c;
        if (c == first) ++same;
        if (colours.size() < 64) colours.insert(c);
    }
    const size_t pixels = image.Rgba.size() / 4;
    return colours.size() >= 16 && same < pixels * 9 / 10;
}

}  // namespace AppTest
