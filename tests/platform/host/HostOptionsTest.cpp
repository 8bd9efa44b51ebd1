/*
 * Feeds argument lists to the option parser and checks the parsed values or the refusal. A refused
 * list gives no options and leaves a message, which must name the option at fault so that the
 * player can find it. The tables hold bare pointers, as main receives them, so the strings behind
 * them have to stay alive while the parser runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/HostOptions.h"

using Platform::HostOptions;

// --screenshot-at FRAME:FILE, again for more shots; a frame past the run's end or a missing part is refused.
TEST(HostOptionsTest, ScreenshotsAtFramesOnTheWay) {
    std::string error;
    // Covers both spellings, the value as the next argument and the value after an equals sign.
    // The second shot is at frame 90 of 90, so the last frame is still allowed.
    const char* good[] = {"zell", "--frames", "90", "--screenshot-at", "30:a.png", "--screenshot-at=90:dir/b:c.png"};
    auto o = HostOptions::Parse(6, good, error);
    ASSERT_TRUE(o) << error;
    ASSERT_EQ(o->ScreenshotsAt.size(), 2u);
    EXPECT_EQ(o->ScreenshotsAt[0], std::make_pair(30, std::string("a.png")));
    // The split is at the first colon, so a file name may hold more of them: "90:dir/b:c.png"
    // gives 90 and "dir/b:c.png".
    EXPECT_EQ(o->ScreenshotsAt[1], std::make_pair(90, std::string("dir/b:c.png")));
    // Just one row sets --frames, to show that 21 is past a run of 20; the others are refused for
    // their own form, such as frame 0, a missing file or a path that names a folder.
    const std::vector<std::vector<const char*>> bad = {
        {"zell", "--screenshot-at"},          {"zell", "--screenshot-at", "a.png"}, {"zell", "--screenshot-at", "0:a.png"},
        {"zell", "--screenshot-at", "-1:a.png"}, {"zell", "--screenshot-at", "12:"},   {"zell", "--screenshot-at", ":a.png"},
        {"zell", "--frames", "20", "--screenshot-at", "21:a.png"}, {"zell", "--screenshot-at", "2:shots/"},
        {"zell", "--screenshot-at", "2:."}};
    for (const auto& args : bad) {
        EXPECT_FALSE(HostOptions::Parse(int(args.size()), args.data(), error)) << args.back();
        EXPECT_NE(error.find("--screenshot-at"), std::string::npos) << error;
    }
}

// Misuses the parser refuses, each naming its option: a value given twice where one is taken, a file or nothing
// where a folder is meant, a folder where a file is meant, an empty or bad value, an option it does not know.
TEST(HostOptionsTest, MisusesAreRefusedNamingTheOption) {
    namespace fs = std::filesystem;
    const fs::path file = fs::path(testing::TempDir()) / "host_options_file.txt";
    std::ofstream(file) << "a file";
    const std::string f = file.string();
    const std::string none = (fs::path(testing::TempDir()) / "host_options_none").string();
    // An earlier run may have left something at this path, and the rows below need it to be
    // absent.
    fs::remove_all(none);
    // The second part of each pair is text the message must contain, the option alone or a whole
    // sentence. The rows with a bad --screenshot path also give --frames, since a --screenshot
    // without it is refused as well, as the last row shows.
    const std::vector<std::pair<std::vector<const char*>, std::string>> bad = {
        {{"zell", "--frames", "5", "--frames", "6"}, "--frames"},
        {{"zell", "--frames=5", "--frames=5"}, "--frames"},
        {{"zell", "--device", "phone", "--device", "tablet"}, "--device"},
        {{"zell", "--cloud", f.c_str()}, "--cloud: '" + f + "' is not a folder"},
        {{"zell", "--pictures", f.c_str()}, "--pictures: '" + f + "' is not a folder"},
        {{"zell", "--cloud", none.c_str()}, "--cloud: '" + none + "' is not a folder"},
        {{"zell", "--pictures", none.c_str()}, "--pictures: '" + none + "' is not a folder"},
        {{"zell", "--frames", "1", "--screenshot", "x.png/"}, "--screenshot: 'x.png/' names a folder, not a file"},
        {{"zell", "--frames", "1", "--screenshot", "shots/."}, "--screenshot: 'shots/.' names a folder, not a file"},
        {{"zell", "--frames", "1", "--screenshot", ".."}, "--screenshot: '..' names a folder, not a file"},
        {{"zell", "--documents", ""}, "--documents"},
        {{"zell", "--frames", "0"}, "--frames"},
        {{"zell", "--frames", "0x10"}, "--frames"},
        {{"zell", "--device", "watch"}, "--device"},
        {{"zell", "--location", "91,0"}, "--location"},
        {{"zell", "--speed", "3"}, "--speed"},
        {{"zell", "--screenshot", "a.png"}, "--screenshot"},
    };
    for (const auto& [args, option] : bad) {
        std::string error;
        EXPECT_FALSE(HostOptions::Parse(int(args.size()), args.data(), error)) << args.back();
        EXPECT_NE(error.find(option), std::string::npos) << args.back() << ": " << error;
    }
    // Folders that are there.
    std::string error;
    const std::string folder = (fs::path(testing::TempDir()) / "host_options_cloud").string();
    // The parser does not create a missing folder, so it has to exist first.
    fs::create_directories(folder);
    const std::string pictures = testing::TempDir();
    const char* good[] = {"zell", "--cloud", folder.c_str(), "--pictures", pictures.c_str(), "--frames", "3",
                          "--location", "51.5,-0.12", "--headless"};
    auto o = HostOptions::Parse(10, good, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->Frames, 3);
    EXPECT_TRUE(o->Headless);
    // The location is optional, so its presence is settled before it is dereferenced.
    ASSERT_TRUE(o->Location);
    EXPECT_DOUBLE_EQ(o->Location->second, -0.12);
}
