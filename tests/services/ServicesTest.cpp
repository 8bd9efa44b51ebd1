/*
 * Exercises the achievement table, the cheat manager with its overlay, and the analytics events,
 * on a store kept in a temporary folder. Achievement reports go to a list instead of a game
 * service, and alerts are answered by the test. A restart is played by saving the store,
 * initialising it again and loading the service anew, in that order, since the services take their
 * state from the store when they load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "engine/Audio/AudioManager.h"
#include "engine/Storage/KeyValueStore.h"
#include "framework/core/Exceptions.h"
#include "platform/alerts/AlertView.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/host/RunLoop.h"
#include "services/Analytics.h"
#include "services/Cheats/CheatManager.h"
#include "services/Cheats/CheatTrigger.h"
#include "services/Progress/AchievementTable.h"

namespace {

namespace fs = std::filesystem;
using Quenby::Storage::KeyValueStore;
using ZellCore::Cheats::Cheat;
using ZellCore::Cheats::CheatManager;
using ZellCore::Progress::AchievementTable;

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder;
        // what an earlier run left under the same id is removed first.
        folder = fs::path(testing::TempDir()) / ("services_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        KeyValueStore::DocumentsPath = folder.string();
        KeyValueStore::Initialize();
        Quenby::Audio::AudioManager::MuteSounds();  // the overlay's clicks; no sounds are loaded here
        Platform::AlertView::Reset();
        reports.clear();
        // Captures the fixture, so it is good for this test's lifetime; each SetUp installs a new
        // one.
        AchievementTable::Report = [this](const std::string& id, const std::string&, float percent) {
            reports.emplace_back(id, percent);
        };
    }
    void TearDown() override {
        Platform::AlertView::Reset();
        Platform::RunLoop::Main().Reset();
        fs::remove_all(folder);
    }
    std::string WriteTable() {
        const auto path = folder / "table.xml";
        // One achievement sits inside a group and one beside it, and the extra element is no
        // achievement, so two records are expected.
        std::ofstream(path) << "<table><group>"
                               "<achievement id=\"three\" name=\"Three\" description=\"d\" progress=\"3\"/>"
                               "</group><achievement id=\"one\" name=\"One\" description=\"d\" progress=\"1\"/>"
                               "<other/></table>";
        return path.string();
    }
    fs::path folder;
    std::vector<std::pair<std::string, float>> reports;
};

TEST_F(ServicesTest, AchievementsReportChangedProgressAsCappedPercentages) {
    AchievementTable::Load(WriteTable(), "pre");
    ASSERT_EQ(AchievementTable::Records().size(), 2u);
    EXPECT_EQ(AchievementTable::Records()[0].first, "three");  // table order, nesting ignored
    AchievementTable::Add("three");
    // Five steps towards a goal of 1 would be 500 percent; the report is capped at 100. The single
    // step towards a goal of 3 gives 100 / 3.
    AchievementTable::AddProgress("one", 5);
    AchievementTable::Submit();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].first, "pre.three");
    EXPECT_EQ(reports[0].second, 33.333332f);
    EXPECT_EQ(reports[1].second, 100.0f);
    AchievementTable::Submit();  // nothing changed: nothing reported
    EXPECT_EQ(reports.size(), 2u);
    AchievementTable::SetAtLeast("three", 1);  // not above the progress: stays clean
    AchievementTable::Submit();
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_THROW(AchievementTable::Add("missing"), Corbel::Framework::KeyNotFoundException);

    // After a restart the stored progress is back without a report; the next change reports the total.
    KeyValueStore::Save();
    // Reads the store back from its file, dropping what was only in memory; without the save
    // before it, the progress would be lost.
    KeyValueStore::Initialize();
    AchievementTable::Load(WriteTable(), "pre");
    EXPECT_EQ(AchievementTable::Get("three").Progress, 1);
    EXPECT_FALSE(AchievementTable::Get("three").Dirty);
    AchievementTable::Add("three");
    AchievementTable::Submit();
    ASSERT_EQ(reports.size(), 3u);
    // The restored step and the new one make 2 of 3. A report of the new step alone would have
    // been 33.3.
    EXPECT_EQ(reports[2].second, 66.666664f);

    EXPECT_THROW(AchievementTable::Load((folder / "none.xml").string(), "pre"),
                 Corbel::Framework::Content::ContentLoadException);
}

TEST_F(ServicesTest, TheActiveCheatIsKeptInTheStoreAcrossLaunches) {
    CheatManager::Init();
    EXPECT_EQ(CheatManager::ActiveCheat(), Cheat::None);
    // Init writes the key even when no cheat is active.
    EXPECT_TRUE(KeyValueStore::ContainsKey(CheatManager::ActiveCheatKey));
    CheatManager::SetActiveCheat(Cheat::Three);
    KeyValueStore::Save();
    KeyValueStore::Initialize();
    CheatManager::Init();
    EXPECT_EQ(CheatManager::ActiveCheat(), Cheat::Three);

    // A stored value that names no cheat must lead back to None, not to Three and not to an
    // exception.
    KeyValueStore::Set(CheatManager::ActiveCheatKey, std::string("3"));  // not a cheat: none
    CheatManager::Init();
    EXPECT_EQ(CheatManager::ActiveCheat(), Cheat::None);
}

TEST_F(ServicesTest, TheOverlaySwitchesOneCheatAndSendsLockedOnesToTheShop) {
    CheatManager::Init();
    // Unlock keys count from 1 while the overlay's rows count from 0: keys 1 and 3 belong to rows
    // 0 and 2, leaving row 1 locked.
    KeyValueStore::Set(CheatManager::UnlockedKey(1), true);
    KeyValueStore::Set(CheatManager::UnlockedKey(3), true);
    int closed = 0, locked = 0;
    // The counters are declared before the overlay, so they outlive the callbacks that refer to
    // them.
    ZellCore::Cheats::CheatTrigger overlay([&](int) { ++closed; }, [&](int) { ++locked; });
    overlay.Activate();
    EXPECT_TRUE(Platform::AlertView::IsShown());  // the help, the first time only
    Platform::AlertView::Answer(0);
    overlay.Locked(1);
    EXPECT_EQ(locked, 1);
    EXPECT_TRUE(overlay.GetEnabled());  // stays open
    overlay.SwitchOn(0);
    EXPECT_EQ(CheatManager::ActiveCheat(), Cheat::One);
    EXPECT_FALSE(overlay.GetEnabled());
    // The second opening shows no help, because the first one has already shown it.
    overlay.Activate();
    EXPECT_FALSE(Platform::AlertView::IsShown());
    overlay.SwitchOn(2);
    EXPECT_EQ(CheatManager::ActiveCheat(), Cheat::Three);  // only the last one
    overlay.SwitchOff(2);
    EXPECT_EQ(CheatManager::ActiveCheat(), Cheat::None);
    // One closing for each of the three switches; answering the help and touching the locked row
    // add none.
    EXPECT_EQ(closed, 3);
}

TEST_F(ServicesTest, AnalyticsEventsArePairsAndAnOddListLogsNothing) {
    const auto path = folder / "analytics.jsonl";
    Platform::AnalyticsClient::SetPath(path.string());
    ZellCore::Analytics::LogEvent("one", {"key", "value"});
    // A key without a value is refused before anything is written, so the file keeps the single
    // line of the first event.
    EXPECT_THROW(ZellCore::Analytics::LogEvent("two", {"key"}), Corbel::Framework::ArgumentException);
    std::ifstream in(path);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) ++lines;
    EXPECT_EQ(lines, 1);
    Platform::AnalyticsClient::SetPath("");
}

}  // namespace
