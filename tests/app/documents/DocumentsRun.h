#pragma once
// What the runs of the game on a person's folders share: the program started with the test's bundle and folders (a
// home, a data folder, file systems of their own), the person's files compared before and after, the earlier
// version's files as it wrote them and the look-alikes a person keeps beside them, and a player to run as.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Storage/KeyValueStore.h"
#include "game/Characters/RunFile.h"
#include "scene/TerrainSystem/TerrainPiece.h"
#include "tests/app/HeadlessRun.h"
#include "tests/app/ShortCourse.h"
#include "tests/platform/foundation/Unprivileged.h"

namespace DocumentsRun {

namespace fs = std::filesystem;
using Quenby::Storage::KeyValueStore;
using AppTest::ReadText;

// Every entry below folder (links not followed).
inline std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator(); it.increment(error))
        names.insert(it->path().lexically_relative(folder).string());
    return names;
}

// Every entry below folder with its contents (a folder's as "/"), links not followed.
inline std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const std::string& name : Listing(folder))
        contents[name] = fs::is_directory(fs::symlink_status(folder / name)) ? "/" : ReadText(folder / name);
    return contents;
}

inline void PutFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Every entry below folder with a fingerprint of its contents (its size and hash; a folder's "/"), links not
// followed: files of tens of megabytes compared, and said when they differ, in a line.
inline std::map<std::string, std::string> Hashes(const fs::path& folder) {
    std::map<std::string, std::string> hashes;
    for (const auto& [name, contents] : Contents(folder))
        hashes[name] = contents == "/" ? contents : std::to_string(contents.size()) + ":" + std::to_string(std::hash<std::string>()(contents));
    return hashes;
}

// Writes each file (relative to folder) with a text that tells it apart.
inline void MakeFiles(const fs::path& folder, const std::vector<std::string>& files, const std::string& whose) {
    for (const std::string& file : files) {
        fs::create_directories((folder / file).parent_path());
        std::ofstream(folder / file) << whose << " " << file;
    }
}

// Files an earlier version of the game wrote in ~/Documents, as it wrote them (the save store's pair is seeded on
// its own): a recorded run (its best time that of its last sample, as a race records it), an edited level's layer
// (one of the bundle's), the editor's templates, the cookie store and the keychain.
inline std::map<std::string, std::string> GamesFiles(const fs::path& bundle) {
    using ZellCore::Characters::PartSpec;
    const std::string run = ZellCore::Characters::RunFile::Write(
        41.5f, "me", 1,
        {PartSpec(0.0f, {0.0f, 0.0f}, 0.0f, true), PartSpec(0.1f, {12.0f, 1.0f}, 0.05f, true), PartSpec(41.5f, {900.0f, 3.0f}, 0.5f, false)});
    const Quenby::TerrainSystem::TerrainPiece piece(nullptr, {{-60.0f, -40.0f}, {60.0f, -40.0f}, {60.0f, 40.0f}, {-60.0f, 40.0f}});
    return {
        {"Runs/w1_1.xml", run},
        {"Levels/w2-3/items.xml", ReadText(bundle / "Levels" / "w2-3" / "items.xml")},
        {"Editor/terrain_templates.txt", piece.ToTemplateString() + "\n"},
        {"Cookies", R"({"format":"cookies","version":1,"cookies":[{"Name":"id","Value":"7","Domain":"example.com","Path":"/",)"
                    R"("Expires":"4102444800","Created":"1370088000"}]})"},
        {"Keychain", R"({"format":"keychain","version":1,"items":[{"account":"ostrand","service":"uniqueid","group":"",)"
                     R"("accessible":"this-device-only","data":"aWQ="}]})"},
    };
}

// A person's own files in ~/Documents whose paths look like the game's: a recipes file "Cookies", jogging logs of
// runs (one in a run's outward shape, with no samples and a best time its samples do not end at), trips' files in
// folders of no level of the game's, trips and photos in a level's place with a revision element in them but
// another root element, level files of layers that a level of that kind has not (the title is a menu, the shop
// has no camera zones), a video editor's folder, other programs' files of the game's names.
inline const std::map<std::string, std::string> LookAlikes = {
    {"Cookies", "Chocolate chip cookies\n250 g butter, 200 g sugar, 2 eggs\n"},
    {"Keychain", "spare house key: under the blue pot\n"},
    {"Runs/w2_3.xml", "<runs><run date=\"2024-05-01\" km=\"5\">26:40</run></runs>\n"},
    {"Runs/w1_2.xml", "<run best=\"fast\">\nstart 0\n</run>\n"},
    {"Runs/w1_1.xml", "<run best=\"31.5\" name=\"Tuesday hill\" number=\"7\">\nstart 5.2\n</run>\n"},
    {"Levels/Italy/terrain.xml", "<level><info version=\"1\"/><depth value=\"1\">Rome 1 2 3</depth></level>\n"},
    {"Levels/Norway/items.xml", "<trip><day>Bergen</day></trip>\n"},
    {"Levels/Title/particles.xml", "<trip><info version=\"1\"/><day>Rome</day></trip>\n"},
    {"Levels/w2-3/camera.xml", "<photos><info version=\"2\"/><photo>beach</photo></photos>\n"},
    {"Levels/Title/items.xml", "<level><info version=\"3\"/><depth value=\"1\">\n    a table by the window\n</depth></level>\n"},
    {"Levels/Shop/camera.xml", "<level><info version=\"1\"/><depth value=\"1\">\n    till 1 2 3 4\n</depth></level>\n"},
    {"Editor/terrain_templates.txt", "wedding: fade in, titles, fade out\n"},
    {"gameservice.json", R"({"player": "Anna", "games": ["chess"]})"},
    {"StoreTransactions", "2024-03-01 groceries 41.20\n"},
    {"analytics.jsonl", "{\"visits\": 3}\n"},
    {"DataStore", "name,phone\nAnna,555-0100\n"},
    {"PostManager", "Dear post office,\n"},
};

// Beside them, files of other names: a video editor's project, a PDF and dot-files.
inline const std::map<std::string, std::string> OtherFiles = {
    {"Editor/project.edl", "TITLE: holiday\n001  AX V C 00:00:00:00\n"},
    {"taxes.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n"},
    {".profile", "export EDITOR=vi\n"},
    {".config/app.ini", "[window]\nwidth=800\n"},
};

// A user's own files in ~/Documents: names that look like the temporary files of saves, a folder named like one
// of the game's files, and files in folders named like the game's.
inline const std::vector<std::string> UsersFiles = {"thesis.tmp.backup",        "taxes.pdf.tmp.Jan024",     "Levels/Trip/itinerary.tmp.2024v1",
                                                    "Cookies/recipes.txt",      "Runs/marathon.xml",        "Levels/w2-3/my-notes.txt",
                                                    "notes.txt"};

class Fixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { AppTest::MakeShortCourseBundle(Bundle()); }
    static void TearDownTestSuite() { fs::remove_all(Bundle()); }
    static fs::path Bundle() { return fs::path(ZELL_RUN_DIR) / ("folders-bundle-" + std::to_string(getpid())); }
    static fs::path Dir() { return fs::path(ZELL_RUN_DIR) / ("folders-" + std::to_string(getpid())); }
    // The program's command with the sanitizers' options, run from its shell's working folder.
    static std::string Zell(const std::string& options, const char* program = ZELL_EXECUTABLE, const char* display = "--headless") {
        return std::string("env SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \"") + program + "\" " + display + " --content \"" +
               Bundle().string() + "\" " + options;
    }
    // The same program with folders on file systems of their own: the data folder (Dir()/data) on another one, and
    // readOnly, when given, on a read-only one.
    static std::string ZellAcross(const std::string& options, const fs::path& readOnly = {}, const char* display = "--headless") {
        std::string environment = "ZELL_TEST_OTHER_FILE_SYSTEM=\"" + (Dir() / "data").string() + "\" ";
        if (!readOnly.empty()) environment += "ZELL_TEST_READ_ONLY=\"" + readOnly.string() + "\" ";
        return environment + Zell(options, ZELL_FILE_SYSTEMS_EXECUTABLE, display);
    }
    // The start by default of a player whose home is Dir()/home, with the data folder Dir()/data.
    static std::string DefaultStart() {
        return "HOME=\"" + (Dir() / "home").string() + "\" XDG_DATA_HOME=\"" + (Dir() / "data").string() + "\" ";
    }
    // The game's own folder of a default start.
    static fs::path OwnFolder() { return Dir() / "data" / "zell" / "Documents"; }
    // Whether the save store in folder holds the key the earlier version's saves were seeded with, at value.
    static bool StoreHolds(const fs::path& folder, int32_t value) {
        KeyValueStore::DocumentsPath = folder.string();
        KeyValueStore::Initialize();
        return KeyValueStore::GetOr("earlier", int32_t(0)) == value;
    }
    static void SeedEarlier(const fs::path& earlier, int32_t value) {
        AppTest::SeedDocuments(earlier, [value] { KeyValueStore::Set("earlier", value); });
    }
    // Runs a shell command line; its exit status, its standard error in said.
    static int Run(const std::string& line, std::string& said) {
        const fs::path log = Dir() / "run.log";
        const int status = std::system(("(" + line + ") 2>\"" + log.string() + "\"").c_str());
        said = ReadText(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void SetUp() override {
        fs::remove_all(Dir());
        fs::create_directories(Dir() / "home");
    }
};

// The lines of a log that say a file was left as no file of the game's.
inline bool SaidLeft(const std::string& said, const fs::path& file) {
    return said.find("left '" + file.string() + "' where it is, as no file of the game's") != std::string::npos;
}

// Every entry below folder whose name says it was set aside as damaged.
inline std::set<std::string> KeptAsideIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const std::string& name : Listing(folder))
        if (name.find(".damaged") != std::string::npos || name.find(KeyValueStore::DamagedSuffix) != std::string::npos)
            names.insert(name);
    return names;
}

