#include <algorithm>
#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/Storage/StoreFileFormat.h"
#include "platform/host/Folders.h"
#include "tests/engine/storage/StoreTestSupport.h"
#include "tests/platform/foundation/Unprivileged.h"

using StoreTest::ReadBytes;
using StoreTest::WriteBytes;

using namespace Quenby::Storage;
using Corbel::Framework::DateTime;
using Corbel::Framework::DateTimeKind;
namespace Format = Quenby::Storage::StoreFileFormat;
namespace fs = std::filesystem;

namespace {

class KeyValueStoreTest : public StoreTest::StoreFolder {
protected:
    void WritePair(const std::vector<std::string>& keys, const std::vector<StoreValue>& values) {
        std::vector<const StoreValue*> ptrs;
        for (const auto& v : values) ptrs.push_back(&v);
        WriteBytes(KeyFile(), Format::WriteStringList(keys));
        WriteBytes(ValueFile(), Format::WriteObjectList(ptrs));
    }
};

TEST_F(KeyValueStoreTest, FirstRunStartsEmptyAndTheFirstSaveWritesEveryKindBack) {
    EXPECT_FALSE(KeyValueStore::ContainsKey("coins"));
    EXPECT_FALSE(KeyValueStore::IsDirty());
    EXPECT_THROW(KeyValueStore::Get("coins"), Corbel::Framework::KeyNotFoundException);

    const DateTime stamp(2013, 5, 17, 10, 30, 0, DateTimeKind::Utc);
    KeyValueStore::Set("music", true);
    KeyValueStore::Set("coins", int32_t(-250));
    KeyValueStore::Set("score", int64_t(1) << 40);
    KeyValueStore::Set("best", 12.375f);
    KeyValueStore::Set("ratio", 0.1);
    KeyValueStore::Set("name", "Zell");
    KeyValueStore::Set("stamp", stamp);
    KeyValueStore::Set("cheat", EnumValue{"ZellCore.Cheats.CheatKind", 3});
    KeyValueStore::Set("cheat2", EnumValue{"ZellCore.Cheats.CheatKind", 1});
    KeyValueStore::Set("mode", EnumValue{"ZellCore.Mode", 7});
    KeyValueStore::Set("empty", "");
    EXPECT_TRUE(KeyValueStore::IsDirty());
    KeyValueStore::Save();
    EXPECT_FALSE(KeyValueStore::IsDirty());
    ASSERT_TRUE(fs::exists(KeyFile()));
    ASSERT_TRUE(fs::exists(ValueFile()));

    KeyValueStore::Initialize();
    EXPECT_FALSE(KeyValueStore::IsDirty());
    EXPECT_EQ(KeyValueStore::Keys(), (std::vector<std::string>{"music", "coins", "score", "best", "ratio", "name",
                                                               "stamp", "cheat", "cheat2", "mode", "empty"}));
    EXPECT_TRUE(KeyValueStore::GetAs<bool>("music"));
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>("coins"), -250);
    EXPECT_EQ(KeyValueStore::GetAs<int64_t>("score"), int64_t(1) << 40);
    EXPECT_EQ(KeyValueStore::GetAs<float>("best"), 12.375f);
    EXPECT_EQ(KeyValueStore::GetAs<double>("ratio"), 0.1);
    EXPECT_EQ(KeyValueStore::GetAs<std::string>("name"), "Zell");
    EXPECT_EQ(KeyValueStore::GetAs<DateTime>("stamp").Ticks, stamp.Ticks);
    EXPECT_EQ(KeyValueStore::GetAs<DateTime>("stamp").Kind, DateTimeKind::Utc);
    EXPECT_EQ(KeyValueStore::GetAs<EnumValue>("cheat"), (EnumValue{"ZellCore.Cheats.CheatKind", 3}));
    EXPECT_EQ(KeyValueStore::GetAs<EnumValue>("cheat2"), (EnumValue{"ZellCore.Cheats.CheatKind", 1}));
    EXPECT_EQ(KeyValueStore::GetAs<EnumValue>("mode"), (EnumValue{"ZellCore.Mode", 7}));
    EXPECT_EQ(KeyValueStore::GetAs<std::string>("empty"), "");
    EXPECT_THROW(KeyValueStore::GetAs<int32_t>("music"), Corbel::Framework::InvalidCastException);
    EXPECT_EQ(DamagedCount(), 0);
}

