#include <gtest/gtest.h>
#include <png.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/Screens/Frontend/TitleScreen.h"
#include "platform/analytics/AnalyticsClient.h"
#include "tests/app/HeadlessRun.h"
#include "tools/sdkserver/SdkServer.h"

namespace {

namespace fs = std::filesystem;

// The phone's picture: 480 x 320 points at scale 2, landscape.
constexpr int Scale = 2;
constexpr int Width = 960, Height = 640;

// The overlay's clear parts may still shift a channel by a step or two as they are blended over the game.
constexpr int Tolerance = 6;

// The title's sparkles take random sizes each run: the ring they turn on (100 points around the logo, give or take
// a sparkle) is left out of the comparisons.
bool InSparkleRing(int x, int y) {
    const float dx = float(x) / Scale - 240, dy = float(y) / Scale - 120;
    const float d = std::sqrt(dx * dx + dy * dy);
    return d > 100 - 32 && d < 100 + 32;
}

// Where two pictures differ: the bounding box (pixels) and how many pixels.
struct Difference {
    int left = Width, top = Height, right = -1, bottom = -1;
    size_t pixels = 0;
    bool empty() const { return pixels == 0; }
    int width() const { return empty() ? 0 : right - left + 1; }
    int height() const { return empty() ? 0 : bottom - top + 1; }
};

// Only inside the box, when one is given.
Difference Compare(const Platform::DecodedImage& a, const Platform::DecodedImage& b, const Difference* within = nullptr) {
    Difference d;
    EXPECT_EQ(a.Rgba.size(), b.Rgba.size());
    if (a.Rgba.size() != b.Rgba.size() || a.PixelWidth != Width) return d;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            if (InSparkleRing(x, y)) continue;
            if (within && (x < within->left || x > within->right || y < within->top || y > within->bottom)) continue;
            const size_t i = (size_t(y) * Width + size_t(x)) * 4;
            const auto near = [&](size_t c) { return std::abs(int(a.Rgba[c]) - int(b.Rgba[c])) <= Tolerance; };
            if (near(i) && near(i + 1) && near(i + 2)) continue;
            ++d.pixels;
            d.left = std::min(d.left, x);
            d.right = std::max(d.right, x);
            d.top = std::min(d.top, y);
            d.bottom = std::max(d.bottom, y);
        }
    return d;
}

std::string Describe(const Difference& d) {
    std::ostringstream s;
    s << d.pixels << " pixels in (" << d.left << ", " << d.top << ") .. (" << d.right << ", " << d.bottom << ")";
    return s.str();
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The bytes of a grey PNG of 8192 x 8192 pixels; its rows differ, but compress to a few kilobytes.
std::string HugePng() {
    constexpr int Side = 8192;
    const fs::path path = fs::path(ZELL_RUN_DIR) / ("huge-" + std::to_string(::getpid()) + ".png");
    FILE* f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, Side, Side, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(Side);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) row[size_t(x)] = uint8_t(x + y);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    fs::remove(path);
    return bytes;
}

// Touch lines of a script: a tap, and a drag in steps of one frame.
std::string Tap(int frame, float x, float y) {
    std::ostringstream s;
    s << frame << " touch down 0 " << x << " " << y << "\n" << frame + 2 << " touch up 0 " << x << " " << y << "\n";
    return s.str();
}

std::string Drag(int frame, float x0, float y0, float x1, float y1, int steps) {
    std::ostringstream s;
    s << frame << " touch down 0 " << x0 << " " << y0 << "\n";
    for (int i = 1; i <= steps; ++i)
        s << frame + i << " touch move 0 " << x0 + (x1 - x0) * float(i) / float(steps) << " "
          << y0 + (y1 - y0) * float(i) / float(steps) << "\n";
    s << frame + steps + 1 << " touch up 0 " << x1 << " " << y1 << "\n";
    return s.str();
}

// The start-up scene cut short by Enter: the title is up and the SDK's pull tab has settled by TitleFrame.
const std::string SkipStartup = "260 key down Enter\n262 key up Enter\n";
constexpr int TitleFrame = 380;

class SdkRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto keys = SdkServer::Keys::Read(ZELL_SDKSERVER_KEYS);
        ASSERT_TRUE(keys);
        server = new SdkServer::Server(ZELL_SDKSERVER_FIXTURES, ZELL_SDKSERVER_CERT, ZELL_SDKSERVER_KEY, *keys);
        ASSERT_TRUE(server->Start(0));
        // The same game without the SDK's theme, so with no pull tab: the pictures to compare with.
        fs::remove_all(Themeless());
        fs::create_directories(Themeless());
        for (const auto& entry : fs::directory_iterator(ZELL_GENERATED_CONTENT))
            if (entry.path().filename() != ZELL_THEME_ARCHIVE) fs::create_symlink(entry.path(), Themeless() / entry.path().filename());
    }
    static void TearDownTestSuite() {
        server->Stop();
        delete server;
        server = nullptr;
        fs::remove_all(Themeless());
    }
    // Each test process has its own (the tests run side by side).
    static fs::path Themeless() { return fs::path(ZELL_RUN_DIR) / ("themeless-" + std::to_string(::getpid())); }
    static std::string Online() { return "--sdk-server 127.0.0.1:" + std::to_string(server->Port()); }
    static std::string WithoutTheme() { return Online() + " --content \"" + Themeless().string() + "\""; }

    // One run of the script on fresh Documents to the last step's frame, with a picture at each step's frame (NAME.png
    // for the eye), in step order; the game's log is the run's NAME.log.
    std::vector<Platform::DecodedImage> RunSteps(const std::string& name, const std::string& script,
                                                 const std::vector<std::pair<const char*, int>>& steps, const std::string& options) {
        documents = fs::path(ZELL_RUN_DIR) / ("documents-" + name);
        AppTest::SeedDocuments(documents);
        const fs::path scriptFile = fs::path(ZELL_RUN_DIR) / (name + ".txt");
        std::ofstream(scriptFile) << script;
        log = fs::path(ZELL_RUN_DIR) / (name + ".log");
        auto images = AppTest::RunSteps(documents, scriptFile, steps, ZELL_RUN_DIR, "sdk_", options, log);
        for (const auto& image : images) {
            EXPECT_EQ(image.PixelWidth, Width);
            EXPECT_EQ(image.PixelHeight, Height);
        }
        return images;
    }
    // One step: the picture of the script run to the frame, kept as NAME.png; the game's log is NAME.log.
    Platform::DecodedImage Run(const std::string& name, const std::string& script, int frames, const std::string& options) {
        return RunSteps(name, script, {{name.c_str(), frames}}, options).at(0);
    }
    // The game's analytics events of the last run (one JSON line each).
    std::string Analytics() const { return ReadFile(documents / Platform::AnalyticsClient::FileName); }
    std::string Log() const { return ReadFile(log); }

    static inline SdkServer::Server* server = nullptr;
    fs::path documents, log;
};

// The title's buttons and the world and level to race (points).
constexpr float PlayX = 0.35f * 480, PlayY = 0.775f * 320;
constexpr float VersusX = 0.65f * 480, VersusY = 0.775f * 320;
constexpr float ShopX = 0.85f * 480, ShopY = 0.15f * 320;
const std::string ToTheRace = Tap(0, 240, 144) + Tap(70, 48, 43);
const char* const ShopOpened = ZellCore::Screens::TitleScreen::ShopOpenedEvent;

// The script's lines with their frames moved on by the offset.
std::string Later(const std::string& lines, int offset) {
    std::istringstream in(lines);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int frame = 0;
        std::string rest;
        fields >> frame;
        std::getline(fields, rest);
        out << frame + offset << rest << "\n";
    }
    return out.str();
}

// The skins a run's log says its theme lacks, but for those the SDK only asks after to learn what the theme has
// (its capabilities and its optional backgrounds): a theme may leave them out.
std::vector<std::string> MissingSkins(const std::string& log) {
    static const std::set<std::string> optional = {
        "form_switchpicturetwoline", "find_friends_images", "group_footer", "globalnav_landscape", "globalnav_portrait",
        "globalbackground_landscape", "globalbackground_portrait", "ipad_background"};
    std::vector<std::string> missing;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const size_t end = line.find(".ctd not found in theme"), start = line.rfind('/', end);
        if (end == std::string::npos || start == std::string::npos) continue;
        const std::string skin = line.substr(start + 1, end - start - 1);
        const bool tabletTrimlet = skin.rfind("vellumintrimlet_", 0) == 0 && skin.size() > 5 && skin.ends_with("_ipad");
        if (!optional.count(skin) && !tabletTrimlet) missing.push_back(skin);
    }
    return missing;
}

