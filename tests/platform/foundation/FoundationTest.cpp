#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <filesystem>
#include <set>
#include <thread>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Identifiers.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/WallClock.h"
#include "platform/host/Folders.h"
#include "platform/host/HostClock.h"
#include "tests/platform/foundation/Unprivileged.h"

using namespace Platform;

TEST(NotificationCenter, MatchesNameAndSenderAndSurvivesRemovalDuringPost) {
    NotificationCenter c;
    int a = 0, b = 0;
    std::vector<std::string> seen;
    c.AddObserver(&a, "x", &a, [&](const Notification& n) { seen.push_back("a:" + n.Name); });
    c.AddObserver(&b, "", nullptr, [&](const Notification& n) {
        seen.push_back("b:" + n.Name);
        c.RemoveObserver(&a);  // a's turn has passed for this post; later posts skip it
    });
    c.AddObserver(&b, "x", &b, [&](const Notification&) { seen.push_back("wrong sender"); });
    c.Post("x", &a, {{"status", int64_t(1)}});
    c.Post("x", &a);
    c.Post("y", nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"a:x", "b:x", "b:x", "b:y"}));
    c.RemoveObserver(&b, "", nullptr);
    EXPECT_EQ(c.ObserverCount(), 1u);
}

TEST(NotificationCenter, UserInfoReadersKeepKinds) {
    Notification n{"n", nullptr, {{"s", std::string("12")}, {"i", int64_t(1)}, {"d", 2.5}, {"t", std::string("x")}}};
    EXPECT_EQ(n.Integer("s"), 12);
    EXPECT_EQ(n.Integer("i"), 1);
    EXPECT_EQ(n.Integer("d"), 2);
    EXPECT_FALSE(n.Integer("t"));
    EXPECT_FALSE(n.String("i"));
    EXPECT_EQ(n.String("t"), "x");
    EXPECT_FALSE(n.String("missing"));
    EXPECT_FALSE(n.Dictionary("t"));
    // A dictionary value is handed over whole, and the other readers pass it by.
    auto inner = std::make_shared<const NotificationDictionary>(NotificationDictionary{{"name", std::string("b")}, {"n", int64_t(2)}});
    n.UserInfo["o"] = inner;
    ASSERT_EQ(n.Dictionary("o"), inner.get());
    EXPECT_EQ(std::get<std::string>(n.Dictionary("o")->at("name")), "b");
    EXPECT_FALSE(n.Integer("o"));
    EXPECT_FALSE(n.String("o"));
}

