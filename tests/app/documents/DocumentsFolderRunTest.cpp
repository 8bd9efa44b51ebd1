#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "content/ContentNames.h"
#include "engine/Storage/KeyValueStore.h"
#include "game/Characters/RunFile.h"
#include "platform/host/Folders.h"
#include "scene/TerrainSystem/TerrainPiece.h"
#include "sdk/data/VLArchive.h"
#include "sdk/protocol/VLProtocolFormat.h"
#include "services/Progress/ProgressKeys.h"
#include "tests/app/HeadlessRun.h"
#include "tests/app/ShortCourse.h"
#include "tests/app/documents/DocumentsRun.h"
#include "tests/platform/foundation/Unprivileged.h"

namespace {

namespace fs = std::filesystem;
using Quenby::Storage::KeyValueStore;
namespace N = ZellCore::ContentNames;

using AppTest::ReadText;
using namespace DocumentsRun;

class DocumentsFolderRunTest : public Fixture {};


// Each path the game is given or would take is resolved before it changes into the bundle; where one cannot be,
// the run is refused (status 2) and nothing is written, in the bundle or anywhere else.
TEST_F(DocumentsFolderRunTest, PathsThatCannotBeResolvedAreRefusedAndNothingIsWrittenInTheBundle) {
    const std::string home = "HOME=\"" + (Dir() / "home").string() + "\" ";
    // A working folder that is removed before the program starts.
    const std::string gone = "mkdir -p \"" + (Dir() / "gone").string() + "\" && cd \"" + (Dir() / "gone").string() +
                             "\" && rmdir \"" + (Dir() / "gone").string() + "\" && ";
    const std::string documents = "--documents \"" + (Dir() / "documents").string() + "\" --frames 30";
    struct Case {
        const char* Name;
        std::string Line;
        const char* Said;
    };
    const std::vector<Case> cases = {
        {"no HOME", "env -u HOME -u XDG_DATA_HOME " + Zell("--frames 30"), "HOME is not set"},
        {"an empty HOME", "HOME= XDG_DATA_HOME= " + Zell("--frames 30"), "HOME is not set"},
        {"relative --documents, working folder gone", gone + home + Zell("--documents rel --frames 30"), "--documents"},
        {"relative --screenshot, working folder gone", gone + home + Zell(documents + " --screenshot shot.png"), "shot.png"},
        {"relative --cloud, working folder gone", gone + home + Zell(documents + " --cloud cloud"), "cloud"},
        {"--documents in the bundle", home + Zell("--frames 30 --documents \"" + (Bundle() / "Documents").string() + "\""),
         "lies in the bundle"},
    };
    const std::set<std::string> bundle = Listing(Bundle());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string said;
        EXPECT_EQ(Run(c.Line, said), 2) << said;
        EXPECT_NE(said.find(c.Said), std::string::npos) << said;
        EXPECT_NE(said.find("--help"), std::string::npos) << said;
        EXPECT_EQ(Listing(Bundle()), bundle);
        EXPECT_TRUE(Listing(Dir() / "home").empty());
        EXPECT_FALSE(fs::exists(Dir() / "documents"));
    }
    // From a working folder that is there, a relative --documents is taken from it, not from the bundle.
    std::string said;
    fs::create_directories(Dir() / "here");
    EXPECT_EQ(Run("cd \"" + (Dir() / "here").string() + "\" && " + home + Zell("--documents rel --frames 30"), said), 0) << said;
    EXPECT_TRUE(fs::exists(Dir() / "here" / "rel" / "keys.data")) << said;  // saved at the start
    EXPECT_EQ(Listing(Bundle()), bundle);
}

