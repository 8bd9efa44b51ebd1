// Starts of the game by default on a home whose ~/Documents holds an earlier version's saves in the forms a person
// meets: the store's pair as links, a saves folder the person made first, a move a start cut short, ~/Documents
// renamed or removed during the move, files of root's after one sudo run, folders and files only their mode keeps
// the player out of, a saves folder the player may not write, a shared ~/Documents, a relative HOME, a very long
// HOME, a folder name with a newline in it. Each start says what it did with the saves and why, and the person's files are compared byte
// for byte (hashes) before and after.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Storage/KeyValueStore.h"
#include "tests/app/documents/DocumentsRun.h"

namespace {

namespace fs = std::filesystem;
using Quenby::Storage::KeyValueStore;
using AppTest::ReadText;
using namespace DocumentsRun;

const std::vector<std::string> Pair = {KeyValueStore::KeyFileName, KeyValueStore::ValueFileName};

class EarlierSavesRunTest : public Fixture {
protected:
    static fs::path Earlier() { return Dir() / "home" / "Documents"; }
    // The earlier version's saves in folder: the store's pair (seeded with value) and the game's other files.
    static std::set<std::string> SeedAll(const fs::path& folder, int32_t value) {
        SeedEarlier(folder, value);
        std::set<std::string> files(Pair.begin(), Pair.end());
        for (const auto& [file, bytes] : GamesFiles(Bundle())) {
            PutFile(folder / file, bytes);
            files.insert(file);
        }
        return files;
    }
    static bool Says(const std::string& said, const std::string& words) { return said.find(words) != std::string::npos; }
    static std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }
    // A start's line run as the player: launcher is the words that start a program as them.
    static std::string AsPlayer(std::string line, const std::string& launcher) {
        line.insert(line.find("\"" + std::string(ZELL_EXECUTABLE)), launcher + " ");
        return line;
    }
    // The command in backquotes on the first line of the log that names path, or "" when there is none.
    static std::string CommandFor(const std::string& said, const fs::path& path) {
        std::istringstream lines(said);
        for (std::string line; std::getline(lines, line);) {
            const size_t open = line.find('`'), close = line.find('`', open + 1);
            if (open != std::string::npos && close != std::string::npos && Says(line, Quote(path)))
                return line.substr(open + 1, close - open - 1);
        }
        return {};
    }
    // Runs a command as the person would type it in their shell: what it runs with sudo as root, the rest (chmod,
    // chown, mv) as the player. Its exit status.
    static int RunTyped(const std::string& command, const std::string& launcher) {
        const fs::path script = Dir() / "typed.sh";
        PutFile(script, "sudo() { command \"$@\"; }\n"
                        "chmod() { " + launcher + " chmod \"$@\"; }\n"
                        "chown() { " + launcher + " chown \"$@\"; }\n"
                        "mv() { " + launcher + " mv \"$@\"; }\n" + command + "\n");
        std::string said;
        return Run("bash \"" + script.string() + "\"", said);
    }
};

// The store's pair as links to a backup: the saves come across read through the links, the links stay as they
// are, and the backup is untouched; the game plays on the saves moved. A later start says the pair there stays.
TEST_F(EarlierSavesRunTest, AStorePairFoundAsLinksComesAcrossReadThroughThemAndTheLinksStay) {
    const fs::path backup = Dir() / "home" / "backup";
    SeedEarlier(backup, 7);
    fs::create_directories(Earlier());
    for (const std::string& name : Pair) fs::create_symlink(backup / name, Earlier() / name);
    PutFile(Earlier() / "Runs/w1_1.xml", GamesFiles(Bundle()).at("Runs/w1_1.xml"));
    const auto earlier = Hashes(Earlier()), backed = Hashes(backup);

    std::string said;
    ASSERT_EQ(Run(DefaultStart() + Zell("--frames 30"), said), 0) << said;
    EXPECT_TRUE(Says(said, "moved the saves of an earlier version from " + Quote(Earlier()))) << said;
    EXPECT_TRUE(Says(said, "keys.data, values.data came across read through links there, which are left as they are")) << said;
    EXPECT_TRUE(StoreHolds(OwnFolder(), 7));
    EXPECT_EQ(ReadText(OwnFolder() / "Runs/w1_1.xml"), GamesFiles(Bundle()).at("Runs/w1_1.xml"));
    for (const std::string& name : Pair) {
        EXPECT_TRUE(fs::is_symlink(Earlier() / name)) << name;
        EXPECT_EQ(fs::read_symlink(Earlier() / name), backup / name);
    }
    EXPECT_EQ(Hashes(Earlier()), Without(earlier, {"Runs/w1_1.xml"}));
    EXPECT_EQ(Hashes(backup), backed);

    ASSERT_EQ(Run(DefaultStart() + Zell("--frames 30"), said), 0) << said;
    EXPECT_TRUE(Says(said, "the saves of an earlier version in " + Quote(Earlier()) + " stay there as they are")) << said;
    EXPECT_EQ(Hashes(backup), backed);
}