TEST(Identifiers, UuidFormAndMd5KnownDigests) {
    std::string u = Uuid::NewString();
    ASSERT_EQ(u.size(), 36u);
    for (int i : {8, 13, 18, 23}) EXPECT_EQ(u[i], '-');
    EXPECT_EQ(u[14], '4');
    EXPECT_NE(u, Uuid::NewString());
    EXPECT_EQ(Md5::HexUpper(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Md5::HexUpper("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(Base64, RoundTripsAndRefusesBadText) {
    for (std::string s : {std::string(), std::string("a"), std::string("ab"), std::string("abc"), std::string("\0\xff", 2)})
        EXPECT_EQ(Base64::Decode(Base64::Encode(s)), s);
    EXPECT_FALSE(Base64::Decode("abc"));
    EXPECT_FALSE(Base64::Decode("ab!="));
}

TEST(WallClock, FollowsTheVirtualHostClock) {
    HostClock::SetVirtual(true);
    EXPECT_DOUBLE_EQ(WallClock::SecondsSince1970(), WallClock::VirtualStart);
    HostClock::AdvanceTo(5 * HostClock::TicksPerSecond);
    EXPECT_DOUBLE_EQ(WallClock::SecondsSince1970(), WallClock::VirtualStart + 5);
    WallClock::SetSource([] { return 42.0; });
    EXPECT_EQ(WallClock::SecondsSince1970(), 42.0);
    WallClock::SetSource(nullptr);
    HostClock::SetVirtual(false);
}

TEST(AtomicFile, WritesWithModeAndKeepsDamagedFilesAside) {
    auto dir = std::filesystem::temp_directory_path() / ("atomic-" + Uuid::NewString());
    std::string path = (dir / "sub" / "f").string();
    ASSERT_TRUE(AtomicFile::Write(path, "one", 0600));
    ASSERT_TRUE(AtomicFile::Write(path, "two", 0600));
    EXPECT_EQ(RegularFile::Read(path, 1 << 30, nullptr), "two");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_TRUE(AtomicFile::KeepAside(path));
    EXPECT_FALSE(RegularFile::Read(path, 1 << 30, nullptr));
    EXPECT_EQ(RegularFile::Read(path + ".damaged", 1 << 30, nullptr), "two");
    // A later damaged file goes beside the first, never over it.
    ASSERT_TRUE(AtomicFile::Write(path, "three"));
    EXPECT_TRUE(AtomicFile::KeepAside(path));
    EXPECT_EQ(RegularFile::Read(path + ".damaged", 1 << 30, nullptr), "two");
    EXPECT_EQ(RegularFile::Read(path + ".damaged.2", 1 << 30, nullptr), "three");
    std::filesystem::remove_all(dir);
}

// A folder a write needs is made when missing: in the Documents folder (a saves folder removed under the game, its
// Runs folder) the player's alone (mode 0700); elsewhere, a tool's output, as the system makes folders.
TEST(AtomicFile, FoldersMadeInTheDocumentsFolderAreThePlayersAlone) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("atomic-folders-" + Uuid::NewString());
    const fs::path documents = dir / "data" / "zell" / "Documents";
    Folders::SetDocuments(documents.string());
    ASSERT_TRUE(AtomicFile::Write((documents / "Runs" / "w1_1.xml").string(), "run"));
    ASSERT_TRUE(AtomicFile::Write((dir / "out" / "made" / "a.png").string(), "png"));
    Folders::SetDocuments("");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    auto mode = [](const fs::path& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777u;
    };
    for (const fs::path& made : {documents / "Runs", documents, documents.parent_path()}) EXPECT_EQ(mode(made), 0700u) << made;
    EXPECT_EQ(mode(dir / "out" / "made"), 0777u & ~mask);
    fs::remove_all(dir);
}

// Every write has its own temporary file: a leftover or a foreign file under the old fixed name does not stop it,
// and two writers of one file at the same time leave one of them whole, never a mix.
TEST(AtomicFile, WritersOfOneFileNeverShareATemporaryFile) {
    auto dir = std::filesystem::temp_directory_path() / ("atomic-" + Uuid::NewString());
    std::string path = (dir / "f").string();
    std::filesystem::create_directories(path + ".tmp");
    EXPECT_TRUE(AtomicFile::Write(path, "one"));
    EXPECT_EQ(RegularFile::Read(path, 1 << 30, nullptr), "one");

    const std::string a(1 << 18, 'a'), b(1 << 18, 'b');
    for (int round = 0; round < 60; ++round) {
        std::barrier start(2);
        bool okA = false, okB = false;
        std::thread other([&] {
            start.arrive_and_wait();
            okB = AtomicFile::Write(path, b);
        });
        start.arrive_and_wait();
        okA = AtomicFile::Write(path, a);
        other.join();
        EXPECT_TRUE(okA && okB) << round;
        auto now = RegularFile::Read(path, 1 << 30, nullptr);
        ASSERT_TRUE(now);
        ASSERT_TRUE(*now == a || *now == b) << "a mixed file in round " << round;
    }
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 2u);  // the file and the blocking folder: no temporary file is left behind
    std::filesystem::remove_all(dir);
}

// A kept file that cannot be taken is set aside as it was, said once; one that cannot be set aside is said once and
// never written over.
TEST(AtomicFile, AFileThatCannotBeTakenIsSetAsideOnceAndNeverWrittenOver) {
    auto dir = std::filesystem::temp_directory_path() / ("atomic-" + Uuid::NewString());
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "f").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::string said;
    EXPECT_FALSE(AtomicFile::ReadKept(path, 10, &said));
    EXPECT_EQ(said, "'" + path + "' is a FIFO, not a regular file; kept aside as '" + path + ".damaged'");
    EXPECT_TRUE(std::filesystem::is_fifo(path + ".damaged"));
    EXPECT_FALSE(AtomicFile::ReadKept(path, 10, &said));  // nothing there now: nothing to say
    EXPECT_EQ(said, "");
    ASSERT_TRUE(AtomicFile::Write(path, "0123456789+"));
    EXPECT_FALSE(AtomicFile::ReadKept(path, 10, &said));
    EXPECT_EQ(said, "'" + path + "' is 11 bytes, over its limit of 10; kept aside as '" + path + ".damaged.2'");
    ASSERT_TRUE(AtomicFile::Write(path, "bad"));
    EXPECT_EQ(AtomicFile::ReadKept(path, 10, &said), "bad");
    EXPECT_EQ(AtomicFile::SetAside(path, "no such format"),
              "'" + path + "' is damaged (no such format); kept aside as '" + path + ".damaged.3'");
    EXPECT_EQ(RegularFile::Read(path + ".damaged.3", 10, nullptr), "bad");

    // Every name aside taken: the damaged file stays, is said once, and no write replaces it.
    for (int n = 4; n <= 20; ++n) ASSERT_TRUE(AtomicFile::Write(path + ".damaged." + std::to_string(n), "old"));
    ASSERT_TRUE(AtomicFile::Write(path, "worse"));
    const std::string line = AtomicFile::SetAside(path, "still wrong");
    EXPECT_NE(line.find("cannot be set aside"), std::string::npos) << line;
    EXPECT_EQ(AtomicFile::SetAside(path, "still wrong"), "");
    std::string why;
    EXPECT_FALSE(AtomicFile::Write(path, "new", 0644, &why));
    EXPECT_NE(why.find("not written over"), std::string::npos) << why;
    EXPECT_EQ(RegularFile::Read(path, 10, nullptr), "worse");
    std::filesystem::remove_all(dir);
}