// The saves folder removed under a running game (and the folder it was in) is made again on the next save, each
// folder the player's alone (mode 0700), as the game makes its folders.
TEST_F(KeyValueStoreTest, ASavesFolderRemovedUnderTheGameIsMadeAgainForThePlayerAlone) {
    KeyValueStore::Set("coins", int32_t(5));
    KeyValueStore::Save();
    const fs::path saves = folder / "zell" / "Documents";
    KeyValueStore::DocumentsPath = saves.string();
    KeyValueStore::Initialize();
    KeyValueStore::Set("coins", int32_t(6));
    KeyValueStore::Save();
    fs::remove_all(folder / "zell");
    KeyValueStore::Set("coins", int32_t(7));
    KeyValueStore::Save();
    for (const fs::path& made : {saves, saves.parent_path()}) {
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << made;
    }
    KeyValueStore::Initialize();
    EXPECT_EQ(KeyValueStore::GetOr("coins", int32_t(0)), 7);
}

TEST_F(KeyValueStoreTest, SettingAnEqualValueLeavesTheStoreCleanAndSaveWritesNothing) {
    KeyValueStore::Set("flag", true);
    KeyValueStore::Set("coins", int32_t(5));
    KeyValueStore::Set("nan", std::numeric_limits<float>::quiet_NaN());
    KeyValueStore::Save();
    fs::remove(KeyFile());
    fs::remove(ValueFile());

    KeyValueStore::Set("flag", true);
    KeyValueStore::Set("coins", int32_t(5));
    KeyValueStore::Set("nan", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(KeyValueStore::IsDirty());
    KeyValueStore::Save();
    EXPECT_FALSE(fs::exists(KeyFile()));

    // Another kind with the same number is a change.
    KeyValueStore::Set("coins", int64_t(5));
    EXPECT_TRUE(KeyValueStore::IsDirty());
}

TEST_F(KeyValueStoreTest, KeysAndValuesPairByPosition) {
    WritePair({"c", "a", "b"}, {StoreValue(int32_t(3)), StoreValue(int32_t(1)), StoreValue("two")});
    KeyValueStore::Initialize();
    EXPECT_EQ(KeyValueStore::Keys(), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>("c"), 3);
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>("a"), 1);
    EXPECT_EQ(KeyValueStore::GetAs<std::string>("b"), "two");
}

TEST_F(KeyValueStoreTest, TheFileLayoutIsAListObjectStream) {
    std::vector<uint8_t> bytes = Format::WriteStringList({"a"});
    std::string name = Format::StringListTypeName;
    std::vector<uint8_t> expected = {0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0,
                                     0x04, 1, 0, 0, 0, uint8_t(name.size())};
    expected.insert(expected.end(), name.begin(), name.end());
    for (uint8_t b : std::vector<uint8_t>{3, 0, 0, 0, 6, '_', 'i', 't', 'e', 'm', 's', 5, '_', 's', 'i', 'z', 'e',
                                          8, '_', 'v', 'e', 'r', 's', 'i', 'o', 'n', 6, 0, 0, 8, 8,
                                          9, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,  // _items ref, _size, _version
                                          17, 2, 0, 0, 0, 4, 0, 0, 0,               // string array of capacity 4
                                          6, 3, 0, 0, 0, 1, 'a',                    // the element
                                          13, 3,                                    // three empty slots
                                          11})
        expected.push_back(b);
    ASSERT_LT(name.size(), 128u);  // a one-byte length
    EXPECT_EQ(bytes, expected);
}

