#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/ContentNames.h"
#include "engine/Storage/KeyValueStore.h"
#include "game/Characters/RunFile.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/cookies/CookieStore.h"
#include "platform/gameservice/GameService.h"
#include "platform/keychain/Keychain.h"
#include "platform/store/StoreSignature.h"
#include "platform/store/StoreTransactions.h"
#include "platform/userdata/AddressBook.h"
#include "scene/LayerSystem/LevelFormat.h"
#include "scene/TerrainSystem/TerrainPalette.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/network/VLQueueFile.h"
#include "sdk/services/VLGameCenterPostManager.h"
#include "services/Progress/ProgressKeys.h"
#include "tests/app/HeadlessRun.h"
#include "tests/app/ShortCourse.h"
#include "tests/platform/foundation/Unprivileged.h"

namespace {

namespace fs = std::filesystem;
using Quenby::Storage::KeyValueStore;
namespace N = ZellCore::ContentNames;

using AppTest::ReadText;

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A file the game keeps in Documents, by its path there, and its reader's limit. LoggedWhenRead: a run to a race
// reads it and tells damaged text from none, so damaged text is named in the log. ReadInARace: a run to a race
// reads it (or appends to it), so anything in its place that cannot be taken is named and kept aside. KeptAside:
// the game's own file, set aside when it cannot be taken (the address book is the user's: only named).
struct Kind {
    const char* File;
    bool LoggedWhenRead;
    std::uint64_t Limit;
    bool ReadInARace = true;
    bool KeptAside = true;
};

const std::vector<Kind> Kinds = {
    {"Levels/Title/assets.xml", true, Quenby::LayerSystem::LevelFormat::MaxLevelFileBytes},  // the title's edited level
    {"Levels/w1-1/terrain.xml", true, Quenby::LayerSystem::LevelFormat::MaxLevelFileBytes},  // the race's edited level
    {"Runs/w1_1.xml", true, ZellCore::Characters::RunFile::MaxFileBytes},
    {"Editor/terrain_templates.txt", false, Quenby::TerrainSystem::TerrainPalette::MaxTemplateFileBytes, false},
    {"gameservice.json", true, Platform::GameService::MaxFileBytes},
    {"StoreTransactions", true, Platform::TransactionFile::MaxFileBytes},
    {"StoreSigningKey", false, Platform::StoreSignature::MaxFileBytes},
    {"analytics.jsonl", false, Platform::AnalyticsClient::MaxFileBytes},
    {"DataStore", true, VLDataStore::MaxFileBytes},
    {"PostManager", true, VLQueueFile::MaxFileBytes},
    {"FetchManager", true, VLQueueFile::MaxFileBytes},
    {"GCPostManager", false, VLGameCenterPostManager::MaxFileBytes, false},
    {"Keychain", false, Platform::Keychain::MaxFileBytes, false},
    {"Cookies", true, Platform::CookieStore::MaxFileBytes},
    {"Contacts.vcf", false, Platform::AddressBook::MaxFileBytes, false, false},
};

// The save store's pair: damaged, the game starts as on a first run, so it is run on its own.
const std::vector<Kind> StoreKinds = {
    {"keys.data", true, KeyValueStore::MaxFileBytes},
    {"values.data", true, KeyValueStore::MaxFileBytes},
};

// A way to damage a file, given the whole file's text and its kind.
struct Damage {
    const char* Name;
    std::function<void(const fs::path&, const std::string&, const Kind&)> Apply;
    bool BadText;  // the file is there and holds damaged text
    // Where the file cannot be taken at all: the reason its reader gives, and whether what is at a path is still
    // what Apply put there (nothing else was changed).
    const char* Said = nullptr;
    std::function<bool(const fs::path&, const Kind&)> StillThere = {};
    // Whether its readers set it aside (damage) or leave it where it is (nothing known of it), and whether the game
    // is run as an unprivileged user, whom a file's mode stops as it stops a player (it never stops root).
    bool KeptAside = true;
    bool AsPlayer = false;
};

void Fifo(const fs::path& f, const std::string&, const Kind&) {
    fs::create_directories(f.parent_path());
    ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0) << f;
}
void LinkTo(const char* device, const fs::path& f) {
    fs::create_directories(f.parent_path());
    fs::create_symlink(device, f);
}
auto IsLinkTo(const char* device) {
    return [device](const fs::path& f, const Kind&) { return fs::is_symlink(f) && fs::read_symlink(f) == device; };
}