// A folder's contents less the files named, and less the folders that holding them alone leaves empty.
inline std::map<std::string, std::string> Without(std::map<std::string, std::string> contents, const std::set<std::string>& files) {
    for (const std::string& file : files) {
        contents.erase(file);
        for (fs::path folder = fs::path(file).parent_path(); !folder.empty(); folder = folder.parent_path()) {
            const std::string prefix = folder.string() + "/";
            const bool holds = std::any_of(contents.begin(), contents.end(),
                                           [&](const auto& entry) { return entry.first.rfind(prefix, 0) == 0; });
            if (holds) break;
            contents.erase(folder.string());
        }
    }
    return contents;
}

// Who runs a game as a player (the unprivileged user, whom a folder's mode stops as it stops a player; it never
// stops root), with the words that start it, once they may reach the program, the bundle and folder (handed to
// them); nothing when no player can run the program here, with why.
inline std::optional<std::pair<FoundationTest::Unprivileged, std::string>> Player(const fs::path& bundle, const fs::path& folder, std::string& why) {
    const auto nobody = FoundationTest::Unprivileged::Find();
    if (!nobody) {
        why = "run as root, with no unprivileged user to run as";
        return std::nullopt;
    }
    nobody->Own(folder);
    const auto words = nobody->Launcher({{ZELL_EXECUTABLE, X_OK},
                                         {bundle, R_OK | X_OK},
                                         {ZELL_GENERATED_CONTENT, R_OK | X_OK},
                                         {fs::path(ZELL_SOURCE_DIR) / "tests" / "lsan.supp", R_OK},
                                         {folder, R_OK | W_OK | X_OK}},
                                        why);
    if (!words) return std::nullopt;
    return std::make_pair(*nobody, *words);
}

}  // namespace DocumentsRun