namespace {

// Does what while every descriptor this process may open is taken, so that any open in it fails (EMFILE).
void WithNoDescriptorLeft(const std::function<void()>& what) {
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
    what();
    for (int fd : taken) ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
}

}  // namespace

// A kept file the system will not let this program read is not damaged: it is named once, left where it is as it
// was, and no write replaces it until a read of it succeeds. Refused for want of permission (read as an
// unprivileged user, since root reads any file) and for want of a descriptor.
TEST(AtomicFile, AFileThatCannotBeReadIsLeftAsItIsAndNotWrittenOver) {
    const auto nobody = FoundationTest::Unprivileged::Find();
    if (!nobody) GTEST_SKIP() << "run as root, with no unprivileged user to read as";
    // The files go in a folder of the user's own in the temporary folder, which they must reach.
    if (const auto cannot = nobody->CannotReach({{std::filesystem::temp_directory_path(), X_OK}})) GTEST_SKIP() << *cannot;
    struct Case {
        const char* name;
        mode_t mode;
        const char* reason;
        std::function<void(const std::function<void()>&)> unreadably;
    };
    const Case cases[] = {
        {"no permission", 0, "Permission denied",
         [&](const std::function<void()>& what) {
             const FoundationTest::ReadingAs user(*nobody);
             what();
         }},
        {"no descriptor left", 0644, "Too many open files", WithNoDescriptorLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dir = std::filesystem::temp_directory_path() / ("atomic-" + Uuid::NewString());
        std::filesystem::create_directories(dir);
        const std::string path = (dir / "progress").string();
        ASSERT_TRUE(AtomicFile::Write(path, "430 coins", c.mode));
        nobody->Own(dir);  // the player's own folder: they could move the file, were that the thing to do
        std::optional<std::string> read = "stale";
        std::string said, again = "stale";
        c.unreadably([&] {
            read = AtomicFile::ReadKept(path, 100, &said);
            AtomicFile::ReadKept(path, 100, &again);
        });
        EXPECT_FALSE(read);
        EXPECT_EQ(said, "cannot open '" + path + "': " + c.reason + "; it is left as it is and not written over");
        EXPECT_EQ(again, "");
        std::string why;
        EXPECT_FALSE(AtomicFile::Write(path, "250 coins", 0644, &why));
        EXPECT_EQ(why, "'" + path + "' could not be read: it is not written over");
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.mode);
        EXPECT_EQ(RegularFile::Read(path, 100, nullptr), "430 coins");
        size_t entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
        EXPECT_EQ(entries, 1u);  // nothing set aside
        // Read at last: written as usual.
        EXPECT_EQ(AtomicFile::ReadKept(path, 100, &said), "430 coins");
        EXPECT_TRUE(AtomicFile::Write(path, "440 coins"));
        std::filesystem::remove_all(dir);
    }
}