// While a game runs on a Documents folder, a second one started on it is refused, naming the folder and
// --documents; the first one races on and its saves are whole.
TEST_F(DocumentsFolderRunTest, ASecondGameOnTheSameDocumentsIsRefusedAndTheFirstsSavesStayWhole) {
    const fs::path documents = Dir() / "shared";
    AppTest::SeedDocuments(documents, [] { KeyValueStore::Set(N::LevelPath(1, 1) + N::StepsSeenSuffix, true); });
    const fs::path script = fs::path(ZELL_FIXTURES_DIR) / "app" / "race-to-results.txt";
    const std::string first = Zell("--frames 1300 --documents \"" + documents.string() + "\" --input \"" + script.string() + "\"") +
                              " 2>\"" + (Dir() / "first.log").string() + "\"";
    const pid_t game = ::fork();
    if (game == 0) {
        ::execl("/bin/sh", "sh", "-c", ("exec " + first).c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(game, 0);
    // The first game holds the folder once it has started: the folder cannot be locked from here.
    bool held = false;
    int status = 0;
    while (!held && ::waitpid(game, &status, WNOHANG) == 0) {
        const int fd = ::open(documents.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            ::close(fd);
        }
        if (!held) ::usleep(20000);
    }
    ASSERT_TRUE(held) << ReadText(Dir() / "first.log");
    std::string said;
    EXPECT_EQ(Run(Zell("--frames 30 --documents \"" + documents.string() + "\""), said), 2);
    EXPECT_NE(said.find("'" + documents.string() + "'"), std::string::npos) << said;
    EXPECT_NE(said.find("--documents"), std::string::npos) << said;
    ASSERT_EQ(::waitpid(game, &status, 0), game);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(Dir() / "first.log");

    // The first game's race is saved, and its store loads whole.
    testing::internal::CaptureStderr();
    KeyValueStore::DocumentsPath = documents.string();
    KeyValueStore::Initialize();
    const std::string load = testing::internal::GetCapturedStderr();
    EXPECT_EQ(load.find("damaged"), std::string::npos) << load;
    EXPECT_TRUE(KeyValueStore::ContainsKey(ZellCore::ProgressKeys::LevelTime(1, 1)));
    for (const auto& entry : fs::directory_iterator(documents))
        EXPECT_EQ(entry.path().filename().string().find(".bad"), std::string::npos) << entry.path();
}

// An input script must be a regular file: a FIFO, a device or a folder is refused at once (status 2, with the
// reason), never waited on or read without end.
TEST_F(DocumentsFolderRunTest, AnInputThatIsNoRegularFileIsRefusedWithTheReason) {
    const fs::path fifo = Dir() / "input.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directories(Dir() / "input.folder");
    fs::create_symlink("/dev/zero", Dir() / "input.zero");
    struct Case {
        fs::path Input;
        const char* Said;
    };
    const std::vector<Case> cases = {
        {fifo, "is a FIFO, not a regular file"},
        {"/dev/zero", "is a character device, not a regular file"},
        {"/dev/urandom", "is a character device, not a regular file"},
        {Dir() / "input.zero", "is a character device, not a regular file"},
        {Dir() / "input.folder", "is a folder, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Input.string());
        std::string said;
        // Bounded, so that a run that waits fails here rather than holding the suite.
        const std::string options = "--frames 30 --documents \"" + (Dir() / "documents").string() + "\" --input \"" +
                                    c.Input.string() + "\"";
        EXPECT_EQ(Run("timeout -s KILL 60 " + Zell(options), said), 2) << said;
        EXPECT_NE(said.find("'" + c.Input.string() + "' " + c.Said), std::string::npos) << said;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// A start removes what saves cut short left in the folders the game saves in (the temporary files beside its own
// files), and nothing else: a name of the same form beside no file of the game's is someone else's.
TEST_F(DocumentsFolderRunTest, AStartRemovesOnlyTheTemporaryFilesOfItsOwnSavesCutShort) {
    const fs::path documents = Dir() / "documents";
    AppTest::SeedDocuments(documents);
    auto make = [&](const fs::path& file) {
        fs::create_directories((documents / file).parent_path());
        std::ofstream(documents / file) << "left";
    };
    const std::vector<fs::path> left = {"gameservice.json.tmp.Ab3dE9", "PostManager.tmp.000000", "Keychain.tmp.k3yCh4",
                                        "Runs/w1_1.xml.tmp.zZ9yY8", "Levels/Title/assets.xml.tmp.Q1w2E3",
                                        "Editor/terrain_templates.txt.tmp.aaaaaa"};
    const std::vector<fs::path> kept = {"notes.tmp.txt",         "short.tmp.ABCDE",      "long.tmp.ABCDEFG",
                                        "name.tmp.ABC-EF",       ".tmp.ABCDEF",          "Mine/own.tmp.ABCDEF",
                                        "Levels/Title/deep/x.tmp.ABCDEF",
                                        "thesis.tmp.backup",     "taxes.pdf.tmp.Jan024", "Levels/Trip/itinerary.tmp.2024v1",
                                        "Runs/marathon.xml.tmp.Ab3dE9", "Editor/draft.txt.tmp.Ab3dE9",
                                        "Levels/Title/notes.xml.tmp.Ab3dE9"};
    for (const auto& file : left) make(file);
    for (const auto& file : kept) make(file);
    fs::create_directories(documents / "folder.tmp.ABCDEF");
    fs::create_directories(documents / "values.data.tmp.Qw3rT6");
    std::string said;
    ASSERT_EQ(Run(Zell("--frames 30 --documents \"" + documents.string() + "\""), said), 0) << said;
    for (const auto& file : left) {
        EXPECT_FALSE(fs::exists(documents / file)) << file;
        EXPECT_NE(said.find("'" + (documents / file).string() + "'"), std::string::npos) << said;
    }
    for (const auto& file : kept) EXPECT_EQ(ReadText(documents / file), "left") << file;
    EXPECT_TRUE(fs::is_directory(documents / "folder.tmp.ABCDEF"));
    EXPECT_TRUE(fs::is_directory(documents / "values.data.tmp.Qw3rT6"));
}

// An XDG_CACHE_HOME that is no absolute path (relative, empty, or "~/.cache" as some desktop files write it) is
// ignored, as the desktop's rule asks: the caches (Mesa's shaders, the SDK's theme store) go to ~/.cache, never
// to the working folder or the bundle. The game makes the caches folder the player's alone, whatever the umask.
TEST_F(DocumentsFolderRunTest, ACacheFolderThatIsNoAbsolutePathIsIgnored) {
    const std::set<std::string> bundle = Listing(Bundle());
    const fs::path home = Dir() / "home", here = Dir() / "here";
    for (const char* value : {"cache", "", "~/.cache"}) {
        SCOPED_TRACE(std::string("XDG_CACHE_HOME=") + value);
        fs::remove_all(home / ".cache");
        fs::remove_all(here);
        fs::create_directories(here);
        std::string said;
        EXPECT_EQ(Run("umask 000 && cd \"" + here.string() + "\" && HOME=\"" + home.string() + "\" XDG_CACHE_HOME=\"" + value + "\" " +
                          Zell("--frames 300 --documents \"" + (Dir() / "documents").string() + "\""),
                      said),
                  0)
            << said;
        EXPECT_EQ(Listing(Bundle()), bundle);
        EXPECT_EQ(Listing(here), std::set<std::string>{});
        EXPECT_TRUE(fs::is_directory(home / ".cache" / "mesa_shader_cache")) << said;
        EXPECT_EQ(unsigned(fs::status(home / ".cache").permissions()), 0700u);
    }
}

// Without --documents the game keeps its files in a folder of its own where the desktop keeps applications' data,
// made on the first start, each folder of it the player's alone (mode 0700); an XDG_DATA_HOME that is no absolute
// path is ignored, as the desktop's rule asks. The user's own ~/Documents, whatever its names look like, is not
// touched.
TEST_F(DocumentsFolderRunTest, TheDefaultFolderIsTheGamesOwnUnderXdgDataHomeAndTheUsersDocumentsStayUntouched) {
    const fs::path home = Dir() / "home";
    MakeFiles(home / "Documents", UsersFiles, "the user's");
    const auto users = Contents(home / "Documents");
    fs::create_directories(Dir() / "here");
    const std::string homeIs = "HOME=\"" + home.string() + "\" ";
    struct Case {
        const char* Name;
        std::string Environment;
        fs::path Documents;
    };
    const std::vector<Case> cases = {
        {"XDG_DATA_HOME", homeIs + "XDG_DATA_HOME=\"" + (Dir() / "data").string() + "\" ", Dir() / "data" / "zell" / "Documents"},
        {"no XDG_DATA_HOME", "env -u XDG_DATA_HOME " + homeIs, home / ".local" / "share" / "zell" / "Documents"},
        {"an empty XDG_DATA_HOME", homeIs + "XDG_DATA_HOME= ", home / ".local" / "share" / "zell" / "Documents"},
        {"a relative XDG_DATA_HOME, ignored", "cd \"" + (Dir() / "here").string() + "\" && " + homeIs + "XDG_DATA_HOME=data ",
         home / ".local" / "share" / "zell" / "Documents"},
        {"XDG_DATA_HOME=~/.local/share, ignored", "cd \"" + (Dir() / "here").string() + "\" && " + homeIs + "XDG_DATA_HOME='~/.local/share' ",
         home / ".local" / "share" / "zell" / "Documents"},
        {"no HOME", "env -u HOME XDG_DATA_HOME=\"" + (Dir() / "only").string() + "\" ", Dir() / "only" / "zell" / "Documents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string said;
        EXPECT_EQ(Run(c.Environment + Zell("--frames 30"), said), 0) << said;
        EXPECT_TRUE(fs::is_regular_file(c.Documents / KeyValueStore::KeyFileName)) << said;
        EXPECT_EQ(Contents(home / "Documents"), users);
        EXPECT_EQ(Listing(Dir() / "here"), std::set<std::string>{});
        // Every folder the game made on the way is the player's alone.
        for (fs::path made = c.Documents; made != Dir() && made != home; made = made.parent_path())
            EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << made;
        fs::remove_all(c.Documents);  // the next case starts on a folder that is not there
    }
}

// The first start on the game's own folder takes over the saves an earlier version kept in ~/Documents: the
// game's files, and only those, move across once, as they were, and the log says so; the user's files stay where
// they are, untouched, and each folder the move places is the player's alone (mode 0700), whatever the umask. While
// another game holds ~/Documents nothing moves and the start is refused; a move cut short is finished by the next
// start.
TEST_F(DocumentsFolderRunTest, AnEarlierVersionsSavesMoveAcrossOnceAndTheUsersFilesStay) {
    const fs::path home = Dir() / "home", earlier = home / "Documents", documents = Dir() / "data" / "zell" / "Documents";
    const std::string start =
        "umask 022 && HOME=\"" + home.string() + "\" XDG_DATA_HOME=\"" + (Dir() / "data").string() + "\" " + Zell("--frames 30");
    const std::map<std::string, std::string> gamesFiles = GamesFiles(Bundle());
    const std::vector<std::string> games = {"Runs/w1_1.xml", "Levels/w2-3/items.xml", "Editor/terrain_templates.txt"};
    auto seed = [&] {
        AppTest::SeedDocuments(earlier, [] { KeyValueStore::Set("earlier", int32_t(7)); });
        MakeFiles(earlier, UsersFiles, "the user's");
        for (const std::string& file : games) PutFile(earlier / file, gamesFiles.at(file));
    };
    auto storeHolds = [&](const fs::path& folder) {
        KeyValueStore::DocumentsPath = folder.string();
        KeyValueStore::Initialize();
        return KeyValueStore::GetOr("earlier", int32_t(0)) == 7;
    };
    seed();
    const auto before = Contents(earlier);
    auto users = before;
    for (const std::string& file : games) users.erase(file);
    for (const char* file : {KeyValueStore::KeyFileName, KeyValueStore::ValueFileName, "Editor"}) users.erase(file);

    std::string said;
    {
        const int held = ::open(earlier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(Run(start, said), 2) << said;
        ::close(held);
        EXPECT_NE(said.find("'" + earlier.string() + "' are in use"), std::string::npos) << said;
        EXPECT_NE(said.find("--documents"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(documents));
        EXPECT_EQ(Contents(earlier), before);
    }

    ASSERT_EQ(Run(start, said), 0) << said;
    EXPECT_NE(said.find("moved the saves of an earlier version from '" + earlier.string() + "' to '" + documents.string() + "'"),
              std::string::npos)
        << said;
    EXPECT_EQ(Contents(earlier), users);
    for (const std::string& file : games) EXPECT_EQ(ReadText(documents / file), before.at(file)) << file;
    EXPECT_TRUE(storeHolds(documents));
    for (const char* folder : {"", "Runs", "Levels", "Levels/w2-3", "Editor"})
        EXPECT_EQ(fs::status(documents / folder).permissions(), fs::perms::owner_all) << folder;

    // Once: a pair an earlier version writes there again stays there.
    fs::copy_file(documents / KeyValueStore::KeyFileName, earlier / KeyValueStore::KeyFileName);
    fs::copy_file(documents / KeyValueStore::ValueFileName, earlier / KeyValueStore::ValueFileName);
    const auto again = Contents(earlier);
    ASSERT_EQ(Run(start, said), 0) << said;
    EXPECT_EQ(said.find("moved"), std::string::npos) << said;
    EXPECT_EQ(Contents(earlier), again);

    // A move cut short: the key list already moved, the value list copied to the other file system's side but not
    // yet removed here.
    fs::remove_all(Dir() / "data");
    seed();
    const fs::path moving = documents.string() + ".moving";
    fs::create_directories(moving);
    fs::rename(earlier / KeyValueStore::KeyFileName, moving / KeyValueStore::KeyFileName);
    fs::copy_file(earlier / KeyValueStore::ValueFileName, moving / KeyValueStore::ValueFileName);
    ASSERT_EQ(Run(start, said), 0) << said;
    EXPECT_NE(said.find("moved the saves"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(moving));
    EXPECT_EQ(Contents(earlier), users);
    EXPECT_TRUE(storeHolds(documents));

}


// The first start by default on a ~/Documents holding an earlier version's saves beside a person's files of the
// game's names (look-alikes): the game's own files move, each as it was, and every look-alike stays where it was,
// byte for byte, named in the log; the person's folders stay, and a folder the move emptied of the game's files
// goes. The game then plays on what moved, with nothing of it set aside as damaged.
TEST_F(DocumentsFolderRunTest, TheMoveTakesOnlyTheGamesOwnFilesAndLeavesEveryLookAlikeAsItWas) {
    const fs::path earlier = Dir() / "home" / "Documents";
    const std::map<std::string, std::string> games = GamesFiles(Bundle());
    // Two homes: the look-alikes beside the game's files of other names, and the game's files all beside the
    // look-alikes of other paths.
    for (const bool allOfTheGames : {false, true}) {
        SCOPED_TRACE(allOfTheGames ? "all of the game's files" : "every look-alike");
        fs::remove_all(Dir() / "data");
        SeedEarlier(earlier, 7);
        std::set<std::string> moved = {KeyValueStore::KeyFileName, KeyValueStore::ValueFileName}, left;
        for (const auto& [file, bytes] : LookAlikes)
            if (!allOfTheGames || !games.count(file)) PutFile(earlier / file, bytes), left.insert(file);
        for (const auto& [file, bytes] : games)
            if (allOfTheGames || !LookAlikes.count(file)) PutFile(earlier / file, bytes), moved.insert(file);
        for (const auto& [file, bytes] : OtherFiles) PutFile(earlier / file, bytes);
        const auto before = Contents(earlier);

        std::string said;
        ASSERT_EQ(Run(DefaultStart() + Zell("--frames 30"), said), 0) << said;
        EXPECT_NE(said.find("moved the saves of an earlier version from '" + earlier.string() + "'"), std::string::npos) << said;
        EXPECT_EQ(Contents(earlier), Without(before, moved));
        // Named, and not copied (a file the game makes of that name at its start is its own).
        for (const std::string& file : left) {
            EXPECT_TRUE(SaidLeft(said, earlier / file)) << file << "\n" << said;
            EXPECT_NE(ReadText(OwnFolder() / file), LookAlikes.at(file)) << file;
        }
        for (const std::string& file : moved)
            if (games.count(file) && file != "Keychain") { EXPECT_EQ(ReadText(OwnFolder() / file), before.at(file)) << file; }
        EXPECT_TRUE(StoreHolds(OwnFolder(), 7));
        EXPECT_EQ(KeptAsideIn(OwnFolder()), std::set<std::string>{});
    }
}

// A post queue of the SDK's over 64 MiB, as a player who was long offline has, and files of 70 MiB of a person's:
// a layer of a level the game has not, and one over its reader's limit.
std::string LargePostQueue() {
    const VLValue post(VLValue::Dictionary{{VLProtocolFormat::ArchivePostDataKey, VLValue(VLData{std::string((65u << 20) + 17, 'p')})}});
    return VLArchive::archivedDataWithRootObject(VLValue(VLValue::Array{post}));
}

ino_t Inode(const fs::path& file) {
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Across file systems the move copies: a file of the game's as large as its reader takes comes across whole, as a
// copy; a person's large look-alike is not copied at all. The start is one that cannot open its window, so it ends
// right after the move and before the game runs: what is there is as the move left it.
TEST_F(DocumentsFolderRunTest, AcrossFileSystemsTheGamesLargestFileComesAcrossAndLargeLookAlikesAreNotCopied) {
    const fs::path earlier = Dir() / "home" / "Documents";
    SeedEarlier(earlier, 7);
    const std::string queue = LargePostQueue();
    ASSERT_GT(queue.size(), std::size_t(64) << 20);
    PutFile(earlier / VLProtocolFormat::PostQueueFile, queue);
    const std::vector<std::string> large = {"Levels/Alps/terrain.xml", "Levels/w1-2/terrain.xml"};
    for (const std::string& file : large) {
        PutFile(earlier / file, "<level><info version=\"1\"/></level>\n<!--");
        fs::resize_file(earlier / file, 70u << 20);
    }
    const auto before = Hashes(earlier);
    const ino_t queueInode = Inode(earlier / VLProtocolFormat::PostQueueFile);
    fs::create_directories(Dir() / "data");

    std::string said;
    EXPECT_EQ(Run("DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=none-such " + DefaultStart() + ZellAcross("--frames 30", {}, ""), said), 1) << said;
    EXPECT_NE(said.find("moved the saves of an earlier version"), std::string::npos) << said;
    EXPECT_TRUE(ReadText(OwnFolder() / VLProtocolFormat::PostQueueFile) == queue);
    EXPECT_NE(Inode(OwnFolder() / VLProtocolFormat::PostQueueFile), queueInode);  // a copy: the other file system's
    EXPECT_TRUE(StoreHolds(OwnFolder(), 7));
    EXPECT_EQ(Hashes(earlier), Without(before, {KeyValueStore::KeyFileName, KeyValueStore::ValueFileName, VLProtocolFormat::PostQueueFile}));
    for (const std::string& file : large) {
        EXPECT_TRUE(SaidLeft(said, earlier / file)) << said;
        EXPECT_FALSE(fs::exists(OwnFolder() / file)) << file;
    }
    EXPECT_FALSE(fs::exists(OwnFolder().string() + ".moving"));
}

// A move that could not finish puts back what it copied and leaves nothing in the way: across file systems, with
// ~/Documents read-only, its files are copied but cannot be removed there, which is said as it is; after the person
// played on ~/Documents, a default start moves the saves as they are now, even past a staging folder that a move put
// back left with older copies in it.
TEST_F(DocumentsFolderRunTest, AMoveThatWasPutBackNeverBlocksALaterStart) {
    const fs::path earlier = Dir() / "home" / "Documents", moving = OwnFolder().string() + ".moving";
    const std::map<std::string, std::string> games = GamesFiles(Bundle());
    SeedEarlier(earlier, 7);
    for (const auto& [file, bytes] : games) PutFile(earlier / file, bytes);
    const auto before = Contents(earlier);
    fs::create_directories(Dir() / "data");

    std::string said;
    EXPECT_EQ(Run(DefaultStart() + ZellAcross("--frames 30", earlier), said), 1) << said;
    EXPECT_NE(said.find("copied, but cannot remove '" + (earlier / KeyValueStore::KeyFileName).string() + "': Read-only file system"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("No such file or directory"), std::string::npos) << said;
    EXPECT_EQ(Contents(earlier), before);
    EXPECT_FALSE(fs::exists(OwnFolder()));
    EXPECT_FALSE(fs::exists(moving)) << "left in the way: " << ::testing::PrintToString(Listing(moving));

    // Played on with --documents ~/Documents since; a move put back left the copies it made then.
    for (const auto& [file, bytes] : before)
        if (bytes != "/") PutFile(moving / file, bytes);
    KeyValueStore::DocumentsPath = earlier.string();
    KeyValueStore::Initialize();
    KeyValueStore::Set("earlier", int32_t(8));
    KeyValueStore::Save();
    ASSERT_EQ(Run(DefaultStart() + Zell("--frames 30"), said), 0) << said;
    EXPECT_NE(said.find("moved the saves of an earlier version"), std::string::npos) << said;
    EXPECT_TRUE(StoreHolds(OwnFolder(), 8));
    EXPECT_FALSE(fs::exists(moving));
    EXPECT_FALSE(fs::exists(earlier / KeyValueStore::KeyFileName));
}


// A start whose saves folder cannot be made or written is refused at once, before any screen, naming the path and
// the reason (the system's, or the folder's owner and mode, not each save's "cannot be moved"): status 2 for a path, given or
// derived, that is or lies in no folder; 1 for a folder that cannot be made or written. The saves of an earlier
// version in ~/Documents stay as they were.
TEST_F(DocumentsFolderRunTest, ASavesFolderThatCannotBeMadeOrWrittenIsRefusedBeforeAnyScreen) {
    const fs::path home = Dir() / "home", earlier = home / "Documents", shot = Dir() / "shot.png";
    const std::string homeIs = "HOME=\"" + home.string() + "\" ";
    const std::string frames = "--frames 30 --screenshot \"" + shot.string() + "\"";
    struct Case {
        const char* Name;
        std::function<void()> Make;
        std::string Line;
        int Status;
        std::string Said;
        bool AsPlayer = false;
    };
    const fs::path file = Dir() / "a-file", own = home / ".local" / "share" / "zell", given = Dir() / "given";
    auto makeFile = [](const fs::path& at) { PutFile(at, "a file\n"); };
    const std::vector<Case> cases = {
        {"XDG_DATA_HOME naming a file", [&] { makeFile(file); }, homeIs + "XDG_DATA_HOME=\"" + file.string() + "\" " + Zell(frames), 2,
         "'" + file.string() + "' is a regular file, not a folder"},
        {"XDG_DATA_HOME=/dev/null", [] {}, homeIs + "XDG_DATA_HOME=/dev/null " + Zell(frames), 2,
         "'/dev/null' is a character device, not a folder"},
        {"XDG_DATA_HOME a link that reaches nothing", [&] { fs::create_symlink(Dir() / "nowhere", Dir() / "dangling"); },
         homeIs + "XDG_DATA_HOME=\"" + (Dir() / "dangling").string() + "\" " + Zell(frames), 2,
         "'" + (Dir() / "dangling").string() + "' is a link that reaches no folder"},
        {"the game's own folder a file", [&] { makeFile(own / "Documents"); }, "env -u XDG_DATA_HOME " + homeIs + Zell(frames), 2,
         "'" + (own / "Documents").string() + "' is a regular file, not a folder"},
        {"--documents /proc/zelldocs", [] {}, homeIs + Zell(frames + " --documents /proc/zelldocs"), 1,
         "'/proc/zelldocs' cannot be made: No such file or directory"},
        {"--documents DIR on a read-only file system", [&] { fs::create_directories(given); },
         homeIs + ZellAcross(frames + " --documents \"" + given.string() + "\"", given), 1,
         "'" + given.string() + "' (Read-only file system)"},
        {"the default folder's parent on a read-only file system", [&] { fs::create_directories(Dir() / "data" / "zell"); },
         DefaultStart() + ZellAcross(frames, Dir() / "data" / "zell"), 1, "Read-only file system"},
        {"a read-only --documents DIR", [&] { fs::create_directories(given); },
         homeIs + Zell(frames + " --documents \"" + given.string() + "\""), 1, "'" + given.string() + "' (Permission denied)", true},
        {"a read-only parent of the default folder", [&] { fs::create_directories(Dir() / "data" / "zell"); },
         DefaultStart() + Zell(frames), 1,
         "may not write where the move puts them: the folder '" + (Dir() / "data" / "zell").string() + "' (owner ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(Dir());
        fs::create_directories(Dir());
        SeedEarlier(earlier, 7);
        const auto before = Contents(earlier);
        c.Make();
        std::string line = c.Line;
        if (c.AsPlayer) {
            std::string why;
            const auto player = Player(Bundle(), Dir(), why);
            if (!player) {
                std::printf("skipped: %s\n", why.c_str());
                continue;
            }
            // Hers are the home and the folders, each read-only where the case says.
            fs::permissions(c.Line.find("--documents") != std::string::npos ? given : Dir() / "data" / "zell",
                            fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
            line.insert(line.find("\"" + std::string(ZELL_EXECUTABLE)), player->second + " ");
        }
        std::string said;
        EXPECT_EQ(Run(line, said), c.Status) << said;
        EXPECT_NE(said.find(c.Said), std::string::npos) << said;
        EXPECT_EQ(said.find("saving"), std::string::npos) << said;
        EXPECT_EQ(said.find("cannot be moved"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(shot));
        EXPECT_EQ(Contents(earlier), before);
    }
}

}  // namespace