struct BadFileCase {
    const char* name;
    // Damages the pair written by the test: a three-entry pair a=1, b=2, c=3.
    void (*damage)(const fs::path& keys, const fs::path& values);
    size_t keptEntries;
    int damagedFiles;
};

void Truncate(const fs::path& p, size_t drop) {
    auto b = ReadBytes(p);
    b.resize(b.size() - drop);
    WriteBytes(p, b);
}

const BadFileCase kBadFiles[] = {
    // Every damaged pair is kept aside whole: both files (the key list alone when there are no values).
    {"value list missing", [](const fs::path&, const fs::path& v) { fs::remove(v); }, 0, 1},
    {"key list truncated", [](const fs::path& k, const fs::path&) { Truncate(k, 6); }, 2, 2},
    {"value list truncated", [](const fs::path&, const fs::path& v) { Truncate(v, 8); }, 2, 2},
    {"key list empty", [](const fs::path& k, const fs::path&) { WriteBytes(k, {}); }, 0, 2},
    {"value list is garbage", [](const fs::path&, const fs::path& v) { WriteBytes(v, std::vector<uint8_t>(40, 0xA5)); }, 0, 2},
    {"key list holds the value list", [](const fs::path& k, const fs::path& v) { fs::copy_file(v, k, fs::copy_options::overwrite_existing); }, 0, 2},
    {"value list holds the key list", [](const fs::path& k, const fs::path& v) { fs::copy_file(k, v, fs::copy_options::overwrite_existing); }, 0, 2},
    {"fewer values than keys",
     [](const fs::path&, const fs::path& v) {
         StoreValue one(int32_t(1));
         WriteBytes(v, Format::WriteObjectList({&one}));
     },
     1, 2},
    {"value of a kind never written",
     [](const fs::path&, const fs::path& v) {
         auto b = ReadBytes(v);
         // The last value (c = 3) is a primitive record: code 8, type 8, four bytes. Make it a decimal.
         const uint8_t three[] = {0, 0, 0, 3};  // little-endian 3, read backwards
         auto it = std::search(b.rbegin(), b.rend(), std::begin(three), std::end(three));
         ASSERT_NE(it, b.rend());
         *(it + 5) = 5;
         WriteBytes(v, b);
     },
     2, 2},
    {"value list is a folder",
     [](const fs::path&, const fs::path& v) {
         fs::remove(v);
         fs::create_directory(v);
     },
     0, 2},
};

TEST_F(KeyValueStoreTest, ABadFileKeepsWhatPairsUpMovesTheFileAsideAndStarts) {
    for (const auto& c : kBadFiles) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        WritePair({"a", "b", "c"}, {StoreValue(int32_t(1)), StoreValue(int32_t(2)), StoreValue(int32_t(3))});
        c.damage(KeyFile(), ValueFile());

        ASSERT_NO_THROW(KeyValueStore::Initialize());
        EXPECT_EQ(KeyValueStore::Count(), c.keptEntries);
        std::vector<std::string> all{"a", "b", "c"};
        for (size_t i = 0; i < c.keptEntries; ++i) EXPECT_EQ(KeyValueStore::GetAs<int32_t>(all[i]), int32_t(i + 1));
        EXPECT_EQ(DamagedCount(), c.damagedFiles);

        // What was kept is on disk as a sound pair again.
        KeyValueStore::Initialize();
        EXPECT_EQ(KeyValueStore::Count(), c.keptEntries);
        EXPECT_EQ(DamagedCount(), c.damagedFiles);
    }
}

