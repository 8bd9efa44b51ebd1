#pragma once
// The one way the game and its programs open a file they read or append to. The open never blocks (a FIFO in a
// file's place is refused, not waited on), and the file is taken only when it is a regular file, or one of the
// other kinds its reader names (an option that may be a stream). Every read has a limit its reader names: a file
// over it is refused as damaged, and a stream is read no further than one byte past it. Each refusal says why, in
// words fit for a log line: "'PATH' is a FIFO, not a regular file", "'PATH' is 70000000 bytes, over its limit of
// 67108864".
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace Platform {

struct RegularFile {
    // Kinds a reader takes besides a regular file, or-ed together.
    enum Kinds : unsigned { OnlyRegular = 0, Fifo = 1u << 0, CharDevice = 1u << 1 };

    enum class Status {
        Read,      // taken and read whole
        Absent,    // no such file (or a folder on its way is a file)
        NotAFile,  // a folder, FIFO, device, socket or endless link where a file should be
        TooLarge,  // over the reader's limit
        // The system refused the open or the read for a reason that says nothing of what the file holds (no
        // permission, an I/O error, no descriptors or memory left).
        Failed,
    };

    struct Result {
        Status status = Status::Absent;
        std::string bytes;  // the contents when Read
        std::string why;    // empty when Read or Absent
        explicit operator bool() const { return status == Status::Read; }
        // There, but not to be taken as it is: a reader treats it as damaged.
        bool Damaged() const { return status == Status::NotAFile || status == Status::TooLarge; }
        // There, but not read: nothing is known of it, so it is neither damaged nor absent.
        bool Unreadable() const { return status == Status::Failed; }
    };

    // The whole file at path when it is one this reader takes and is no larger than limit bytes.
    static Result Read(const std::string& path, std::uint64_t limit, unsigned takes = OnlyRegular);
    // The same, in the form of AtomicFile::Read: the bytes, or nothing with why holding the reason (empty when
    // there is no file).
    static std::optional<std::string> Read(const std::string& path, std::uint64_t limit, std::string* why,
                                           unsigned takes = OnlyRegular);

    // Opens path with flags (O_RDONLY, or O_WRONLY|O_APPEND|O_CREAT...) without blocking, and keeps the descriptor
    // only when it is a kind this reader takes. Once taken the descriptor blocks as usual (a regular file never
    // does). Returns the descriptor, or -1 with status and why saying what was there.
    static int Open(const std::string& path, int flags, mode_t mode, unsigned takes, Status* status,
                    std::string* why);

    // "a regular file", "a folder", "a FIFO", "a character device", "a block device", "a socket", "a link"
    static const char* KindName(mode_t mode);

    // A path as a log line names it: in single quotes, each control character and the backslash written as an escape
    // ("\n", "\t", "\x1b", "\\"), so that no name splits a line or passes for another.
    static std::string Quoted(const std::string& path);
};

}  // namespace Platform