// The colour of the tab strip's status dot (16 points, 204 points in and 8 down from the strip's top left, as the
// theme places it), from its middle: 1 green (online), 0 red (offline), -1 neither.
int DotColour(const Platform::DecodedImage& image, const Difference& tab) {
    int counts[3] = {0, 0, 0};
    for (int y = tab.top + 12 * Scale; y < tab.top + 20 * Scale && y < Height; ++y)
        for (int x = tab.left + 208 * Scale; x < tab.left + 216 * Scale && x < Width; ++x) {
            const size_t i = (size_t(y) * Width + size_t(x)) * 4;
            for (int c = 0; c < 3; ++c) {
                const int v = image.Rgba[i + c], o1 = image.Rgba[i + (c + 1) % 3], o2 = image.Rgba[i + (c + 2) % 3];
                if (v > 120 && v > o1 + 60 && v > o2 + 60) ++counts[c];
            }
        }
    if (counts[1] > 40 && counts[1] > 4 * counts[0]) return 1;
    if (counts[0] > 40 && counts[0] > 4 * counts[1]) return 0;
    return -1;
}

TEST_F(SdkRunTest, TheTitlesPullTabOpensOverTheGameTakesTheTouchesOnItClosesAndGoesWhenARaceStarts) {
    // Each state of the walk is a picture of a run at that frame, beside the game without the SDK at that frame.
    constexpr int Opened = TitleFrame + 90, Pressed = Opened + 70, Linked = Pressed + 70, Closed = Linked + 70, Racing = Closed + 240;
    // Touches beside the tab reach the game: the play button, a world and a level start the race.
    const std::string race = Tap(Closed, PlayX, PlayY) + Later(ToTheRace, Closed + 70);
    const auto bare = RunSteps("bare", SkipStartup + race,
                               {{"1_banner_bare", TitleFrame}, {"2_full_bare", Opened}, {"3_pressed_bare", Pressed},
                                {"3_linked_bare", Linked}, {"4_closed_bare", Closed}, {"5_race_bare", Racing}},
                               WithoutTheme());
    ASSERT_EQ(bare.size(), 6u);
    const auto bannerPicture = Run("1_banner", SkipStartup, TitleFrame, Online());
    const Difference banner = Compare(bannerPicture, bare[0]);
    SCOPED_TRACE("banner: " + Describe(banner));
    // The tab and its banner row stand on the bottom edge, centred, over less than half the screen.
    ASSERT_FALSE(banner.empty());
    EXPECT_EQ(banner.bottom, Height - 1);
    EXPECT_LT(banner.height(), Height / 2);
    EXPECT_NEAR(banner.left + banner.right, Width, 2 * Scale * 6);
    EXPECT_GT(banner.pixels, size_t(banner.width() * banner.height() / 2));
    // Online, the tab's status dot is green.
    EXPECT_EQ(DotColour(bannerPicture, banner), 1);
    // The theme has every skin the SDK draws with, and sizes for its texts.
    EXPECT_EQ(MissingSkins(Log()), std::vector<std::string>{});
    EXPECT_EQ(Log().find("no font size"), std::string::npos);

    // A short drag up the banner row raises the full page on the newsfeed, still on the bottom edge, over the
    // two-player button.
    const float rowY = float(banner.top) / Scale + 32 + 20;
    std::string walk = SkipStartup + Drag(TitleFrame, 240, rowY, 240, rowY - 24, 6);
    const Difference full = Compare(Run("2_full", walk, Opened, Online()), bare[1]);
    SCOPED_TRACE("full: " + Describe(full));
    EXPECT_EQ(full.bottom, Height - 1);
    EXPECT_LT(full.top, banner.top - 40 * Scale);
    EXPECT_LT(float(full.top) / Scale, VersusY - 40);
    EXPECT_NEAR(full.left, banner.left, Scale * 2);
    EXPECT_NEAR(full.right, banner.right, Scale * 2);

    // The rest of the walk is one run with a picture at each state: a touch on the page, a tap on a row's link, the
    // tab that closes it, and the race.
    walk += Tap(Opened, VersusX, VersusY);
    walk += Tap(Pressed, 240, float(full.top) / Scale + 32 + 44 + 22);
    walk += Tap(Linked, 240, float(full.top) / Scale + 16);
    const auto states = RunSteps("5_race", walk + race, {{"3_pressed", Pressed}, {"3_linked", Linked}, {"4_closed", Closed}, {"5_race", Racing}},
                                 Online());
    ASSERT_EQ(states.size(), 4u);
    const auto& pressedPicture = states[0];
    const auto& linkedPicture = states[1];

    // A touch on the page is the page's: the two-player button beneath it does nothing (no notice, no screen
    // change), so the picture differs from the bare game in the page's box only.
    const Difference pressed = Compare(pressedPicture, bare[2]);
    SCOPED_TRACE("pressed: " + Describe(pressed));
    EXPECT_EQ(pressed.top, full.top);
    EXPECT_EQ(pressed.left, full.left);
    EXPECT_EQ(pressed.right, full.right);

    // The newsfeed's second row links to the racing tips: a tap on it brings that page into the same box.
    EXPECT_NE(Log().find("race_tips.cuid"), std::string::npos);
    // Inside the page's box (opaque over the moving title) the page has changed.
    const Difference linked = Compare(linkedPicture, pressedPicture, &full);
    SCOPED_TRACE("linked, against the inbox: " + Describe(linked));
    EXPECT_GT(linked.pixels, size_t(full.width() * full.height() / 50));
    const Difference linkedBox = Compare(linkedPicture, bare[3]);
    EXPECT_NEAR(linkedBox.top, full.top, 1);  // the back bar's edge may blend one row higher
    EXPECT_EQ(linkedBox.left, full.left);
    EXPECT_EQ(linkedBox.right, full.right);

    // The tab closes it: the page slides down and only the tab strip stays on the edge.
    const Difference closed = Compare(states[2], bare[4]);
    SCOPED_TRACE("closed: " + Describe(closed));
    EXPECT_EQ(closed.bottom, Height - 1);
    EXPECT_LE(closed.height(), 34 * Scale);

    // The screen change to the race takes the pull tab away: the race looks as it does without the SDK.
    EXPECT_NE(Log().find("--> deactivateVelluminUI"), std::string::npos);
    EXPECT_TRUE(AppTest::LooksDrawn(states[3]));
    // The race's own sparks are random; where the tab stood little differs, nothing like the tab's own picture.
    const Difference raced = Compare(states[3], bare[5], &banner);
    SCOPED_TRACE("race, where the tab stood: " + Describe(raced));
    EXPECT_LT(raced.pixels, banner.pixels / 20);
}

