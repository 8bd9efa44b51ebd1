// What the unprivileged user the tests run things as may reach is asked of the system, and the answer is what a run
// as them meets: a checkout under a folder of mode 0700 (as /root is, and as mkdtemp makes) is out of their reach.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/platform/foundation/Unprivileged.h"

namespace {

namespace fs = std::filesystem;
using FoundationTest::Unprivileged;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A file under a folder of the tests' own at mode 0700 is named with that folder, and a run as the user cannot
// read it; opened to others, the folder keeps nobody out and the run reads it. A folder the user does not own is
// named itself when they are to write in it.
TEST(UnprivilegedTest, WhatTheUserCannotReachIsNamedWithTheFolderThatKeepsThemOut) {
    const auto nobody = Unprivileged::Find();
    if (!nobody || !nobody->Drops()) GTEST_SKIP() << "not run as root: nothing is done as another user";
    std::string why;
    const auto launcher = nobody->Launcher({{fs::temp_directory_path(), X_OK}}, why);
    if (!launcher) GTEST_SKIP() << why;
    std::string made = (fs::temp_directory_path() / "zell-private-XXXXXX").string();
    ASSERT_NE(::mkdtemp(made.data()), nullptr);
    const fs::path closed = made, checkout = closed / "checkout", file = checkout / "progress";
    ASSERT_EQ(fs::status(closed).permissions(), fs::perms::owner_all);
    fs::create_directory(checkout);
    std::ofstream(file) << "430 coins";
    fs::permissions(checkout, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    const std::string who = "nobody (uid " + std::to_string(nobody->User) + ")";
    const std::string read = *launcher + " cat " + Quoted(file) + " >/dev/null 2>&1";

    EXPECT_EQ(nobody->CannotReach({{checkout, X_OK}, {file, R_OK}}),
              who + " may not search the folder '" + closed.string() + "' (mode 0700, owner uid 0): Permission denied");
    EXPECT_NE(std::system(read.c_str()), 0);

    fs::permissions(closed, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
    EXPECT_EQ(nobody->CannotReach({{checkout, X_OK}, {file, R_OK}}), std::nullopt);
    EXPECT_EQ(std::system(read.c_str()), 0);
    EXPECT_EQ(nobody->CannotReach({{file, R_OK}, {checkout, W_OK | X_OK}}),
              who + " may not write in and search the folder '" + checkout.string() + "' (mode 0755, owner uid 0): Permission denied");
    EXPECT_EQ(nobody->CannotReach({{checkout / "none", F_OK}}),
              who + " may not find '" + (checkout / "none").string() + "': No such file or directory");
    fs::remove_all(closed);
}

}  // namespace
