#pragma once
// The game's bundle with the level maker's short courses (ZELL_SHORT_COURSE) in place of race levels: a folder
// of links made once per test process, so that a race runs to its results panel in a few seconds.
#include <filesystem>

namespace AppTest {

// Links to the entry of over where it has one, else to base's (folders in both are merged the same way).
inline void LinkOver(const std::filesystem::path& base, const std::filesystem::path& over, const std::filesystem::path& out) {
    namespace fs = std::filesystem;
    fs::create_directories(out);
    for (const fs::path& from : {over, base})
        for (const auto& entry : fs::directory_iterator(from)) {
            const fs::path name = entry.path().filename();
            if (fs::exists(fs::symlink_status(out / name))) continue;
            if (from == over && entry.is_directory() && fs::is_directory(base / name)) LinkOver(base / name, entry.path(), out / name);
            else fs::create_symlink(entry.path(), out / name);
        }
}

// Makes the bundle in folder, anew.
inline void MakeShortCourseBundle(const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
    LinkOver(ZELL_GENERATED_CONTENT, ZELL_SHORT_COURSE, folder);
}

}  // namespace AppTest