TEST_F(SdkRunTest, AChangedNewsfeedsLiteBannerShowsForItsTwoSecondsAgainFromTheCacheAndPlayStartsTheGameBesideIt) {
    // One lite banner, 44 points high, shown for two seconds.
    const std::string base = "https://127.0.0.1:" + std::to_string(server->Port()) + "/lite/";
    server->SetRoute("/lite/newsfeed.cuid",
                     {200, R"({"meta": {"type": "uidesc", "timestamp": 1370088000}, "data": {"title": "News", "uitype": "plaintable",
                           "cache": "basedata", "groups": [{"items": [{"type": "lite_banner", "image": ")" +
                               base + R"(images/banner.png", "height": 88, "delay": 2, "href": ")" + base + R"(inbox.cuid"}]}]}})",
                      "application/json", "", {}});
    // One run shows it, lets it close and taps the tab at TitleFrame + 150; the same beside it without the SDK.
    const size_t fetches = server->Count("/lite/newsfeed.cuid");
    const std::string again = SkipStartup + Tap(TitleFrame + 150, 240, 320 - 16);
    const auto pictures =
        RunSteps("6_reopened", again, {{"6_shown", TitleFrame}, {"6_closed", TitleFrame + 150}, {"6_reopened", TitleFrame + 200}}, Online());
    const auto bare = RunSteps("6_bare", again, {{"6_bare", TitleFrame}, {"6_closed_bare", TitleFrame + 150}, {"6_reopened_bare", TitleFrame + 200}},
                               WithoutTheme());
    ASSERT_EQ(pictures.size(), 3u);
    ASSERT_EQ(bare.size(), 3u);
    const Difference shown = Compare(pictures[0], bare[0]);
    SCOPED_TRACE("shown: " + Describe(shown));
    // The strip and its 44-point banner on the bottom edge.
    EXPECT_EQ(shown.bottom, Height - 1);
    EXPECT_NEAR(shown.height(), (32 + 44) * Scale, 2 * Scale);
    // Two and a half seconds on it has closed to its tab (a banner of five seconds would still show).
    const Difference closed = Compare(pictures[1], bare[1]);
    SCOPED_TRACE("closed: " + Describe(closed));
    EXPECT_EQ(closed.bottom, Height - 1);
    EXPECT_LE(closed.height(), 34 * Scale);
    // The tab opens it again from the cache (the run's one request was the first showing), at the banner's height.
    const Difference reopened = Compare(pictures[2], bare[2]);
    SCOPED_TRACE("reopened: " + Describe(reopened));
    EXPECT_EQ(server->Count("/lite/newsfeed.cuid"), fetches + 1);
    EXPECT_NEAR(reopened.height(), (32 + 44) * Scale, 2 * Scale);
    // Play, its middle under the clear strip beside the tab, starts the game while the banner shows.
    Run("6_play", SkipStartup + Tap(TitleFrame, PlayX, PlayY), TitleFrame + 90, Online());
    EXPECT_NE(Log().find("--> deactivateVelluminUI"), std::string::npos);
    server->ClearRoutes();
}