const std::vector<Damage> Damages = {
    {"NotMarkup", [](const fs::path& f, const std::string&, const Kind&) { Write(f, "<not xml {\"json\": \x01"); }, true},
    {"Truncated", [](const fs::path& f, const std::string& whole, const Kind&) { Write(f, whole.substr(0, whole.size() / 2)); }, true},
    {"Empty", [](const fs::path& f, const std::string&, const Kind&) { Write(f, ""); }, false},
    // A folder holding a file.
    {"FolderInItsPlace", [](const fs::path& f, const std::string&, const Kind&) { fs::create_directories(f / "inside"); Write(f / "inside" / "x", "x"); }, false,
     "is a folder, not a regular file", [](const fs::path& f, const Kind&) { return ReadText(f / "inside" / "x") == "x"; }},
    // A link to itself: no file is there, only a link (ELOOP).
    {"LinkToItself", [](const fs::path& f, const std::string&, const Kind&) {
         fs::create_directories(f.parent_path());
         fs::create_symlink(f.filename(), f);
     }, false, "is a link that never reaches a file, not a regular file",
     [](const fs::path& f, const Kind& kind) { return fs::is_symlink(f) && fs::read_symlink(f) == fs::path(kind.File).filename(); }},
    // Whole, but the player may not read it (mode 000): nothing is known of it, so it is not damage.
    {"Unreadable", [](const fs::path& f, const std::string& whole, const Kind&) {
         Write(f, whole);
         fs::permissions(f, fs::perms::none);
     }, false, "Permission denied",
     [](const fs::path& f, const Kind&) { return fs::is_regular_file(f) && fs::status(f).permissions() == fs::perms::none; },
     false, true},
    // Opened as a file would be, a FIFO without a writer waits for ever.
    {"Fifo", Fifo, false, "is a FIFO, not a regular file", [](const fs::path& f, const Kind&) { return fs::is_fifo(f); }},
    // Devices that never end.
    {"LinkToDevZero", [](const fs::path& f, const std::string&, const Kind&) { LinkTo("/dev/zero", f); }, false,
     "is a character device, not a regular file", IsLinkTo("/dev/zero")},
    {"LinkToDevUrandom", [](const fs::path& f, const std::string&, const Kind&) { LinkTo("/dev/urandom", f); }, false,
     "is a character device, not a regular file", IsLinkTo("/dev/urandom")},
    // A byte over its reader's limit: sparse, so it costs neither disk nor time unless it is read.
    {"OverItsLimit", [](const fs::path& f, const std::string&, const Kind& kind) {
         Write(f, "x");
         fs::resize_file(f, kind.Limit + 1);
     }, false, "over its limit of", [](const fs::path& f, const Kind& kind) {
         std::error_code error;
         return fs::is_regular_file(f) && fs::file_size(f, error) == kind.Limit + 1;
     }},
};

// The lines of a run's log that name the file (quoted, as every reader names it) and say the reason.
int LinesNaming(const std::string& said, const fs::path& file, const char* reason) {
    int lines = 0;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);)
        if (line.find("'" + file.string() + "'") != std::string::npos && line.find(reason) != std::string::npos) ++lines;
    return lines;
}

// Every entry below folder whose name says it was set aside (links not followed).
std::set<std::string> SetAside(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.find(".damaged") != std::string::npos || name.find(KeyValueStore::DamagedSuffix) != std::string::npos) {
            names.insert(it->path().lexically_relative(folder).string());
            it.disable_recursion_pending();
        }
    }
    return names;
}

// The aside name of a kind's file: the key/value store keeps its own suffix.
std::string AsideName(const Kind& kind) {
    const std::string file = kind.File;
    return file + (file.find(".data") != std::string::npos ? KeyValueStore::DamagedSuffix : ".damaged");
}

