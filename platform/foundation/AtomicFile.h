#pragma once
// Crash-safe whole-file writes: a temporary file beside the target, fsync, rename over the target, folder fsync.
// A reader sees the old file or the new one, never a mix. Every write has a temporary file of its own (a unique
// name beside the target), so two writers of one file, in one process or in two, never share one: the file ends
// as one writer's whole contents. The folder is created when missing.
#include <optional>
#include <string>
#include <sys/types.h>

namespace Platform {

struct AtomicFile {
    // Returns false (leaving any old file in place, and no temporary file) when any step fails; why, when given,
    // then says which step, on which file, and the system's reason.
    static bool Write(const std::string& path, const std::string& bytes, mode_t mode = 0644, std::string* why = nullptr);
    // True the first time writes of path fail for this reason since path was last written: a writer that logs its
    // failures says each one once, not at every retry.
    static bool FirstFailure(const std::string& path, const std::string& why);
    // Write, and when it fails "WHO: <why>" on standard error, once per reason and file (FirstFailure).
    static bool WriteOrLog(const char* who, const std::string& path, const std::string& bytes, mode_t mode = 0644);
    // The whole file, or nothing when it cannot be read; why, when given, then holds the reason, or stays empty
    // when there is no file.
    static std::optional<std::string> Read(const std::string& path, std::string* why = nullptr);
    // Moves a damaged file aside as "<path>.damaged", or "<path>.damaged.N" when earlier ones are there (an earlier
    // one is never replaced); false when it cannot.
    static bool KeepAside(const std::string& path);
};

}  // namespace Platform
