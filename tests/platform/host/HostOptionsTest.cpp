#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/HostOptions.h"

using Platform::HostOptions;

// --screenshot-at FRAME:FILE, again for more shots; a frame past the run's end or a missing part is refused.
TEST(HostOptionsTest, ScreenshotsAtFramesOnTheWay) {
    std::string error;
    const char* good[] = {"zell", "--frames", "90", "--screenshot-at", "30:a.png", "--screenshot-at=90:dir/b:c.png"};
    auto o = HostOptions::Parse(6, good, error);
    ASSERT_TRUE(o) << error;
    ASSERT_EQ(o->ScreenshotsAt.size(), 2u);
    EXPECT_EQ(o->ScreenshotsAt[0], std::make_pair(30, std::string("a.png")));
    EXPECT_EQ(o->ScreenshotsAt[1], std::make_pair(90, std::string("dir/b:c.png")));
    const std::vector<std::vector<const char*>> bad = {
        {"zell", "--screenshot-at"},          {"zell", "--screenshot-at", "a.png"}, {"zell", "--screenshot-at", "0:a.png"},
        {"zell", "--screenshot-at", "-1:a.png"}, {"zell", "--screenshot-at", "12:"},   {"zell", "--screenshot-at", ":a.png"},
        {"zell", "--frames", "20", "--screenshot-at", "21:a.png"}};
    for (const auto& args : bad) {
        EXPECT_FALSE(HostOptions::Parse(int(args.size()), args.data(), error)) << args.back();
        EXPECT_NE(error.find("--screenshot-at"), std::string::npos) << error;
    }
}