class DamagedDocumentsRunTest : public ::testing::TestWithParam<Damage> {
protected:
    static void SetUpTestSuite() {
        AppTest::MakeShortCourseBundle(Bundle());
        // The files a race writes, whole, from a clean run; the edited levels are the bundle's own.
        const fs::path documents = Whole();
        Seed(documents);
        AppTest::RunGameScript(documents, Script(), Frames, fs::path(ZELL_RUN_DIR) / "whole.png", Options());
        for (const char* level : {N::TitleScene, "w1-1"})
            for (const auto& entry : fs::directory_iterator(Bundle() / "Levels" / level))
                Write(documents / "Levels" / level / entry.path().filename(), ReadText(entry.path()));
    }
    static void TearDownTestSuite() { fs::remove_all(Bundle()); }
    static fs::path Bundle() { return fs::path(ZELL_RUN_DIR) / ("bundle-" + std::to_string(getpid())); }
    static fs::path Whole() { return fs::path(ZELL_RUN_DIR) / ("whole-" + std::to_string(getpid())); }
    static fs::path Script() { return fs::path(ZELL_FIXTURES_DIR) / "app" / "race-to-results.txt"; }
    static std::string Options() { return "--content \"" + Bundle().string() + "\""; }
    static constexpr int Frames = 1300;
    static void Seed(const fs::path& documents) {
        AppTest::SeedDocuments(documents, [] { KeyValueStore::Set(N::LevelPath(1, 1) + N::StepsSeenSuffix, true); });
    }
    // A run as a player when the damage asks for one: the launcher, with the Documents folder and a home of the
    // player's own (where the screenshot png then goes) handed to them. Empty when it can be had, else why not: no
    // player, or one who cannot reach the game, its content, the script or those folders (a checkout under a
    // folder of mode 0700).
    static std::string AsPlayer(const Damage& damage, const fs::path& documents, fs::path& png, std::string& launcher) {
        if (!damage.AsPlayer) return {};
        const auto nobody = FoundationTest::Unprivileged::Find();
        if (!nobody) return "run as root, with no unprivileged user to run as";
        const fs::path home = documents.string() + "_home";
        fs::remove_all(home);
        fs::create_directories(home);
        nobody->Own(documents);
        nobody->Own(home);
        const int folder = R_OK | W_OK | X_OK;
        std::string why;
        const auto words = nobody->Launcher({{ZELL_EXECUTABLE, X_OK},
                                             {Bundle(), R_OK | X_OK},
                                             {ZELL_GENERATED_CONTENT, R_OK | X_OK},
                                             {ZELL_SHORT_COURSE, R_OK | X_OK},
                                             {Script(), R_OK},
                                             {fs::path(ZELL_SOURCE_DIR) / "tests" / "lsan.supp", R_OK},
                                             {documents, folder},
                                             {home, folder}},
                                            why);
        if (!words) return "cannot run the game as an unprivileged user here: " + why;
        png = home / png.filename();
        launcher = "HOME=\"" + home.string() + "\" " + *words;
        return {};
    }
};

