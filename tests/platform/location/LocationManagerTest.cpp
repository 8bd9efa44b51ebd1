#include <gtest/gtest.h>

#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/location/LocationManager.h"

using namespace Platform;

TEST(LocationManager, ReportsTheFixedPositionOnTheNextTurnOnlyWhenEnabled) {
    HostClock::SetVirtual(true);
    RunLoop::Main().Reset();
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
