#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "content/ContentNames.h"
#include "engine/Storage/KeyValueStore.h"
#include "services/Progress/ProgressKeys.h"
#include "tests/app/HeadlessRun.h"
#include "tests/app/ShortCourse.h"

namespace {

namespace fs = std::filesystem;
using Quenby::Storage::KeyValueStore;
namespace N = ZellCore::ContentNames;

using AppTest::ReadText;

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A file the game keeps in Documents, by its path there; LoggedWhenRead: a run to a race reads it, so a damaged
// one is named in the log.
struct Kind {
    const char* File;
    bool LoggedWhenRead;
};

const std::vector<Kind> Kinds = {
    {"Levels/Title/assets.xml", true},  // the title's edited level
    {"Levels/w1-1/terrain.xml", true},  // the race's edited level
    {"Runs/w1_1.xml", true},
    {"Editor/terrain_templates.txt", false},
    {"gameservice.json", true},
    {"StoreTransactions", true},
    {"StoreSigningKey", false},
    {"analytics.jsonl", false},
    {"DataStore", false},
    {"PostManager", false},
    {"FetchManager", false},
    {"GCPostManager", false},
    {"Keychain", false},
    {"Cookies", false},
    {"Contacts.vcf", false},
};

// A way to damage a file, given the whole file's text.
struct Damage {
    const char* Name;
    std::function<void(const fs::path&, const std::string&)> Apply;
    bool BadText;  // the file is there and holds damaged text
};

const std::vector<Damage> Damages = {
    {"NotMarkup", [](const fs::path& f, const std::string&) { Write(f, "<not xml {\"json\": \x01"); }, true},
    {"Truncated", [](const fs::path& f, const std::string& whole) { Write(f, whole.substr(0, whole.size() / 2)); }, true},
    {"Empty", [](const fs::path& f, const std::string&) { Write(f, ""); }, false},
    // A folder holding a file: it can be neither read nor replaced.
    {"FolderInItsPlace", [](const fs::path& f, const std::string&) { fs::create_directories(f / "inside"); Write(f / "inside" / "x", "x"); }, false},
    // The tests run as root, whom no file mode keeps out: a link to itself cannot be opened by anyone (ELOOP).
    {"Unreadable", [](const fs::path& f, const std::string&) {
         fs::create_directories(f.parent_path());
         fs::create_symlink(f.filename(), f);
     }, false},
};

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
        damage.Apply(documents / kind.File, text);
    }
    const fs::path log = fs::path(ZELL_RUN_DIR) / (std::string("run_") + damage.Name + ".log");
    AppTest::RunGameScript(documents, Script(), Frames, fs::path(ZELL_RUN_DIR) / (std::string(damage.Name) + ".png"), Options(), log);

    // The race ran to its results: its time is recorded.
    KeyValueStore::DocumentsPath = documents.string();
    KeyValueStore::Initialize();
    using namespace ZellCore::ProgressKeys;
    ASSERT_TRUE(KeyValueStore::ContainsKey(LevelTime(1, 1)));
    EXPECT_GT(KeyValueStore::GetAs<float>(LevelTime(1, 1)), 0.0f);
    const std::string said = ReadText(log);
    for (const Kind& kind : Kinds)
        if (kind.LoggedWhenRead && damage.BadText) EXPECT_NE(said.find(kind.File), std::string::npos) << kind.File << " not named:\n" << said;
    if (std::string(damage.Name) != "FolderInItsPlace") return;
    // A folder where a file goes fails each save of it: said once per file, with the reason.
    std::map<std::string, int> failures;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);)
        if (line.find(documents.string()) != std::string::npos &&
            (line.find("cannot replace") != std::string::npos || line.find("cannot write") != std::string::npos ||
             line.find("could not be") != std::string::npos || line.find("cannot open") != std::string::npos))
            ++failures[line];
    for (const char* written : {"gameservice.json", "Runs/w1_1.xml", "StoreSigningKey", "analytics.jsonl"}) {
        int lines = 0;
        for (const auto& [line, count] : failures)
            if (line.find(written) != std::string::npos) {
                lines += count;
                EXPECT_NE(line.find("Is a directory"), std::string::npos) << line;
            }
        EXPECT_EQ(lines, 1) << written << ":\n" << said;
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedDocumentsRunTest, ::testing::ValuesIn(Damages),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