TEST_P(DamagedDocumentsRunTest, EveryKindOfFileDamagedSoTheGameStillReachesTheTitleAndRaces) {
    const Damage& damage = GetParam();
    const fs::path documents = fs::path(ZELL_RUN_DIR) / (std::string("documents_") + damage.Name);
    Seed(documents);
    for (const Kind& kind : Kinds) {
        // An edited level is used only when it has every layer's file: the others are there, whole.
        const fs::path folder = fs::path(kind.File).parent_path();
        if (folder.parent_path() == "Levels")
            for (const auto& entry : fs::directory_iterator(Whole() / folder))
                Write(documents / folder / entry.path().filename(), ReadText(entry.path()));
        const fs::path whole = Whole() / kind.File;
        std::string text = fs::is_regular_file(whole) ? ReadText(whole) : std::string("<level>\n  <revision value=\"1\"/>\n</level>\n");
        fs::remove(documents / kind.File);
        damage.Apply(documents / kind.File, text, kind);
    }
    const fs::path log = fs::path(ZELL_RUN_DIR) / (std::string("run_") + damage.Name + ".log");
    fs::path png = fs::path(ZELL_RUN_DIR) / (std::string(damage.Name) + ".png");
    std::string launcher;
    if (const std::string why = AsPlayer(damage, documents, png, launcher); !why.empty()) GTEST_SKIP() << why;
    AppTest::RunGameScript(documents, Script(), Frames, png, Options(), log, launcher);
    if (HasFatalFailure()) return;  // a run that did not start is said once, where it failed

    // The race ran to its results: its time is recorded.
    KeyValueStore::DocumentsPath = documents.string();
    KeyValueStore::Initialize();
    using namespace ZellCore::ProgressKeys;
    ASSERT_TRUE(KeyValueStore::ContainsKey(LevelTime(1, 1)));
    EXPECT_GT(KeyValueStore::GetAs<float>(LevelTime(1, 1)), 0.0f);
    const std::string said = ReadText(log);
    for (const Kind& kind : Kinds)
        if (kind.LoggedWhenRead && damage.BadText) { EXPECT_NE(said.find(kind.File), std::string::npos) << kind.File << " not named:\n" << said; }
    if (!damage.Said) return;
    // What cannot be taken is named once with the reason and kept aside as it was (what cannot be read, left
    // where it is, not written over); a file the run never reads, and everything else, is left as it is.
    std::set<std::string> asides;
    for (const Kind& kind : Kinds) {
        SCOPED_TRACE(kind.File);
        const bool named = kind.ReadInARace;
        EXPECT_EQ(LinesNaming(said, documents / kind.File, damage.Said), named ? 1 : 0) << said;
        const bool aside = named && kind.KeptAside && damage.KeptAside;
        const fs::path kept = documents / (aside ? AsideName(kind) : kind.File);
        EXPECT_TRUE(damage.StillThere(kept, kind)) << kept;
        if (aside) asides.insert(AsideName(kind));
    }
    EXPECT_EQ(SetAside(documents), asides);
}

// The save store's files damaged so: each named once with the reason and kept aside as it was, the store starts
// anew, and the game reaches the title (first run's story, the store saved sound) and races on the next run.
class DamagedStoreRunTest : public DamagedDocumentsRunTest {};

TEST_P(DamagedStoreRunTest, TheStoresFilesDamagedSoTheGameStartsAnewAndRaces) {
    const Damage& damage = GetParam();
    const fs::path documents = fs::path(ZELL_RUN_DIR) / (std::string("store_") + damage.Name);
    Seed(documents);
    for (const Kind& kind : StoreKinds) {
        fs::remove(documents / kind.File);
        damage.Apply(documents / kind.File, "", kind);
    }
    const fs::path log = fs::path(ZELL_RUN_DIR) / (std::string("store_") + damage.Name + ".log");
    const fs::path title = fs::path(ZELL_RUN_DIR) / (std::string("store_") + damage.Name + "_title.png");
    AppTest::RunGameScript(documents, Script(), 320, title, Options(), log);
    EXPECT_TRUE(AppTest::LooksDrawn(AppTest::Decode(title)));
    const std::string said = ReadText(log);
    std::set<std::string> asides;
    for (const Kind& kind : StoreKinds) {
        SCOPED_TRACE(kind.File);
        EXPECT_EQ(LinesNaming(said, documents / kind.File, damage.Said), 1) << said;
        EXPECT_TRUE(damage.StillThere(documents / AsideName(kind), kind));
        asides.insert(AsideName(kind));
    }
    EXPECT_EQ(SetAside(documents), asides);
    // A sound pair was saved at once; seeded as one who has played before, the next run races.
    KeyValueStore::DocumentsPath = documents.string();
    KeyValueStore::Initialize();
    KeyValueStore::Set(ZellCore::Screens::TitleScreen::FirstPlayKey, true);
    KeyValueStore::Set(N::LevelPath(1, 1) + N::StepsSeenSuffix, true);
    KeyValueStore::Save();
    AppTest::RunGameScript(documents, Script(), Frames, fs::path(ZELL_RUN_DIR) / (std::string("store_") + damage.Name + ".png"), Options());
    KeyValueStore::Initialize();
    ASSERT_TRUE(KeyValueStore::ContainsKey(ZellCore::ProgressKeys::LevelTime(1, 1)));
    EXPECT_EQ(SetAside(documents), asides);
}