// A saves folder the person made before the first start, empty, as a folder or as a link to a folder on another
// disk: the saves come into it, the link stays a link, and nothing is left staged.
TEST_F(EarlierSavesRunTest, ASavesFolderMadeBeforeTheFirstStartTakesTheEarlierSaves) {
    const fs::path disk = Dir() / "disk" / "zell-saves";
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link to a folder on another disk" : "a folder");
        fs::remove_all(Dir());
        const std::set<std::string> moved = SeedAll(Earlier(), 7);
        PutFile(Earlier() / "notes.txt", "the person's notes\n");
        const auto before = Hashes(Earlier());
        fs::create_directories(link ? disk : OwnFolder());
        fs::create_directories(OwnFolder().parent_path());
        if (link) fs::create_directory_symlink(disk, OwnFolder());

        std::string said;
        ASSERT_EQ(Run(DefaultStart() + Zell("--frames 30"), said), 0) << said;
        EXPECT_TRUE(Says(said, "moved the saves of an earlier version from " + Quote(Earlier()) + " to " + Quote(OwnFolder()) +
                                   ", a folder that was there without saves of its own"))
            << said;
        EXPECT_EQ(Hashes(Earlier()), Without(before, moved));
        EXPECT_TRUE(StoreHolds(OwnFolder(), 7));
        for (const auto& [file, bytes] : GamesFiles(Bundle()))
            if (file != "Keychain") {
                EXPECT_EQ(ReadText(OwnFolder() / file), bytes) << file;
            }
        EXPECT_EQ(fs::is_symlink(OwnFolder()), link);
        if (link) {
            EXPECT_TRUE(fs::is_regular_file(disk / KeyValueStore::KeyFileName));
        }
        EXPECT_FALSE(fs::exists(disk.string() + ".moving"));
        EXPECT_FALSE(fs::exists(OwnFolder().string() + ".moving"));
    }
}

// A move that a start cut short after it had staged every file: the next start finishes it, naming every file
// placed; into a saves folder there without saves of its own as well. Where the saves folder holds saves of its own,
// the staged move stays as it is, and is named.
TEST_F(EarlierSavesRunTest, AStagedMoveLeftBehindIsFinishedOrNamedAndEveryFilePlacedIsSaid) {
    const fs::path staging = OwnFolder().string() + ".moving";
    enum class Saves { None, Empty, Own };
    for (const Saves saves : {Saves::None, Saves::Empty, Saves::Own}) {
        SCOPED_TRACE(saves == Saves::None ? "no saves folder" : saves == Saves::Empty ? "an empty saves folder" : "one with saves");
        fs::remove_all(Dir());
        const std::set<std::string> staged = SeedAll(staging, 7);
        PutFile(Earlier() / "notes.txt", "the person's notes\n");
        if (saves == Saves::Empty) fs::create_directories(OwnFolder());
        if (saves == Saves::Own) SeedEarlier(OwnFolder(), 9);
        const auto earlier = Hashes(Earlier()), before = Hashes(staging);

        std::string said;
        ASSERT_EQ(Run(DefaultStart() + Zell("--frames 30"), said), 0) << said;
        EXPECT_EQ(Hashes(Earlier()), earlier);
        if (saves == Saves::Own) {
            EXPECT_TRUE(Says(said, "a move of an earlier version's saves that a start cut short is in " + Quote(staging) +
                                       " and stays there"))
                << said;
            EXPECT_EQ(Hashes(staging), before);
            EXPECT_TRUE(StoreHolds(OwnFolder(), 9));
            continue;
        }
        EXPECT_TRUE(Says(said, "finishing a move that a start cut short")) << said;
        EXPECT_FALSE(Says(said, "none left")) << said;
        std::string names;
        for (const std::string& file : staged) names += (names.empty() ? "" : ", ") + file;
        EXPECT_TRUE(Says(said, "(" + names + ")")) << said;
        EXPECT_TRUE(StoreHolds(OwnFolder(), 7));
        EXPECT_FALSE(fs::exists(staging));
    }
}

// A move into a saves folder the person made, killed after the store's key list was renamed into it and before
// its value list was: the next start finishes the move, the pair whole in the saves folder byte for byte as the
// earlier version wrote it (a start that cannot open its window, so that it ends before the game saves), and the
// start after that plays on it.
TEST_F(EarlierSavesRunTest, AMoveKilledBetweenThePairsTwoFilesIsFinishedByTheNextStart) {
    const fs::path staging = OwnFolder().string() + ".moving";
    const std::set<std::string> moved = SeedAll(Earlier(), 7);
    PutFile(Earlier() / "notes.txt", "the person's notes\n");
    const auto before = Hashes(Earlier());
    std::map<std::string, std::string> pair;
    for (const std::string& name : Pair) pair[name] = ReadText(Earlier() / name);
    fs::create_directories(OwnFolder());
    // The pair goes last, the key list first: the sixth file renamed out of the staging folder is the key list.
    ASSERT_EQ(moved.size(), 7u);
    const std::string kill = "ZELL_TEST_KILL_FOLDER=\"" + staging.string() + "\" ZELL_TEST_KILL_AFTER=6 ";

    std::string said;
    EXPECT_NE(Run(kill + DefaultStart() + Zell("--frames 30", ZELL_FILE_SYSTEMS_EXECUTABLE), said), 0) << said;
    ASSERT_TRUE(fs::is_regular_file(OwnFolder() / KeyValueStore::KeyFileName)) << said;
    ASSERT_FALSE(fs::exists(OwnFolder() / KeyValueStore::ValueFileName)) << said;
    ASSERT_TRUE(fs::is_regular_file(staging / KeyValueStore::ValueFileName)) << said;

    const std::string noWindow = "DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=none-such ";
    EXPECT_EQ(Run(noWindow + DefaultStart() + Zell("--frames 30", ZELL_EXECUTABLE, ""), said), 1) << said;
    EXPECT_TRUE(Says(said, "finishing a move that a start cut short")) << said;
    for (const std::string& name : Pair) EXPECT_EQ(ReadText(OwnFolder() / name), pair.at(name)) << name;
    EXPECT_EQ(Hashes(Earlier()), Without(before, moved));
    EXPECT_FALSE(fs::exists(staging));

    ASSERT_EQ(Run(DefaultStart() + Zell("--frames 30"), said), 0) << said;
    EXPECT_TRUE(KeptAsideIn(OwnFolder()).empty()) << said;
    EXPECT_TRUE(StoreHolds(OwnFolder(), 7));
}