TEST_F(KeyValueStoreTest, ASecondDamagedFileDoesNotReplaceTheFirst) {
    for (uint8_t round = 0; round < 2; ++round) {
        WriteBytes(KeyFile(), {1, 2, round});
        KeyValueStore::Initialize();
    }
    EXPECT_EQ(ReadBytes(folder / "keys.data.bad"), (std::vector<uint8_t>{1, 2, 0}));
    EXPECT_EQ(ReadBytes(folder / "keys.data.bad.2"), (std::vector<uint8_t>{1, 2, 1}));
}

// A save killed at each of its steps leaves either the old pair or the new pair.
TEST_F(KeyValueStoreTest, ASaveKilledAtAnyStepNeverLosesTheLastSavedPair) {
    const int lastStep = int(SaveStep::KeysRenamed);
    for (int stop = 0; stop <= lastStep; ++stop) {
        SCOPED_TRACE("killed at step " + std::to_string(stop));
        fs::remove_all(folder);
        fs::create_directories(folder);
        KeyValueStore::Initialize();
        KeyValueStore::Set("coins", int32_t(10));
        KeyValueStore::Set("level", int32_t(1));
        KeyValueStore::Save();

        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KeyValueStore::SetSaveStepHook([stop](SaveStep s) {
                if (int(s) == stop) ::_exit(0);
            });
            KeyValueStore::Set("coins", int32_t(20));
            KeyValueStore::Set("stars", int32_t(3));  // the new pair is longer
            KeyValueStore::Save();
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);

        KeyValueStore::Initialize();
        EXPECT_EQ(DamagedCount(), 0);
        // A complete pending key list commits the new pair.
        bool committed = stop >= int(SaveStep::KeysWritten);
        if (committed) {
            EXPECT_EQ(KeyValueStore::Count(), 3u);
            EXPECT_EQ(KeyValueStore::GetAs<int32_t>("coins"), 20);
            EXPECT_EQ(KeyValueStore::GetAs<int32_t>("stars"), 3);
        } else {
            EXPECT_EQ(KeyValueStore::Count(), 2u);
            EXPECT_EQ(KeyValueStore::GetAs<int32_t>("coins"), 10);
        }
        EXPECT_EQ(KeyValueStore::GetAs<int32_t>("level"), 1);
        for (const auto& e : fs::directory_iterator(folder))
            EXPECT_EQ(e.path().extension(), ".data") << e.path();
    }
}

TEST_F(KeyValueStoreTest, AFailedSaveThrowsAndStaysDirty) {
    KeyValueStore::DocumentsPath = (folder / "blocked" / "docs").string();
    WriteBytes(folder / "blocked", {0});  // a file where a folder must be
    KeyValueStore::Set("coins", int32_t(1));
    EXPECT_THROW(KeyValueStore::Save(), Corbel::Framework::IOException);
    EXPECT_TRUE(KeyValueStore::IsDirty());
    // The game's saves log the failure and go on; the next save that can write does.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(KeyValueStore::SaveOrLog("a test purchase"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("a test purchase"), std::string::npos);
    EXPECT_TRUE(KeyValueStore::IsDirty());
    KeyValueStore::DocumentsPath = folder.string();
    EXPECT_TRUE(KeyValueStore::SaveOrLog("the next screen change"));
    EXPECT_FALSE(KeyValueStore::IsDirty());
    EXPECT_TRUE(fs::exists(KeyFile()));
}

