/*
 * Checks the default bundle folder under the executable's, and that one set instead loses its
 * trailing slashes; the setting is shared, so the test ends on the default.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host/Folders.h"

TEST(Folders, BundleDefaultsToTheBuildsContentFolderAndCanBeSet) {
    namespace fs = std::filesystem;
    const fs::path expected = fs::path(Platform::Folders::Executable()) / "content";
    EXPECT_EQ(Platform::Folders::Bundle(), expected.string());
    Platform::Folders::SetBundle("/tmp/bundle//");
    EXPECT_EQ(Platform::Folders::Bundle(), "/tmp/bundle");
    Platform::Folders::SetBundle("");
    EXPECT_EQ(Platform::Folders::Bundle(), expected.string());
}