// The saves folder the person made is gone (renamed away) once every file has been staged, before any is placed in
// it: what came across is put back in ~/Documents byte for byte, the start says why and ends, and nothing is
// written in the folder it was started in.
TEST_F(EarlierSavesRunTest, ASavesFolderGoneBeforeTheMoveIsPlacedPutsTheMoveBack) {
    const fs::path start = Dir() / "start", gone = Dir() / "data" / "zell" / "Documents-gone";
    fs::create_directories(start);
    ASSERT_EQ(SeedAll(Earlier(), 7).size(), 7u);
    PutFile(Earlier() / "notes.txt", "the person's notes\n");
    const auto before = Hashes(Earlier());
    fs::create_directories(OwnFolder());
    const std::string hook = "cd \"" + start.string() + "\" && ZELL_TEST_RENAME_FOLDER=\"" + OwnFolder().string() +
                             "\" ZELL_TEST_RENAME_TO=\"" + gone.string() + "\" ZELL_TEST_RENAME_COUNTED=\"" + Earlier().string() +
                             "\" ZELL_TEST_RENAME_AFTER=7 ";

    std::string said;
    EXPECT_EQ(Run(hook + DefaultStart() + Zell("--frames 30", ZELL_FILE_SYSTEMS_EXECUTABLE), said), 1) << said;
    EXPECT_TRUE(Says(said, "the saves folder " + Quote(OwnFolder()) + " cannot be found")) << said;
    EXPECT_FALSE(Says(said, "moved the saves")) << said;
    EXPECT_EQ(Hashes(Earlier()), before);
    EXPECT_EQ(Listing(start), std::set<std::string>{});
    EXPECT_EQ(Listing(gone), std::set<std::string>{});
    EXPECT_FALSE(fs::exists(OwnFolder().string() + ".moving"));
}

// ~/Documents renamed while its files move (by a file manager or a sync client; the test program renames it after
// the K-th file has left it, and in some cases makes an empty one in its place): what had come across is put back
// into the folder they came from, whatever its name now, byte for byte, the start says so and ends, and no saves
// folder is placed. Given its name again, the next start moves the saves.
TEST_F(EarlierSavesRunTest, AMoveWhoseFolderIsRenamedUnderItIsPutBackAndPlacesNothing) {
    const fs::path renamed = Dir() / "home" / "Documents-synced";
    struct Case {
        int After;
        bool Remade;
    };
    for (const Case& c : {Case{1, false}, Case{4, true}, Case{7, false}, Case{7, true}}) {
        SCOPED_TRACE("renamed after file " + std::to_string(c.After) + (c.Remade ? ", an empty one made in its place" : ""));
        fs::remove_all(Dir());
        ASSERT_EQ(SeedAll(Earlier(), 7).size(), 7u);
        PutFile(Earlier() / "notes.txt", "the person's notes\n");
        const auto before = Hashes(Earlier());
        std::string hook = "ZELL_TEST_RENAME_FOLDER=\"" + Earlier().string() + "\" ZELL_TEST_RENAME_TO=\"" + renamed.string() +
                           "\" ZELL_TEST_RENAME_AFTER=" + std::to_string(c.After) + " ";
        if (c.Remade) hook += "ZELL_TEST_RENAME_REMAKE=1 ";

        std::string said;
        EXPECT_EQ(Run(hook + DefaultStart() + Zell("--frames 30", ZELL_FILE_SYSTEMS_EXECUTABLE), said), 1) << said;
        EXPECT_TRUE(Says(said, Quote(Earlier()) + " came to name another folder while the saves of an earlier version moved from it "
                                                   "(the folder they were in is now at " + Quote(renamed) + ")"))
            << said;
        EXPECT_EQ(Hashes(renamed), before);
        EXPECT_EQ(fs::exists(Earlier()), c.Remade);
        if (c.Remade) {
            EXPECT_EQ(Listing(Earlier()), std::set<std::string>{});
        }
        EXPECT_FALSE(fs::exists(OwnFolder()));
        EXPECT_FALSE(fs::exists(OwnFolder().string() + ".moving"));
    }
    fs::remove_all(Earlier());
    fs::rename(renamed, Earlier());
    std::string said;
    ASSERT_EQ(Run(DefaultStart() + Zell("--frames 30"), said), 0) << said;
    EXPECT_TRUE(Says(said, "moved the saves of an earlier version")) << said;
    EXPECT_TRUE(StoreHolds(OwnFolder(), 7));
}