// A file where the Documents folder should be is said to be one: the store reads as a first run (it is not
// "damaged"), and each save that fails on it says so.
TEST_F(KeyValueStoreTest, ADocumentsFolderThatIsAFileIsSaidOnceAndIsNotCalledDamaged) {
    WriteBytes(folder / "docs", {1, 2, 3});
    KeyValueStore::DocumentsPath = (folder / "docs").string();
    testing::internal::CaptureStderr();
    KeyValueStore::Initialize();
    KeyValueStore::Set("coins", int32_t(5));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(KeyValueStore::SaveOrLog("a screen change"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("'" + (folder / "docs").string() + "' is not a folder"), std::string::npos) << log;
    EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
    size_t saves = 0;
    for (size_t at = log.find("saving a screen change failed"); at != std::string::npos;
         at = log.find("saving a screen change failed", at + 1))
        ++saves;
    EXPECT_EQ(saves, 3u) << log;
    EXPECT_EQ(ReadBytes(folder / "docs"), (std::vector<uint8_t>{1, 2, 3}));
}

// A Documents folder the store cannot reach (a path too long for the system, one that runs through a file) is
// said to be unreadable, not damaged: nothing is read as a fresh store's repair, and no save makes any of it.
// (A folder without read permission is the same case, but these tests run as root, whom modes do not stop.)
TEST_F(KeyValueStoreTest, AnUnreachableDocumentsFolderIsSaidUnreadableAndNothingChanges) {
    WriteBytes(folder / "file", {1, 2, 3});
    std::string tooLong = folder.string();
    while (tooLong.size() < 5040) tooLong += "/" + std::string(200, 'd');
    for (const std::string& path : {tooLong, (folder / "file" / "docs").string()}) {
        SCOPED_TRACE(path.substr(0, 80));
        KeyValueStore::DocumentsPath = path;
        testing::internal::CaptureStderr();
        KeyValueStore::Initialize();
        KeyValueStore::Set("coins", int32_t(5));
        EXPECT_FALSE(KeyValueStore::SaveOrLog("a screen change"));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("cannot be read"), std::string::npos) << log;
        EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
        EXPECT_EQ(log.find("kept 0"), std::string::npos) << log;
    }
    EXPECT_EQ(ReadBytes(folder / "file"), (std::vector<uint8_t>{1, 2, 3}));
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path().filename());
    EXPECT_EQ(entries, std::vector<fs::path>{"file"});
}

// A file of the pair the system will not let the store read (no permission: read as an unprivileged user, since
// root reads any file) is not damage: the store starts empty, the pair stays as it was with no copy aside, and no
// save of this load writes over it. Once it can be read, the progress is all there.
TEST_F(KeyValueStoreTest, AFileOfThePairThatCannotBeReadIsLeftAsItIsAndNeverSavedOver) {
    const auto nobody = FoundationTest::Unprivileged::Find();
    if (!nobody) GTEST_SKIP() << "run as root, with no unprivileged user to read as";
    // The store's folder is handed to the user; the folder it is in they must reach.
    if (const auto cannot = nobody->CannotReach({{folder.parent_path(), X_OK}})) GTEST_SKIP() << *cannot;
    for (const fs::path& file : {KeyFile(), ValueFile()}) {
        SCOPED_TRACE(file.filename().string());
        fs::remove_all(folder);
        fs::create_directories(folder);
        WritePair({"coins", "races"}, {StoreValue(int32_t(430)), StoreValue(int32_t(2))});
        const std::vector<uint8_t> keys = ReadBytes(KeyFile()), values = ReadBytes(ValueFile());
        fs::permissions(file, fs::perms::none);
        nobody->Own(folder);
        std::string log;
        {
            const FoundationTest::ReadingAs user(*nobody);
            testing::internal::CaptureStderr();
            KeyValueStore::Initialize();
            EXPECT_EQ(KeyValueStore::Count(), 0u);
            KeyValueStore::Set("coins", int32_t(250));
            EXPECT_THROW(KeyValueStore::Save(), Corbel::Framework::IOException);
            EXPECT_FALSE(KeyValueStore::SaveOrLog("on exit"));
            log = testing::internal::GetCapturedStderr();
        }
        EXPECT_NE(log.find("cannot open '" + file.string() + "': Permission denied; the store is left as it is"),
                  std::string::npos) << log;
        EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
        // Nor by one who could read it, in the same run.
        EXPECT_THROW(KeyValueStore::Save(), Corbel::Framework::IOException);
        EXPECT_EQ(ReadBytes(KeyFile()), keys);
        EXPECT_EQ(ReadBytes(ValueFile()), values);
        EXPECT_EQ(fs::status(file).permissions(), fs::perms::none);
        EXPECT_EQ(DamagedCount(), 0);

        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        KeyValueStore::Initialize();
        EXPECT_EQ(KeyValueStore::Count(), 2u);
        EXPECT_EQ(KeyValueStore::GetOr("coins", int32_t(0)), 430);
        EXPECT_EQ(KeyValueStore::GetOr("races", int32_t(0)), 2);
    }
}

