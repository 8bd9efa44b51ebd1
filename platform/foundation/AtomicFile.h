#pragma once
// Crash-safe whole-file writes: a temporary file beside the target, fsync, rename over the target, folder fsync.
// A reader sees the old file or the new one, never a mix. Every write has a temporary file of its own (a unique
// name beside the target), so two writers of one file, in one process or in two, never share one: the file ends
// as one writer's whole contents. The folder is created when missing (in the Documents folder, mode 0700). Files
// are read back with RegularFile.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>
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
    // Moves a damaged file aside as "<path>.damaged", or "<path>.damaged.N" when earlier ones are there (an earlier
    // one is never replaced); false when it cannot. aside, when given, then holds the name it went to.
    static bool KeepAside(const std::string& path, std::string* aside = nullptr);

    // A file this program keeps (and writes with Write), read back: its bytes, or nothing when there is none or when
    // what is there cannot be taken (not a regular file, over limit; see RegularFile). What is there is then set
    // aside (SetAside), so that the next Write makes the file anew and loses nothing. A file the system will not
    // let it read (no permission, an I/O error) is not damaged: it is left where it is, and no Write replaces it
    // until a read of it succeeds. said holds the line saying which; it is empty when all is well, and when that
    // line was said before.
    static std::optional<std::string> ReadKept(const std::string& path, std::uint64_t limit, std::string* said);
    // A kept file whose contents are damaged (why: what is wrong with them): set aside. Returns the line saying so,
    // "'PATH' is damaged (WHY); kept aside as 'PATH.damaged'", or that it could not be set aside (it is then left
    // as it is); empty when that line was said before.
    static std::string SetAside(const std::string& path, const std::string& why);
    // The same for what a statement naming path says is wrong with it ("'PATH' is a FIFO, not a regular file").
    static std::string SetAsideSaying(const std::string& path, const std::string& statement);
    // ReadKept and SetAside, saying their lines on standard error as "WHO: LINE".
    static std::optional<std::string> ReadKeptOrLog(const char* who, const std::string& path, std::uint64_t limit);
    static void SetAsideOrLog(const char* who, const std::string& path, const std::string& why);

    // Removes what interrupted writes (a killed process) left in folder: regular files "NAME.tmp.XXXXXX" whose NAME
    // is one this program writes there (ours says which), none else. Only for a folder no other process writes in.
    // Returns the names removed.
    static std::vector<std::string> RemoveLeftovers(const std::string& folder, const std::function<bool(const std::string&)>& ours);
    // Moves the regular file from to the path to, which must not be there (its folder is created when missing):
    // renamed where both lie on one file system, else written crash-safely at to (with from's mode) before from is
    // removed, so that a cut-short move leaves the whole file in one place or both. False (with the step, the file
    // and the system's reason in why) when it cannot; from is then where it was.
    static bool Move(const std::string& from, const std::string& to, std::uint64_t limit, std::string* why = nullptr);
};

}  // namespace Platform
