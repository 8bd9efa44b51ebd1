/*
 * Tests storage containers as real folders under a documents folder, and power status as read from
 * a made-up tree of power supply files. Each test works in its own temporary folder and points the
 * platform's settings there before calling the code under test. Those settings are shared by the
 * whole process, so the fixture puts them back afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/Exceptions.h"
#include "framework/storage/PowerStatus.h"
#include "framework/storage/StorageContainer.h"
#include "framework/storage/StorageDevice.h"
#include "platform/host/Battery.h"
#include "platform/host/Folders.h"

namespace fs = std::filesystem;
using namespace Corbel::Framework;
using namespace Corbel::Framework::Storage;

namespace {

// A fresh folder under the temporary folder, removed afterwards.
class TempFolder : public ::testing::Test {
protected:
    // The process id and test name keep parallel runs apart. Removing the folder first clears
    // anything left by an earlier run that had the same id.
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("zell-storage-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    // Without these resets a later test would still be pointed at a folder that is deleted here.
    void TearDown() override {
        Platform::Folders::SetDocuments("");
        Platform::Battery::SetPowerSupplyRoot("/sys/class/power_supply");
        Platform::Battery::SetMonitoringEnabled(false);
        fs::remove_all(root);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anyone reads it. The added newline means that the reader has to cope with a line ending
    // after the value.
    static void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text << "\n";
    }
    fs::path root;
};

using StorageContainerTest = TempFolder;
using PowerStatusTest = TempFolder;

TEST_F(StorageContainerTest, ContainerIsAFolderUnderDocuments) {
    const std::string documents = (root / "D").string();
    // The trailing slash must not show up doubled in the container's path.
    Platform::Folders::SetDocuments(documents + "/");
    auto device = StorageDevice::Create();
    EXPECT_TRUE(device->IsConnected());
    auto container = device->OpenContainer("x");
    EXPECT_EQ(container->Path(), documents + "/x");
    EXPECT_EQ(container->ContainerName(), "x");
    EXPECT_EQ(container->Device(), device.get());
    EXPECT_TRUE(fs::is_directory(container->Path()));
    // Opening it again finds the folder there.
    std::ofstream(container->Path() + "/kept") << "1";
    auto again = device->OpenContainer("x");
    EXPECT_TRUE(fs::exists(again->Path() + "/kept"));
    again->Dispose();
}

// The container's folder, and each folder made on the way to it, is the player's alone whatever the umask.
TEST_F(StorageContainerTest, TheFoldersMadeAreThePlayersAloneWhateverTheUmask) {
    Platform::Folders::SetDocuments((root / "data" / "Documents").string());
    // With the mask at 0 nothing is filtered out, so the folders end up 0700 only if the code asks
    // for that itself. The mask is process-wide and is put back before the checks.
    const mode_t mask = ::umask(0);
    auto container = StorageDevice::Create()->OpenContainer("x");
    ::umask(mask);
    for (const fs::path& made : {root / "data", root / "data" / "Documents", root / "data" / "Documents" / "x"})
        EXPECT_EQ(unsigned(fs::status(made).permissions()), 0700u) << made;
    container->Dispose();
}

TEST_F(StorageContainerTest, NamesThatLeaveDocumentsAndUnmakeableFoldersFail) {
    Platform::Folders::SetDocuments(root.string());
    auto device = StorageDevice::Create();
    for (const char* name : {"", ".", "..", "a/b", "../up", "/abs"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(device->OpenContainer(name), ArgumentException);
    }
    // The refusal has to come before any folder is made, or "../up" would leave one beside root.
    EXPECT_FALSE(fs::exists(root.parent_path() / "up"));

    // The name is valid here, so the failure comes from the documents path being a plain file. The
    // device was created earlier, which shows that the path is looked up when a container is
    // opened.
    Write(root / "file", "not a folder");
    Platform::Folders::SetDocuments((root / "file").string());
    EXPECT_THROW(device->OpenContainer("x"), IOException);
}

TEST_F(StorageContainerTest, TitleLocationHoldsTheExecutable) {
    fs::path title = StorageContainer::TitleLocation();
    // Compares the folders themselves rather than their spelling, so a trailing slash or a link
    // makes no difference.
    EXPECT_TRUE(fs::equivalent(title, fs::read_symlink("/proc/self/exe").parent_path()));
}

TEST_F(PowerStatusTest, ReadsTheBatteryAndTurnsMonitoringOn) {
    struct Case {
        const char* status;
        int capacity;
        int chargeStatus;
        float percent;
        int powerLine;
    };
    // While discharging, the charge status depends on the capacity: 60 gives 3, 59 and 20 give 2,
    // and 19 gives 4, so the rows sit on both sides of each limit. The other states give the same
    // power line value, 2, and only discharging gives 1.
    const Case cases[] = {
        {"Charging", 50, 5, 50.0f, 2},   {"Full", 100, 3, 100.0f, 2},     {"Discharging", 60, 3, 60.0f, 1},
        {"Discharging", 59, 2, 59.0f, 1}, {"Discharging", 20, 2, 20.0f, 1}, {"Discharging", 19, 4, 19.0f, 1},
        {"Unknown", 40, 0, 40.0f, 2},
    };
    Write(root / "AC" / "type", "Mains");
    Platform::Battery::SetPowerSupplyRoot(root.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " " + std::to_string(c.capacity));
        Write(root / "BAT0" / "type", "Battery");
        Write(root / "BAT0" / "status", c.status);
        Write(root / "BAT0" / "capacity", std::to_string(c.capacity));
        // Turned off for each row so that the check after the status call proves that the call
        // itself turned monitoring on.
        Platform::Battery::SetMonitoringEnabled(false);
        EXPECT_EQ(PowerStatus::BatteryChargeStatus(), c.chargeStatus);
        EXPECT_TRUE(Platform::Battery::MonitoringEnabled());
        EXPECT_FLOAT_EQ(PowerStatus::BatteryLifePercent(), c.percent);
        EXPECT_EQ(PowerStatus::PowerLineStatus(), c.powerLine);
    }
    // These throw even though a battery is present and readable.
    EXPECT_THROW(PowerStatus::BatteryFullLifetime(), NotImplementedException);
    EXPECT_THROW(PowerStatus::BatteryLifetime(), NotImplementedException);
}

TEST_F(PowerStatusTest, NoBatteryReportsNoStateAndNoLevel) {
    Write(root / "AC" / "type", "Mains");
    Platform::Battery::SetPowerSupplyRoot(root.string());
    EXPECT_EQ(PowerStatus::BatteryChargeStatus(), 0);
    // The platform layer marks a missing battery with -1, which must reach callers of
    // BatteryLifePercent as 0 and not as a negative level.
    EXPECT_EQ(Platform::Battery::Level(), -1.0f);
    EXPECT_EQ(PowerStatus::BatteryLifePercent(), 0.0f);
    EXPECT_EQ(PowerStatus::PowerLineStatus(), 2);
}

}  // namespace