// A folder another process holds (a running game) is read as it stands: a damaged pair is not repaired, and no
// save is made, until the holder lets go.
TEST_F(KeyValueStoreTest, AFolderHeldByAnotherProcessIsOnlyReadAndNeverSaved) {
    KeyValueStore::Set("coins", int32_t(7));
    KeyValueStore::Save();
    const std::vector<uint8_t> keys = ReadBytes(KeyFile());
    std::vector<uint8_t> values = ReadBytes(ValueFile());
    values.resize(values.size() - 1);  // damaged: the last value is cut short
    WriteBytes(ValueFile(), values);
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        Platform::DocumentsLock lock(folder.string());
        char c = lock.Held() ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    testing::internal::CaptureStderr();
    KeyValueStore::Initialize();
    KeyValueStore::Set("coins", int32_t(9));
    EXPECT_FALSE(KeyValueStore::SaveOrLog("a screen change"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("held by another running game"), std::string::npos) << log;
    EXPECT_EQ(ReadBytes(KeyFile()), keys);
    EXPECT_EQ(ReadBytes(ValueFile()), values);
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".bad"), std::string::npos) << entry.path();
    // Let go, the next save goes through.
    ASSERT_EQ(::write(release[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(KeyValueStore::SaveOrLog("a screen change"));
    KeyValueStore::Initialize();
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>("coins"), 9);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

// A disk that fills during a save: the save fails, the old pair stays whole, and no pending file is left.
TEST_F(KeyValueStoreTest, ASaveThatRunsOutOfRoomLeavesTheOldPairAndNoPendingFile) {
    KeyValueStore::Set("coins", int32_t(7));
    KeyValueStore::Save();
    KeyValueStore::Set("name", std::string(64 * 1024, 'x'));
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 4096;  // files stop growing here, as on a full disk
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        KeyValueStore::Save();
    } catch (const Corbel::Framework::IOException&) {
        threw = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    for (const auto& e : fs::directory_iterator(folder))
        EXPECT_EQ(e.path().extension(), ".data") << e.path();
    KeyValueStore::Initialize();
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>("coins"), 7);
    EXPECT_FALSE(KeyValueStore::ContainsKey("name"));
}

// A value of another kind than the reader expects (an older build's) reads as missing, with one line
// logged for the key however often it is read; the value itself stays until it is replaced.
TEST_F(KeyValueStoreTest, AValueOfAnotherKindReadsAsMissingWithOneLineLogged) {
    KeyValueStore::Set("best", std::string("12.5"));
    KeyValueStore::Set("coins", int32_t(3));
    testing::internal::CaptureStderr();
    EXPECT_EQ(KeyValueStore::Find<float>("best"), nullptr);
    EXPECT_EQ(KeyValueStore::GetOr("best", 99.0f), 99.0f);
    EXPECT_EQ(KeyValueStore::GetOr("absent", 7.0f), 7.0f);
    ASSERT_NE(KeyValueStore::Find<int32_t>("coins"), nullptr);
    EXPECT_EQ(KeyValueStore::GetOr<int32_t>("coins", 0), 3);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("'best'"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(KeyValueStore::GetAs<std::string>("best"), "12.5");
    EXPECT_THROW(KeyValueStore::GetAs<float>("best"), Corbel::Framework::InvalidCastException);
}

}  // namespace