// A file of the save store the player may not read (values.data or keys.data at mode 000) is not damage: the
// game runs on without the progress, as on a first run, the pair stays as it was with no copy aside, no save of
// the run writes over it, and once it can be read again the progress is all there.
class UnreadableStoreRunTest : public DamagedDocumentsRunTest {};

TEST_F(UnreadableStoreRunTest, AStoreFileThePlayerMayNotReadIsLeftAndTheProgressStays) {
    const Damage& unreadable = *std::find_if(Damages.begin(), Damages.end(), [](const Damage& d) { return d.AsPlayer; });
    using namespace ZellCore::ProgressKeys;
    for (const Kind& kind : StoreKinds) {
        SCOPED_TRACE(kind.File);
        const fs::path documents = fs::path(ZELL_RUN_DIR) / (std::string("unreadable_") + kind.File);
        AppTest::SeedDocuments(documents, [] {
            KeyValueStore::Set(EarnedCoins, int32_t(430));
            KeyValueStore::Set(FinishedRaces, int32_t(2));
            KeyValueStore::Set(LevelTime(1, 1), 41.5f);
        });
        const std::string keys = ReadText(documents / KeyValueStore::KeyFileName);
        const std::string values = ReadText(documents / KeyValueStore::ValueFileName);
        fs::permissions(documents / kind.File, fs::perms::none);
        fs::path title = fs::path(ZELL_RUN_DIR) / (std::string("unreadable_") + kind.File + "_title.png");
        std::string launcher;
        if (const std::string why = AsPlayer(unreadable, documents, title, launcher); !why.empty()) GTEST_SKIP() << why;
        const fs::path log = fs::path(ZELL_RUN_DIR) / (std::string("unreadable_") + kind.File + ".log");
        AppTest::RunGameScript(documents, Script(), 320, title, Options(), log, launcher);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(AppTest::LooksDrawn(AppTest::Decode(title)));
        const std::string said = ReadText(log);
        // Named at the start; each save then says it is not saved over it.
        EXPECT_EQ(LinesNaming(said, documents / kind.File, "Permission denied; the store is left as it is"), 1) << said;
        EXPECT_EQ(said.find("damaged"), std::string::npos) << said;
        EXPECT_TRUE(unreadable.StillThere(documents / kind.File, kind));
        EXPECT_EQ(SetAside(documents), std::set<std::string>{});
        EXPECT_EQ(ReadText(documents / KeyValueStore::KeyFileName), keys);
        EXPECT_EQ(ReadText(documents / KeyValueStore::ValueFileName), values);

        fs::permissions(documents / kind.File, fs::perms::owner_read | fs::perms::owner_write);
        KeyValueStore::DocumentsPath = documents.string();
        KeyValueStore::Initialize();
        EXPECT_EQ(KeyValueStore::GetOr(EarnedCoins, int32_t(0)), 430);
        EXPECT_EQ(KeyValueStore::GetOr(FinishedRaces, int32_t(0)), 2);
        EXPECT_EQ(KeyValueStore::GetOr(LevelTime(1, 1), 0.0f), 41.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedDocumentsRunTest, ::testing::ValuesIn(Damages),
                         [](const auto& info) { return std::string(info.param.Name); });
// The store's own tests damage its text; here, what cannot be taken as a file at all.
std::vector<Damage> NotFiles() {
    std::vector<Damage> damages;
    std::copy_if(Damages.begin(), Damages.end(), std::back_inserter(damages),
                 [](const Damage& d) { return d.Said != nullptr && d.KeptAside; });
    return damages;
}
INSTANTIATE_TEST_SUITE_P(Damages, DamagedStoreRunTest, ::testing::ValuesIn(NotFiles()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
