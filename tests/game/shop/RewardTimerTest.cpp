#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Storage/KeyValueStore.h"
#include "framework/core/DateTime.h"
#include "game/Shop/RewardTimer.h"

namespace {

namespace fs = std::filesystem;
using Corbel::Framework::DateTime;
using Corbel::Framework::TimeSpan;
using Quenby::Storage::KeyValueStore;
using ZellCore::Shop::RewardTimer;

// A virtual UTC clock and a save store that is saved and read again between "launches".
class RewardTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(testing::TempDir()) / ("reward_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        now = DateTime(2013, 6, 1, 12, 0, 0).Ticks;
        DateTime::SetClockSource([this] { return now; });
        KeyValueStore::DocumentsPath = folder.string();
        KeyValueStore::Initialize();
    }
    void TearDown() override {
        DateTime::SetClockSource(nullptr);
        fs::remove_all(folder);
    }
    void Relaunch() {
        KeyValueStore::Save();
        KeyValueStore::Initialize();
    }
    fs::path folder;
    int64_t now = 0;
};

TEST_F(RewardTimerTest, AFiveMinuteCoolDownLastsAcrossLaunchesAndEndsOneTickAfterFiveMinutes) {
    EXPECT_TRUE(RewardTimer::IsReady("tweet", 0, 5));
    EXPECT_TRUE(RewardTimer::StampIfReady("tweet", 0, 5));
    EXPECT_FALSE(RewardTimer::StampIfReady("tweet", 0, 5));
    Relaunch();
    now += TimeSpan::TicksPerMillisecond * 900;
    // 0.9 s in: 4 min 59.1 s left, shown as 4 and 59.
    const TimeSpan left = RewardTimer::GetRemaining("tweet", 0, 5);
    EXPECT_EQ(left.Ticks / TimeSpan::TicksPerMinute, 4);
    EXPECT_EQ(left.Ticks / TimeSpan::TicksPerSecond % 60, 59);
    now = DateTime(2013, 6, 1, 12, 5, 0).Ticks;
    EXPECT_FALSE(RewardTimer::IsReady("tweet", 0, 5));  // exactly five minutes: not yet
    Relaunch();
    now += 1;
    EXPECT_TRUE(RewardTimer::IsReady("tweet", 0, 5));
    EXPECT_TRUE(RewardTimer::IsReady("post", 0, 5));  // each offer has its own key
    // A stamp of another kind (a damaged store) counts as none.
    KeyValueStore::Set("post", int32_t(3));
    EXPECT_TRUE(RewardTimer::IsReady("post", 1));
}

}  // namespace