// Only the temporary files of this program's writes go: "NAME.tmp." and six letters or digits, regular files,
// of a NAME it writes; a name of the same form beside another file is someone else's.
TEST(AtomicFile, RemoveLeftoversTakesOnlyTheTemporaryFilesOfItsOwnWrites) {
    auto dir = std::filesystem::temp_directory_path() / ("atomic-" + Uuid::NewString());
    std::filesystem::create_directories(dir / "a.tmp.ABCDEF");
    for (const char* name : {"a.tmp.Ab3dE9", "b.tmp.000000", "a.tmp.txt", "a.tmp.ABCDE", "a.tmp.ABCDEFG", "a.tmp.AB-DEF",
                             ".tmp.ABCDEF", "thesis.tmp.backup", "taxes.pdf.tmp.Jan024", "a.b.tmp.ABCDEF", "keep"})
        ASSERT_TRUE(AtomicFile::Write((dir / name).string(), "x"));
    std::filesystem::create_symlink(dir / "keep", dir / "b.tmp.ABCDEF");
    const std::set<std::string> ours = {"a", "b"};
    std::vector<std::string> removed = AtomicFile::RemoveLeftovers(dir.string(), [&](const std::string& name) { return ours.count(name) > 0; });
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{"a.tmp.Ab3dE9", "b.tmp.000000"}));
    size_t left = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++left;
    EXPECT_EQ(left, 11u);
    std::filesystem::remove_all(dir);
}

// A move never replaces what is at the target and takes only a regular file; across file systems the file is
// written whole at the target, with its mode, before the original goes.
TEST(AtomicFile, MoveTakesARegularFileToAFreeNameOnThisFileSystemOrAnother) {
    namespace fs = std::filesystem;
    const fs::path here = fs::temp_directory_path() / ("move-" + Uuid::NewString());
    const fs::path shm = fs::path("/dev/shm") / ("move-" + Uuid::NewString());
    fs::create_directories(here);
    ASSERT_TRUE(AtomicFile::Write((here / "a").string(), "alpha", 0600));
    ASSERT_TRUE(AtomicFile::Write((here / "taken").string(), "mine"));
    fs::create_directories(here / "folder");
    std::string why;
    EXPECT_FALSE(AtomicFile::Move((here / "a").string(), (here / "taken").string(), 100, &why));
    EXPECT_NE(why.find("'" + (here / "a").string() + "'"), std::string::npos) << why;
    EXPECT_EQ(RegularFile::Read((here / "taken").string(), 100, nullptr), "mine");
    EXPECT_FALSE(AtomicFile::Move((here / "folder").string(), (here / "f").string(), 100, &why));
    EXPECT_FALSE(AtomicFile::Move((here / "none").string(), (here / "n").string(), 100, &why));
    ASSERT_TRUE(AtomicFile::Move((here / "a").string(), (here / "in" / "b").string(), 100, &why)) << why;
    EXPECT_FALSE(fs::exists(here / "a"));
    EXPECT_EQ(RegularFile::Read((here / "in" / "b").string(), 100, nullptr), "alpha");

    struct stat a {}, b {};
    if (::stat("/dev/shm", &a) == 0 && ::stat(here.c_str(), &b) == 0 && a.st_dev != b.st_dev) {
        fs::create_directories(shm);
        ASSERT_TRUE(AtomicFile::Write((shm / "taken").string(), "theirs"));
        EXPECT_FALSE(AtomicFile::Move((here / "in" / "b").string(), (shm / "taken").string(), 100, &why));
        EXPECT_EQ(RegularFile::Read((shm / "taken").string(), 100, nullptr), "theirs");
        EXPECT_FALSE(AtomicFile::Move((here / "in" / "b").string(), (shm / "c").string(), 3, &why));  // over the limit
        EXPECT_TRUE(fs::exists(here / "in" / "b"));
        ASSERT_TRUE(AtomicFile::Move((here / "in" / "b").string(), (shm / "c").string(), 100, &why)) << why;
        EXPECT_FALSE(fs::exists(here / "in" / "b"));
        EXPECT_EQ(RegularFile::Read((shm / "c").string(), 100, nullptr), "alpha");
        EXPECT_EQ(fs::status(shm / "c").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        fs::remove_all(shm);
    }
    fs::remove_all(here);
}