// A banner of 8192 x 8192 pixels, far beyond the 600 x 480 the newsfeed asks for, is refused from its header off the
// main thread: the run beside the one with the normal banner reaches the same frame with the title as it is without
// the SDK, the tab (waiting for a banner it cannot show) at most in its place.
TEST_F(SdkRunTest, ABannerFarBeyondTheSizeAskedIsRefusedAndTheRunKeepsThePaceOfOneWithTheNormalBanner) {
    const std::string base = "https://127.0.0.1:" + std::to_string(server->Port()) + "/lite/";
    server->SetRoute("/lite/newsfeed.cuid",
                     {200, R"({"meta": {"type": "uidesc", "timestamp": 1370088000}, "data": {"title": "News", "uitype": "plaintable",
                           "cache": "basedata", "groups": [{"items": [{"type": "lite_banner", "image": ")" +
                               base + R"(images/banner.png", "height": 88, "delay": 10, "href": ")" + base + R"(inbox.cuid"}]}]}})",
                      "application/json", "", {}});
    const auto bare = Run("7_bare", SkipStartup, TitleFrame, WithoutTheme());
    const Difference normal = Compare(Run("7_banner", SkipStartup, TitleFrame, Online()), bare);
    EXPECT_NE(Log().find("newsfeed.cuid?maxHeight=480&maxWidth=600"), std::string::npos);
    EXPECT_EQ(Log().find("not taken"), std::string::npos);
    ASSERT_FALSE(normal.empty());

    server->SetRoute("/lite/images/banner.png", {200, HugePng(), "image/png", "", {}});
    const auto hugePicture = Run("7_huge_banner", SkipStartup, TitleFrame, Online());
    EXPECT_NE(Log().find("picture from " + base + "images/banner.png not taken: picture of 8192 x 8192 is beyond the 1200 x 960 taken"),
              std::string::npos);
    EXPECT_TRUE(AppTest::LooksDrawn(hugePicture));
    const Difference huge = Compare(hugePicture, bare);
    SCOPED_TRACE("normal: " + Describe(normal) + ", huge: " + Describe(huge));
    if (!huge.empty()) {
        EXPECT_GE(huge.top, normal.top);
        EXPECT_GE(huge.left, normal.left);
        EXPECT_LE(huge.right, normal.right);
    }
    server->ClearRoutes();
}

// A server slow to answer changes no frame of a headless run: here the banner's picture is held (until the server
// lets it go, ten seconds of the machine's time on), and the title with its tab is the same picture as where it came
// at once. The run's clock stands meanwhile.
TEST_F(SdkRunTest, AServerSlowToAnswerChangesNoFrameOfAHeadlessRun) {
    const auto onTime = Run("8_on_time", SkipStartup, TitleFrame, Online());
    server->HoldAnswers("/lite/images/banner.png");
    const auto late = Run("8_late", SkipStartup, TitleFrame, Online());
    server->ReleaseAnswers();
    EXPECT_NE(Log().find("kicking off GET for <VLImageData"), std::string::npos) << "the picture was never asked for";
    const Difference difference = Compare(late, onTime);
    EXPECT_TRUE(difference.empty()) << Describe(difference);
}

TEST_F(SdkRunTest, WithTheServerDownTheTitleStaysUsableAndTheTabShowsItselfOffline) {
    // No server on the port, and then no network at all: the shop button still opens the shop.
    for (const std::string& options :
         {std::string("--sdk-server 127.0.0.1:") + std::to_string(AppTest::FreeLoopbackPort(SOCK_STREAM)), Online() + " --offline"}) {
        SCOPED_TRACE(options);
        const std::string name = options.find("offline") != std::string::npos ? "offline" : "server_down";
        const auto bare = Run(name + "_bare", SkipStartup, TitleFrame, WithoutTheme());
        // The title at TitleFrame, then a tap on the shop button.
        const std::string shop = name + "_shop";
        const auto run = RunSteps(shop, SkipStartup + Tap(TitleFrame, ShopX, ShopY), {{name.c_str(), TitleFrame}, {shop.c_str(), TitleFrame + 10}},
                                  options);
        ASSERT_EQ(run.size(), 2u);
        const auto& picture = run[0];
        const Difference tab = Compare(picture, bare);
        SCOPED_TRACE(Describe(tab));
        if (!tab.empty()) {
            // What stands of the tab is on the bottom edge with its red dot.
            EXPECT_EQ(tab.bottom, Height - 1);
            EXPECT_EQ(DotColour(picture, tab), 0);
        }
        EXPECT_NE(Analytics().find(ShopOpened), std::string::npos);
    }
}

}  // namespace