// After one sudo run of an earlier version some of its files are root's (mode 0600): run as a player, a start moves
// the rest and leaves each of those where it is, named with its owner and mode and the command that gives it back;
// so too a file of another user's, and a level folder of root's the player may not take files out of. A folder of
// root's the player may not look in (mode 0700: the recorded runs', the editor's, the levels' or a level's) is named
// once, with the command that gives it back and all in it; the rest moves. Only a store pair the player may not read
// refuses the start: nothing moves, the message names the files, their owner and mode
// and the command, and offers no way that plays without saving; once given back, the next start moves them.
TEST_F(EarlierSavesRunTest, OnlyAStorePairThePlayerMayNotReadRefusesAStart) {
    struct Case {
        const char* Name;
        std::vector<std::string> Files;  // made root's, mode 0600 (the game's files among them keep their bytes)
        uid_t Owner = 0;
        std::vector<std::string> Folders;  // folders made root's, with all in them (their files keep their modes)
        bool Refused = false;
        mode_t FolderMode = 0755;
    };
    const std::vector<Case> cases = {
        {"the SDK's caches and queues, the signing key and analytics",
         {"DataStore", "PostManager", "FetchManager", "GCPostManager", "StoreSigningKey", "analytics.jsonl"}, 0, {}, false},
        {"a recorded run", {"Runs/w1_1.xml"}, 0, {}, false},
        {"another user's cookie store", {"Cookies"}, 4242, {}, false},
        {"a level folder of root's", {}, 0, {"Levels/w2-3"}, false},
        {"the recorded runs' and the editor's folders, not to be looked in", {}, 0, {"Runs", "Editor"}, false, 0700},
        {"the levels' folder, not to be looked in", {}, 0, {"Levels"}, false, 0700},
        {"a level folder, not to be looked in", {}, 0, {"Levels/w2-3"}, false, 0700},
        {"the store's pair", {KeyValueStore::KeyFileName, KeyValueStore::ValueFileName, "StoreSigningKey"}, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(Dir());
        fs::create_directories(Dir() / "home");
        std::set<std::string> moved = SeedAll(Earlier(), 7);
        for (const std::string& file : c.Files)
            if (!moved.count(file)) PutFile(Earlier() / file, std::string("a file of uid ") + std::to_string(c.Owner) + "\n");
        std::string why;
        const auto player = Player(Bundle(), Dir(), why);
        if (!player) GTEST_SKIP() << why;
        if (!player->first.Drops()) GTEST_SKIP() << "run as a user who is not root: no file of root's can be made";
        std::vector<fs::path> held;
        for (const std::string& file : c.Files) {
            ASSERT_EQ(::lchown((Earlier() / file).c_str(), c.Owner, c.Owner), 0) << file;
            ASSERT_EQ(::chmod((Earlier() / file).c_str(), 0600), 0) << file;
            held.push_back(Earlier() / file);
            moved.erase(file);
        }
        for (const std::string& folder : c.Folders) {
            for (const auto& entry : fs::recursive_directory_iterator(Earlier() / folder)) {
                ASSERT_EQ(::lchown(entry.path().c_str(), 0, 0), 0);
                moved.erase(entry.path().lexically_relative(Earlier()).string());
            }
            ASSERT_EQ(::lchown((Earlier() / folder).c_str(), 0, 0), 0);
            ASSERT_EQ(::chmod((Earlier() / folder).c_str(), c.FolderMode), 0);
            held.push_back(Earlier() / folder);
        }
        const auto before = Hashes(Earlier());
        const std::string line = AsPlayer(DefaultStart() + Zell("--frames 30"), player->second);

        std::string said;
        EXPECT_EQ(Run(line, said), c.Refused ? 1 : 0) << said;
        const std::string owner = c.Owner == 0 ? "root" : std::to_string(c.Owner);
        const bool closed = c.FolderMode == 0700;
        for (const fs::path& path : held) {
            const bool folder = fs::is_directory(path);
            const std::string named = (folder ? "the folder " : "") + Quote(path) + " (owner " + owner + ", mode " +
                                      (folder ? (closed ? "0700" : "0755") : "0600") + ")";
            EXPECT_TRUE(Says(said, named)) << path << "\n" << said;
            if (closed) {
                EXPECT_EQ(said.find(named), said.rfind(named)) << "named more than once\n" << said;
            }
            EXPECT_TRUE(Says(said, closed ? "`sudo chown -R nobody: " : "`sudo chown nobody: ")) << said;
            EXPECT_TRUE(Says(said, " " + Quote(path))) << said;
        }
        EXPECT_FALSE(Says(said, "--documents")) << said;
        if (!c.Refused) {
            EXPECT_TRUE(Says(said, "moved the saves of an earlier version")) << said;
            EXPECT_EQ(Hashes(Earlier()), Without(before, moved));
            EXPECT_TRUE(StoreHolds(OwnFolder(), 7));
            continue;
        }
        EXPECT_TRUE(Says(said, "cannot be moved, as the player may not read or move them")) << said;
        EXPECT_EQ(Hashes(Earlier()), before);
        EXPECT_FALSE(fs::exists(OwnFolder()));
        // Given back, as the command does: the next start moves them.
        for (const fs::path& path : held) ASSERT_EQ(::lchown(path.c_str(), player->first.User, player->first.Group), 0);
        ASSERT_EQ(Run(line, said), 0) << said;
        EXPECT_TRUE(Says(said, "moved the saves of an earlier version")) << said;
        EXPECT_TRUE(StoreHolds(OwnFolder(), 7));
    }
}

// What keeps a player from the earlier saves or from the places the move puts them (a saves folder made first that
// they may not write, one holding a file where a folder goes, ~/Documents or the store's key list that only their
// mode keeps them out of, files of root's, a shared ~/Documents that keeps each file to its owner, a move that a
// start of root's cut short, with ~/Documents there or removed since): the start is refused before anything moves,
// naming what is in the way with its owner and mode, and ~/Documents, the saves folder and a move staged stay byte
// for byte as they were. The command it gives, typed as printed (its sudo as root, the rest as the player), lets
// the next start move the saves, all of them into folders of the player's.
TEST_F(EarlierSavesRunTest, ARefusalsCommandTypedAsPrintedLetsTheNextStartMoveTheSaves) {
    const fs::path keys = Earlier() / KeyValueStore::KeyFileName, runs = OwnFolder() / "Runs";
    const fs::path staging = OwnFolder().string() + ".moving";
    struct Case {
        const char* Name;
        std::function<void()> Make;
        std::string Named;    // what the refusal names
        std::string Command;  // the command it gives
    };
    uid_t nobody = 0;
    auto owned = [](const fs::path& path, uid_t owner, mode_t mode) {
        ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    };
    // A move of root's cut short: the recorded run and the cookies in the staging folder, in folders it made.
    auto staged = [&] {
        fs::create_directories(staging / "Runs");
        fs::rename(Earlier() / "Runs" / "w1_1.xml", staging / "Runs" / "w1_1.xml");
        fs::remove(Earlier() / "Runs");
        fs::rename(Earlier() / "Cookies", staging / "Cookies");
    };
    const std::vector<Case> cases = {
        {"a saves folder made first at 0500", [&] { owned(OwnFolder(), nobody, 0500); },
         "the folder " + Quote(OwnFolder()) + " (owner nobody, mode 0500)", "chmod u+rwX " + Quote(OwnFolder())},
        {"a saves folder of root's (sudo mkdir)", [&] { owned(OwnFolder(), 0, 0755); },
         "the folder " + Quote(OwnFolder()) + " (owner root, mode 0755)", "sudo chown nobody: " + Quote(OwnFolder())},
        {"a saves folder of root's at 0500", [&] { owned(OwnFolder(), 0, 0500); },
         "the folder " + Quote(OwnFolder()) + " (owner root, mode 0500)",
         "sudo chown nobody: " + Quote(OwnFolder()) + " && chmod u+rwX " + Quote(OwnFolder())},
        {"a levels' folder of root's in the saves folder", [&] { owned(OwnFolder() / "Levels", 0, 0755); },
         "the folder " + Quote(OwnFolder() / "Levels") + " (owner root, mode 0755)",
         "sudo chown nobody: " + Quote(OwnFolder() / "Levels")},
        {"a file named Runs in the saves folder", [&] { PutFile(runs, "my runs\n"), owned(runs, nobody, 0644); },
         Quote(runs) + " is a regular file where the move puts a folder", "mv -n " + Quote(runs) + " " + Quote(runs.string() + ".old")},
        {"a file named Runs in the saves folder, a Runs.old and a Runs.old.1 beside it",
         [&] {
             PutFile(runs, "my runs\n"), PutFile(runs.string() + ".old", "older\n"), fs::create_directory(runs.string() + ".old.1");
             owned(runs, nobody, 0644), owned(runs.string() + ".old", nobody, 0644), owned(runs.string() + ".old.1", nobody, 0755);
         },
         Quote(runs) + " is a regular file where the move puts a folder", "mv -n " + Quote(runs) + " " + Quote(runs.string() + ".old.2")},
        {"~/Documents at 0600", [&] { owned(Earlier(), nobody, 0600); },
         "the folder " + Quote(Earlier()) + " (owner nobody, mode 0600)", "chmod u+rwX " + Quote(Earlier())},
        {"the key list at 0200", [&] { owned(keys, nobody, 0200); }, Quote(keys) + " (owner nobody, mode 0200)",
         "chmod u+rwX " + Quote(keys)},
        {"the key list root's at 0200", [&] { owned(keys, 0, 0200); }, Quote(keys) + " (owner root, mode 0200)",
         "sudo chown nobody: " + Quote(keys) + " && chmod u+rwX " + Quote(keys)},
        {"a shared ~/Documents (root's, 1777) with the key list root's at 0644",
         [&] { owned(Earlier(), 0, 01777), owned(keys, 0, 0644); },
         "the folder " + Quote(Earlier()) + " (owner root, mode 1777)", "sudo chown nobody: " + Quote(keys)},
        {"no saves folder yet, and the folder it is made in at 0500",
         [&] { fs::remove_all(OwnFolder().parent_path()), owned(OwnFolder().parent_path().parent_path(), nobody, 0500); },
         "the folder " + Quote(OwnFolder().parent_path().parent_path()) + " (owner nobody, mode 0500)",
         "chmod u+rwX " + Quote(OwnFolder().parent_path().parent_path())},
        {"no saves folder yet, and the folder it is made in root's (sudo mkdir)",
         [&] { fs::remove_all(OwnFolder().parent_path()), owned(OwnFolder().parent_path().parent_path(), 0, 0755); },
         "the folder " + Quote(OwnFolder().parent_path().parent_path()) + " (owner root, mode 0755)",
         "sudo chown nobody: " + Quote(OwnFolder().parent_path().parent_path())},
        {"a move of root's cut short", [&] { staged(), owned(staging, 0, 0700), owned(staging / "Runs", 0, 0700); },
         "the folder " + Quote(staging) + " (owner root, mode 0700)", "sudo chown -R nobody: " + Quote(staging)},
        {"a move cut short with a folder of root's in it", [&] { staged(), owned(staging, nobody, 0700), owned(staging / "Runs", 0, 0700); },
         "the folder " + Quote(staging / "Runs") + " (owner root, mode 0700)", "sudo chown -R nobody: " + Quote(staging)},
        {"a move of root's cut short, ~/Documents removed since",
         [&] {
             staged(), fs::rename(Earlier(), staging.string() + ".rest");
             for (const auto& entry : fs::directory_iterator(staging.string() + ".rest"))
                 if (entry.path().filename() != "notes.txt") fs::rename(entry.path(), staging / entry.path().filename());
             fs::remove_all(staging.string() + ".rest");
             owned(staging, 0, 0700);
         },
         "the saves of an earlier version moved from " + Quote(Earlier()) + " to " + Quote(staging) + " stay there as they are",
         "sudo chown -R nobody: " + Quote(staging)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(Dir());
        fs::create_directories(Dir() / "home");
        const std::set<std::string> moved = SeedAll(Earlier(), 7);
        PutFile(Earlier() / "notes.txt", "the person's notes\n");
        fs::create_directories(OwnFolder() / "Levels");
        std::string why;
        const auto player = DocumentsRun::Player(Bundle(), Dir(), why);
        if (!player) GTEST_SKIP() << why;
        if (!player->first.Drops()) GTEST_SKIP() << "run as a user who is not root: no folder of root's can be made";
        nobody = player->first.User;
        c.Make();
        const auto earlier = Hashes(Earlier()), own = Hashes(OwnFolder()), moving = Hashes(staging);
        const std::string line = AsPlayer(DefaultStart() + Zell("--frames 30"), player->second);

        std::string said;
        EXPECT_EQ(Run(line, said), 1) << said;
        EXPECT_TRUE(Says(said, c.Named)) << said;
        EXPECT_TRUE(Says(said, "`" + c.Command + "`")) << said;
        EXPECT_FALSE(Says(said, "finishes the move")) << said;
        EXPECT_EQ(Hashes(Earlier()), earlier);
        EXPECT_EQ(Hashes(OwnFolder()), own);
        EXPECT_EQ(Hashes(staging), moving);

        ASSERT_EQ(RunTyped(c.Command, player->second), 0) << c.Command;
        ASSERT_EQ(Run(line, said), 0) << said;
        EXPECT_TRUE(Says(said, "moved the saves of an earlier version")) << said;
        EXPECT_TRUE(StoreHolds(OwnFolder(), 7));
        EXPECT_EQ(Hashes(Earlier()), Without(earlier, moved));
        EXPECT_FALSE(fs::exists(staging));
        for (const auto& [file, bytes] : GamesFiles(Bundle())) EXPECT_EQ(ReadText(OwnFolder() / file), bytes) << file;
        for (const std::string& entry : Listing(OwnFolder())) {
            struct stat st {};
            EXPECT_TRUE(::lstat((OwnFolder() / entry).c_str(), &st) == 0 && st.st_uid == nobody) << entry << " is not the player's";
        }
    }
}

// A file of the game's, or a folder of them, that the player may not take across, in a shared ~/Documents (root's,
// mode 1777, which keeps each file to its owner: a file of root's they may read), or only by its mode (their own
// folder or file at 0000): it is left where it is and named with what keeps them out and the command that mends it
// (chown where the owner is another, chmod where the owner is theirs); the rest moves. Typed as printed, the command
// lets the player take it across themselves.
TEST_F(EarlierSavesRunTest, AFileLeftForWhatKeepsThePlayerOutComesAcrossByTheCommandTypedAsPrinted) {
    struct Case {
        const char* Name;
        std::string Left;      // relative to ~/Documents: what is left
        std::string File;      // the file of the game's in it
        uid_t Owner;           // 0: root's; else the player's
        mode_t Mode;
        bool Shared;           // ~/Documents root's at 1777
        std::string Named;     // how the log names what keeps the player out
        std::string Command;   // the command it gives, for the left path
    };
    const fs::path cookies = Earlier() / "Cookies", runs = Earlier() / "Runs";
    const std::vector<Case> cases = {
        {"a file of root's in a shared ~/Documents", "Cookies", "Cookies", 0, 0644, true,
         "left " + Quote(cookies) + " (owner root, mode 0644) where it is: the player may not take it out of the folder " +
             Quote(Earlier()) + " (owner root, mode 1777)",
         "sudo chown nobody: " + Quote(cookies)},
        {"the player's own file at 0000", "Cookies", "Cookies", 1, 0000, false,
         "left " + Quote(cookies) + " (owner nobody, mode 0000) where it is: the player may not read it", "chmod u+rwX " + Quote(cookies)},
        {"the player's own folder at 0000", "Runs", "Runs/w1_1.xml", 1, 0000, false,
         "left the folder " + Quote(runs) + " (owner nobody, mode 0000) where it is: the player may not look in it",
         "chmod -R u+rwX " + Quote(runs)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(Dir());
        fs::create_directories(Dir() / "home");
        std::set<std::string> moved = SeedAll(Earlier(), 7);
        PutFile(Earlier() / "notes.txt", "the person's notes\n");
        std::string why;
        const auto player = DocumentsRun::Player(Bundle(), Dir(), why);
        if (!player) GTEST_SKIP() << why;
        if (!player->first.Drops()) GTEST_SKIP() << "run as a user who is not root: no folder of root's can be made";
        const fs::path left = Earlier() / c.Left;
        if (c.Shared) {
            ASSERT_EQ(::lchown(Earlier().c_str(), 0, 0), 0);
            ASSERT_EQ(::chmod(Earlier().c_str(), 01777), 0);
        }
        const uid_t owner = c.Owner == 0 ? 0 : player->first.User;
        ASSERT_EQ(::lchown(left.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(left.c_str(), c.Mode), 0);
        moved.erase(c.File);
        const auto before = Hashes(Earlier());

        std::string said;
        ASSERT_EQ(Run(AsPlayer(DefaultStart() + Zell("--frames 30"), player->second), said), 0) << said;
        EXPECT_TRUE(Says(said, c.Named)) << said;
        EXPECT_TRUE(Says(said, "moved the saves of an earlier version")) << said;
        EXPECT_EQ(Hashes(Earlier()), Without(before, moved));
        EXPECT_TRUE(StoreHolds(OwnFolder(), 7));
        EXPECT_FALSE(fs::exists(OwnFolder() / c.File));

        const std::string command = CommandFor(said, left);
        EXPECT_EQ(command, c.Command) << said;
        ASSERT_EQ(RunTyped(command, player->second), 0) << command;
        const fs::path taken = OwnFolder() / fs::path(c.File).filename();
        EXPECT_EQ(RunTyped("mv -n " + Quote(Earlier() / c.File) + " " + Quote(taken), player->second), 0);
        EXPECT_EQ(ReadText(taken), GamesFiles(Bundle()).at(c.File));
    }
}

// ~/Documents removed (rm -r) during the move, after the K-th of its seven files of the game's came across (and, in
// one case, an empty one made in its place), or removed by the person after a start staged the move and was cut
// short: a folder that is gone was not renamed, so what came across is placed in the saves folder by this start,
// said so, byte for byte (a start that cannot open its window, so that it ends before the game saves), and
// ~/Documents is not made again, not even for a file that a saves folder made first holds one of its own of (it
// stays staged, named); the start after plays.
TEST_F(EarlierSavesRunTest, WhatCameAcrossFromADocumentsFolderThatIsGoneIsPlacedAndTheFolderIsNotMadeAgain) {
    const fs::path staging = OwnFolder().string() + ".moving";
    const std::string recipes = LookAlikes.at("Cookies");
    struct Case {
        int After;  // 0: the move staged by a start cut short, ~/Documents removed since
        bool Remade;
        bool Kept;  // the saves folder made first, with a Cookies of the person's in it
    };
    for (const Case& c : {Case{0, false, false}, Case{0, false, true}, Case{1, false, false}, Case{4, false, false},
                          Case{4, true, false}, Case{7, false, false}}) {
        SCOPED_TRACE(c.After == 0 ? std::string("a staged move") + (c.Kept ? ", a Cookies of the person's in the saves folder" : "")
                                  : "removed after file " + std::to_string(c.After) + (c.Remade ? ", an empty one made in its place" : ""));
        fs::remove_all(Dir());
        fs::create_directories(Dir() / "home");
        const std::set<std::string> files = SeedAll(c.After == 0 ? staging : Earlier(), 7);
        ASSERT_EQ(files.size(), 7u);
        std::map<std::string, std::string> game;
        for (const std::string& file : files) game[file] = ReadText((c.After == 0 ? staging : Earlier()) / file);
        if (c.Kept) PutFile(OwnFolder() / "Cookies", recipes);
        std::string line = "DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=none-such " + DefaultStart();
        if (c.After > 0) {
            PutFile(Earlier() / "notes.txt", "the person's notes\n");
            line += "ZELL_TEST_RENAME_FOLDER=\"" + Earlier().string() + "\" ZELL_TEST_RENAME_REMOVE=1 ZELL_TEST_RENAME_AFTER=" +
                    std::to_string(c.After) + " " + (c.Remade ? "ZELL_TEST_RENAME_REMAKE=1 " : "");
        }
        line += Zell("--frames 30", ZELL_FILE_SYSTEMS_EXECUTABLE, "");

        std::string said;
        ASSERT_EQ(Run(line, said), 1) << said;
        EXPECT_TRUE(Says(said, Quote(Earlier()) + " is gone, so the saves of an earlier version that came across from it are placed in " +
                                   Quote(OwnFolder())))
            << said;
        EXPECT_FALSE(Says(said, "came to name another folder")) << said;
        EXPECT_EQ(fs::exists(Earlier()), c.Remade);
        if (c.Remade) {
            EXPECT_EQ(Listing(Earlier()), std::set<std::string>{});
        }
        using Files = std::map<std::string, std::string>;
        const Files staged = c.Kept ? Files{{"Cookies", game.at("Cookies")}} : Files{};
        EXPECT_EQ(Contents(staging), staged);
        if (c.Kept) {
            EXPECT_TRUE(Says(said, Quote(OwnFolder() / "Cookies") + " is there already, so the earlier version's file of that name stays at " +
                                       Quote(staging / "Cookies")))
                << said;
            EXPECT_EQ(ReadText(OwnFolder() / "Cookies"), recipes);
            EXPECT_FALSE(Says(said, "(Cookies, ")) << said;
            game.erase("Cookies");
        }
        size_t placed = 0;
        for (const auto& [file, bytes] : game)
            if (fs::exists(OwnFolder() / file)) {
                ++placed;
                EXPECT_EQ(ReadText(OwnFolder() / file), bytes) << file;
            }
        EXPECT_EQ(placed, c.After == 0 ? game.size() : size_t(c.After));
        ASSERT_EQ(Run(DefaultStart() + Zell("--frames 30"), said), 0) << said;
        EXPECT_EQ(fs::exists(Earlier()), c.Remade);
        if (placed == game.size()) {
            EXPECT_TRUE(StoreHolds(OwnFolder(), 7));
        }
    }
}

// A HOME that is no absolute path is ignored, as a relative XDG_ value is: without XDG_DATA_HOME the start is
// refused (status 2); with it the game plays, and its caches (Mesa's, the SDK's themes) go to a folder of the
// run's own, removed when it ends. Nothing is written in the bundle or in the folder the game was started in.
TEST_F(EarlierSavesRunTest, ARelativeHomeIsIgnoredAndNothingIsWrittenInTheBundleOrTheStartFolder) {
    const fs::path start = Dir() / "start", tmp = Dir() / "tmp";
    fs::create_directories(start);
    fs::create_directories(tmp);
    const std::set<std::string> bundle = Listing(Bundle());
    auto from = [&](const std::string& data) {
        return "cd \"" + start.string() + "\" && env -u XDG_CACHE_HOME " + data + " HOME=rel.home TMPDIR=\"" + tmp.string() + "\" ";
    };
    std::string said;
    EXPECT_EQ(Run(from("-u XDG_DATA_HOME") + Zell("--frames 30"), said), 2) << said;
    EXPECT_TRUE(Says(said, "HOME ('rel.home') is no absolute path, so it is ignored")) << said;
    EXPECT_EQ(Listing(start), std::set<std::string>{});

    EXPECT_EQ(Run(from("XDG_DATA_HOME=\"" + (Dir() / "data").string() + "\"") + Zell("--frames 300"), said), 0) << said;
    EXPECT_TRUE(fs::is_regular_file(OwnFolder() / KeyValueStore::KeyFileName)) << said;
    EXPECT_EQ(Listing(start), std::set<std::string>{});
    EXPECT_EQ(Listing(Bundle()), bundle);
    EXPECT_EQ(Listing(tmp), std::set<std::string>{});
}

// A HOME of some 4,050 characters, under which the staged files' paths are too long for the system: the move is
// put back, and the reason given is the system's (the name is too long), not a copy in the way.
TEST_F(EarlierSavesRunTest, AHomeTooLongForTheStagedPathsGetsTheRightReason) {
    std::string home = Dir().string();
    while (home.size() + 201 < 4050) home += "/" + std::string(200, 'h');
    home += "/" + std::string(4050 - home.size() - 1, 'h');
    ASSERT_EQ(home.size(), 4050u);
    const fs::path earlier = fs::path(home) / "Documents";
    SeedAll(earlier, 7);
    const auto before = Hashes(earlier);
    std::string said;
    EXPECT_EQ(Run("env -u XDG_DATA_HOME HOME=\"" + home + "\" " + Zell("--frames 30"), said), 1) << said;
    EXPECT_TRUE(Says(said, "File name too long")) << said;
    EXPECT_FALSE(Says(said, "in the way")) << said;
    EXPECT_EQ(Hashes(earlier), before);
}

// Folder names with a newline and a tab in them: every line the start says stays one line, the names escaped.
TEST_F(EarlierSavesRunTest, AControlCharacterInAFolderNameNeverSplitsALogLine) {
    const fs::path home = Dir() / "a\nb\tc" / "home", earlier = home / "Documents";
    SeedEarlier(earlier, 7);
    PutFile(earlier / "Cookies", LookAlikes.at("Cookies"));
    std::string said;
    ASSERT_EQ(Run("HOME=\"" + home.string() + "\" XDG_DATA_HOME=\"" + (Dir() / "data").string() + "\" " + Zell("--frames 30"), said), 0)
        << said;
    const std::string escaped = "'" + Dir().string() + "/a\\nb\\tc/home/Documents";
    EXPECT_TRUE(Says(said, "moved the saves of an earlier version from " + escaped + "'")) << said;
    EXPECT_TRUE(Says(said, "left " + escaped + "/Cookies' where it is")) << said;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("b\tc/home", 0), 0u) << said;
    EXPECT_TRUE(StoreHolds(OwnFolder(), 7));
}

}  // namespace
