#pragma once
// Crash-safe whole-file writes: a temporary file beside the target, fsync, rename over the target, folder fsync.
// A reader sees the old file or the new one, never a mix. The folder is created when missing.
#include <optional>
#include <string>
#include <sys/types.h>

namespace Platform {

struct AtomicFile {
    // Returns false (leaving any old file in place) when any step fails.
    static bool Write(const std::string& path, const std::string& bytes, mode_t mode = 0644);
    // The whole file, or nothing when it cannot be read.
    static std::optional<std::string> Read(const std::string& path);
    // Moves a damaged file aside as "<path>.damaged" (replacing an older one); false when it cannot.
    static bool KeepAside(const std::string& path);
};

}  // namespace Platform
