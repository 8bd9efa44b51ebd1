// Only a regular file is ever replaced, and crash-safely; whatever else stands at an output's path is written in
// place or refused, and stays what it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/host/GLContext.h"
#include "platform/host/OutputFile.h"

namespace fs = std::filesystem;
using Platform::OutputFile;

namespace {

// mkdtemp fills in the X's and creates the folder in one step. If it fails, dir stays empty, which
// the first test checks before it writes anything. The destructor takes the error code form so
// that a failed removal does not throw.
struct Folder {
    fs::path dir;
    Folder() {
        std::string name = (fs::temp_directory_path() / "output-XXXXXX").string();
        if (mkdtemp(name.data())) dir = name;
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string operator/(const char* name) const { return (dir / name).string(); }
};

// A file that cannot be opened reads as an empty string, so a missing file shows up as a mismatch
// in the comparison.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Copies of /dev/null and /dev/full made in the test's folder, so that a fault replaces only these (making them
// needs the right to, as root has).
bool MakeDevice(const std::string& path, unsigned minor) { return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0; }

// lstat describes a link itself and not its target, so a replaced link would be noticed. For a
// path that does not exist the zeroed struct comes back, and two such results compare equal.
struct stat StatusOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

}  // namespace

TEST(OutputFileTest, ARegularFileIsReplacedWholeAndALinkIsFollowed) {
    Folder f;
    ASSERT_FALSE(f.dir.empty());
    std::ofstream(f / "old") << "old contents";
    // The inode number tells a file renamed into place from one overwritten where it stands; the
    // contents alone could not.
    const ino_t before = StatusOf(f / "old").st_ino;
    ASSERT_TRUE(OutputFile::Write(f / "old", "new"));
    EXPECT_EQ(Contents(f / "old"), "new");
    EXPECT_NE(StatusOf(f / "old").st_ino, before) << "written beside and renamed in, never over the old bytes";
    ASSERT_TRUE(OutputFile::Write(f / "made", "made"));
    EXPECT_EQ(Contents(f / "made"), "made");
    fs::create_symlink("old", f / "link");
    ASSERT_TRUE(OutputFile::Write(f / "link", "through the link"));
    EXPECT_TRUE(fs::is_symlink(f / "link"));
    EXPECT_EQ(Contents(f / "old"), "through the link");
    // Nothing is left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir), fs::directory_iterator()), 3);
}

TEST(OutputFileTest, AnOutputNotCommittedLeavesNothingAndTheOldFileStands) {
    Folder f;
    std::ofstream(f / "kept") << "kept";
    {
        OutputFile out(f / "kept");
        ASSERT_TRUE(out.Opened()) << out.Error();
        EXPECT_TRUE(out.Append("half"));
        // Once failed, the output cannot be committed, and the reason given here is the one Error
        // reports.
        out.Fail("the writer gave up");
        EXPECT_FALSE(out.Commit());
        EXPECT_EQ(out.Error(), "the writer gave up");
    }
    {
        // Leaving the block without a Commit must discard the bytes, with no call to Fail needed.
        OutputFile dropped(f / "kept");
        EXPECT_TRUE(dropped.Append("never committed"));
    }
    EXPECT_EQ(Contents(f / "kept"), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir), fs::directory_iterator()), 1);
}

TEST(OutputFileTest, WhatIsNotARegularFileIsRefusedOrWrittenInPlaceNeverReplaced) {
    Folder f;
    fs::create_directory(f / "folder");
    ASSERT_EQ(::mkfifo((f / "fifo").c_str(), 0644), 0);
    fs::create_symlink("nowhere", f / "dangling");
    if (!MakeDevice(f / "null", 3) || !MakeDevice(f / "full", 7)) GTEST_SKIP() << "no right to make device nodes";
    struct Case {
        const char* name;
        // What the caller accepts besides a regular file. The same "null" node is written under
        // Streams and refused under OnlyRegular.
        unsigned takes;
        bool written;
        std::string says;
    } cases[] = {
        {"folder", OutputFile::Streams, false, "Is a directory"},
        {"fifo", OutputFile::Streams, false, "a FIFO that no one reads"},
        {"dangling", OutputFile::Streams, false, "a link to nothing"},
        {"null", OutputFile::Streams, true, ""},
        {"full", OutputFile::Streams, false, "No space left on device"},
        {"null", OutputFile::OnlyRegular, false, "a character device, not a regular file"},
        {"fifo", OutputFile::OnlyRegular, false, "a FIFO, not a regular file"},
        {"missing/file", OutputFile::Streams, false, "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the write and compared after it: mode, inode and device number together
        // show that the same node still stands there, even where the write succeeded.
        const struct stat before = StatusOf(f / c.name);
        std::string why;
        EXPECT_EQ(OutputFile::Write(f / c.name, "bytes", &why, 0644, c.takes), c.written);
        EXPECT_EQ(why, c.says);
        const struct stat after = StatusOf(f / c.name);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
    }
    // The five are folder, fifo, dangling, null and full; the refused "missing/file" did not
    // create its parent either.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir), fs::directory_iterator()), 5) << "no file left beside";
}

// A FIFO that someone reads takes the contents in place, as a pipe does: a picture written to one arrives whole.
TEST(OutputFileTest, AFifoThatIsReadIsWrittenInPlace) {
    Folder f;
    ASSERT_EQ(::mkfifo((f / "fifo").c_str(), 0644), 0);
    // The reading end has to be open before the writer starts, since a FIFO without a reader is
    // refused. O_NONBLOCK lets it open with no writer there.
    const int reader = ::open((f / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string got;
    bool written = false;
    // Writing on a thread of its own lets this one empty the pipe meanwhile; a full pipe would
    // hold the writer up.
    std::thread writer([&] {
        const std::vector<uint8_t> pixels(size_t(64) * 64 * 4, 200);
        std::string why;
        written = Platform::WritePng(f / "fifo", 64, 64, pixels, &why);
        EXPECT_EQ(why, "");
    });
    // Until the writer has closed its end: then poll says so, and read finds nothing more.
    bool opened = false;
    for (;;) {
        pollfd p{reader, POLLIN, 0};
        ::poll(&p, 1, 100);
        char buffer[4096];
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n > 0) got.append(buffer, size_t(n)), opened = true;
        // A read of 0 means that no writer has the FIFO open, which is also so before the writer
        // arrives. It ends the loop only once bytes have come or poll reports a hang-up. A read of
        // -1, with a writer there but no bytes yet, goes round again.
        if (n == 0 && (opened || (p.revents & POLLHUP))) break;
    }
    // "written" is set by the thread, so it may be read only after the join.
    writer.join();
    ::close(reader);
    EXPECT_TRUE(written);
    // The first eight bytes are the PNG signature, so the stream arrived from its very start.
    EXPECT_EQ(got.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_TRUE(S_ISFIFO(StatusOf(f / "fifo").st_mode));
}
