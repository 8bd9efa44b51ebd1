#pragma once
// The one way the game and its programs write a file they are told to write. Only a regular file is ever replaced,
// and crash-safely: the new contents go to a file of their own beside it (NAME.tmp.XXXXXX), are flushed to disk,
// renamed over it and the folder flushed, so a reader sees the old file or the new one, never a mix. A link is
// followed: the file it names is replaced, the link stays. Whatever else stands at the path is never replaced: a
// character device, or a FIFO that someone reads, is written in place (when the writer takes streams; a full
// device fails with its reason); a folder, a block device, a socket, a FIFO that no one reads and a link to nothing
// are refused. The folder must exist.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace Platform {

class OutputFile {
public:
    // Kinds a writer takes besides a regular file.
    enum Kinds : unsigned { OnlyRegular = 0, Streams = 1 };

    // Opens the output: a new file beside a regular one (or where none is yet), or the stream itself. Opened() says
    // whether it could; Error() why not.
    explicit OutputFile(std::string path, mode_t mode = 0644, unsigned takes = Streams);
    // An output not committed leaves nothing behind: its new file is removed (a stream has had what was written).
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool Opened() const { return fd_ >= 0; }
    // The descriptor the contents go to, for a library that writes to one itself (it must not close it).
    int Descriptor() const { return fd_; }
    // Whether the contents go straight to a stream, which no later step can take back.
    bool InPlace() const { return inPlace_; }
    // The regular file that is to be replaced (the path with its links resolved), or the stream's path.
    const std::string& Target() const { return target_; }

    // Writes bytes after those written so far; false, with Error(), once any write failed.
    bool Append(std::string_view bytes);
    // Records a failure of the writer's own (a library that could not write): Commit then fails with this reason.
    void Fail(const std::string& reason);
    // Flushes the contents and puts them in place; false with Error() (and nothing replaced) when any step failed.
    bool Commit();
    // Why the output could not be opened or written: the system's words ("Is a directory", "No space left on
    // device") or what stood at the path ("a FIFO that no one reads").
    const std::string& Error() const { return error_; }

    // The whole of bytes as the file at path, in one call; false with why.
    static bool Write(const std::string& path, std::string_view bytes, std::string* why = nullptr, mode_t mode = 0644,
                      unsigned takes = Streams);

private:
    void Failed(int error);
    void Discard();

    std::string path_, target_, temp_, error_;
    int fd_ = -1;
    bool inPlace_ = false, committed_ = false;
};

}  // namespace Platform
