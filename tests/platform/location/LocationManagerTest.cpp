/*
 * Checks that a position set for the whole process reaches a started manager through the main run
 * loop, and that the command line option for it is parsed strictly. The first test runs on virtual
 * time and puts the static clock mode and position back at its end.
 */
#include <gtest/gtest.h>

#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/location/LocationManager.h"

using namespace Platform;

TEST(LocationManager, ReportsTheFixedPositionOnTheNextTurnOnlyWhenEnabled) {
    HostClock::SetVirtual(true);
    RunLoop::Main().Reset();
    // Declared outside the block because the manager's callback holds a reference to it.
    std::vector<double> seen;
    {
        LocationManager m;
        m.OnUpdate = [&](const Coordinate& c) { seen.push_back(c.Latitude); };
        LocationManager::SetFixedPosition(std::nullopt);
        EXPECT_FALSE(LocationManager::LocationServicesEnabled());
        m.StartUpdatingLocation();
        RunLoop::Main().Run();
        EXPECT_TRUE(seen.empty());
        m.StopUpdatingLocation();
        LocationManager::SetFixedPosition(Coordinate{51.5, -0.12});
        m.StartUpdatingLocation();
        // Starting delivers nothing by itself; the update comes when the loop runs.
        EXPECT_TRUE(seen.empty());
        RunLoop::Main().Run();
        EXPECT_EQ(seen, std::vector<double>{51.5});
        m.StopUpdatingLocation();
        m.StartUpdatingLocation();
    }  // destroyed with an update pending: nothing fires
    RunLoop::Main().Run();
    EXPECT_EQ(seen.size(), 1u);
    LocationManager::SetFixedPosition(std::nullopt);
    HostClock::SetVirtual(false);
}

#include "platform/host/HostOptions.h"

TEST(LocationManager, HostOptionTakesLatitudeCommaLongitude) {
    std::string error;
    const char* good[] = {"zell", "--location", "51.5,-0.12"};
    auto o = HostOptions::Parse(3, good, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->Location, std::make_pair(51.5, -0.12));
    // The value must be exactly two finite numbers, latitude within 90 and longitude within 180:
    // 91 and 181 fall just outside.
    for (const char* bad : {"51.5", "91,0", "1,2,3", "a,b", "nan,0", "1,181"}) {
        const char* argv[] = {"zell", "--location", bad};
        EXPECT_FALSE(HostOptions::Parse(3, argv, error)) << bad;
        EXPECT_NE(error.find("--location"), std::string::npos);
    }
}
