#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "platform/foundation/Identifiers.h"
#include "platform/foundation/RegularFile.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

// The fresh identifier in the name keeps runs side by side out of each other's folders. Removal on
// destruction takes the links themselves and not what they point to, so the links to devices do no
// harm.
struct Folder {
    fs::path dir = fs::temp_directory_path() / ("regular-" + Uuid::NewString());
    Folder() { fs::create_directories(dir); }
    ~Folder() { fs::remove_all(dir); }
    std::string operator/(const char* name) const { return (dir / name).string(); }
};

// An ASSERT needs a function that returns void, and a failure here leaves only this helper: the
// calling test goes on and fails at its own checks.
void MakeFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
}

}  // namespace

// Whatever stands in a file's place, a read returns at once and says what was there.
TEST(RegularFile, ReadsOnlyARegularFileWithinItsLimit) {
    Folder f;
    MakeFile(f / "plain", "hello");
    fs::create_directory(f / "folder");
    ASSERT_EQ(::mkfifo((f / "fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", f / "zero");
    fs::create_symlink("/dev/urandom", f / "urandom");
    // The relative target is looked up in the link's own folder, so the link leads back to itself.
    fs::create_symlink("loop", f / "loop");
    MakeFile(f / "sparse", "");
    // The cast comes before the shift because 3 << 30 is 3221225472, more than a 32-bit int holds.
    fs::resize_file(f / "sparse", std::uintmax_t(3) << 30);  // sparse: no disk, no time
    MakeFile(f / "edge", std::string(10, 'x'));

    struct Case {
        const char* name;
        std::uint64_t limit;
        RegularFile::Status status;
        const char* why;
    };
    // The two "edge" rows pin the limit as inclusive: 10 bytes pass a limit of 10 and fail a limit
    // of 9. "missing" is the one row that is neither read nor given a message.
    const Case cases[] = {
        {"plain", 5, RegularFile::Status::Read, ""},
        {"edge", 10, RegularFile::Status::Read, ""},
        {"edge", 9, RegularFile::Status::TooLarge, "is 10 bytes, over its limit of 9"},
        {"missing", 5, RegularFile::Status::Absent, ""},
        {"folder", 5, RegularFile::Status::NotAFile, "is a folder, not a regular file"},
        {"fifo", 5, RegularFile::Status::NotAFile, "is a FIFO, not a regular file"},
        {"zero", 5, RegularFile::Status::NotAFile, "is a character device, not a regular file"},
        {"urandom", 5, RegularFile::Status::NotAFile, "is a character device, not a regular file"},
        {"loop", 5, RegularFile::Status::NotAFile, "is a link that never reaches a file, not a regular file"},
        {"sparse", 1 << 20, RegularFile::Status::TooLarge, "is 3221225472 bytes, over its limit of 1048576"},
    };
    for (const Case& c : cases) {
        const std::string path = f / c.name;
        const RegularFile::Result r = RegularFile::Read(path, c.limit);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(bool(r), c.status == RegularFile::Status::Read) << c.name;
        // Damaged means that something is there but cannot be used, so an absent file does not
        // count.
        EXPECT_EQ(r.Damaged(), c.status == RegularFile::Status::NotAFile || c.status == RegularFile::Status::TooLarge)
            << c.name;
        if (*c.why) {
            EXPECT_EQ(r.why, "'" + path + "' " + c.why) << c.name;
            EXPECT_TRUE(r.bytes.empty()) << c.name;
        } else {
            EXPECT_EQ(r.why, "") << c.name;
        }
        // The optional form says the same.
        std::string why = "stale";
        // The string starts out as "stale", so the comparison below also proves that the call
        // clears an old message when it has none to give.
        const auto bytes = RegularFile::Read(path, c.limit, &why);
        EXPECT_EQ(bytes.has_value(), bool(r)) << c.name;
        EXPECT_EQ(why, r.why) << c.name;
    }
    EXPECT_EQ(RegularFile::Read(f / "plain", 5).bytes, "hello");
    // A folder on the way to the file is a file: there is no such file.
    EXPECT_EQ(RegularFile::Read((f / "plain") + "/inside", 5).status, RegularFile::Status::Absent);
}

// A reader that takes a stream reads it no further than one byte past its limit.
TEST(RegularFile, AStreamTakenIsBoundedByTheLimit) {
    Folder f;
    fs::create_symlink("/dev/zero", f / "zero");
    // The device never ends, so it is the limit that stops this read. A stream has no size to
    // report beforehand, which is why the message says "more than 1000 bytes" where a regular
    // file's gives the exact size.
    const RegularFile::Result zero = RegularFile::Read(f / "zero", 1000, RegularFile::CharDevice);
    EXPECT_EQ(zero.status, RegularFile::Status::TooLarge);
    EXPECT_EQ(zero.why, "'" + (f / "zero") + "' holds more than 1000 bytes, over its limit of 1000");
    // A FIFO taken is read to its end. A reader held open lets the writer finish first, its bytes kept in the pipe.
    ASSERT_EQ(::mkfifo((f / "fifo").c_str(), 0644), 0);
    // With O_NONBLOCK the reading end opens although no writer is there yet, and its presence lets
    // the writer's blocking open return.
    const int holder = ::open((f / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    std::thread writer([&] {
        const int fd = ::open((f / "fifo").c_str(), O_WRONLY);
        if (fd >= 0) {
            [[maybe_unused]] ssize_t n = ::write(fd, "streamed", 8);
            ::close(fd);
        }
    });
    // The eight bytes fit in the pipe, so the writer can finish before anything is read. The
    // holder must stay open until the read is done: a pipe with no end open loses its bytes.
    writer.join();
    const RegularFile::Result fifo = RegularFile::Read(f / "fifo", 100, RegularFile::Fifo);
    ::close(holder);
    EXPECT_EQ(fifo.status, RegularFile::Status::Read);
    EXPECT_EQ(fifo.bytes, "streamed");
}

// Opening to append never waits on a FIFO without a reader, and names what is there.
TEST(RegularFile, AppendOpensOnlyARegularFile) {
    Folder f;
    ASSERT_EQ(::mkfifo((f / "fifo").c_str(), 0644), 0);
    fs::create_directory(f / "folder");
    fs::create_symlink("/dev/null", f / "null");
    struct Case {
        const char* name;
        const char* why;
    };
    const Case cases[] = {
        {"fifo", "is a FIFO, not a regular file"},
        {"folder", "is a folder, not a regular file"},
        {"null", "is a character device, not a regular file"},
    };
    for (const Case& c : cases) {
        RegularFile::Status status{};
        std::string why;
        // O_CREAT is passed although each name exists, as a log opened for the first time would
        // need it; it must not change the answer.
        const int fd = RegularFile::Open(f / c.name, O_WRONLY | O_APPEND | O_CREAT, 0600, RegularFile::OnlyRegular,
                                         &status, &why);
        EXPECT_EQ(fd, -1) << c.name;
        EXPECT_EQ(status, RegularFile::Status::NotAFile) << c.name;
        EXPECT_EQ(why, "'" + (f / c.name) + "' " + c.why);
    }
    RegularFile::Status status{};
    std::string why;
    const int fd = RegularFile::Open(f / "log", O_WRONLY | O_APPEND | O_CREAT, 0600, RegularFile::OnlyRegular,
                                     &status, &why);
    ASSERT_GE(fd, 0) << why;
    // Status::Read also stands for a successful open.
    EXPECT_EQ(status, RegularFile::Status::Read);
    EXPECT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
    EXPECT_EQ(RegularFile::Read(f / "log", 1).bytes, "x");
    // A device the option allows is taken.
    const int null = RegularFile::Open(f / "null", O_WRONLY | O_APPEND, 0, RegularFile::CharDevice, &status, &why);
    EXPECT_GE(null, 0) << why;
    // EXPECT lets the test go on after a failure, so the descriptor is checked again before it is
    // closed.
    if (null >= 0) ::close(null);
}
