#pragma once
// The calendar clock in seconds since 1 January 1970 UTC. On the host's virtual clock (headless runs) it starts at
// 1 June 2013 12:00 UTC and moves with the virtual clock, so runs are repeatable; tests may set their own source.
#include <functional>

namespace Platform {

class WallClock {
public:
    static constexpr double VirtualStart = 1370088000.0;  // 2013-06-01 12:00:00 UTC
    // Seconds from 1970 to 1 January 2001 00:00 UTC (the reference date some stored times count from).
    static constexpr double ReferenceDateOffset = 978307200.0;

    static double SecondsSince1970();
    // A null source returns to the default.
    static void SetSource(std::function<double()> source);
};

}  // namespace Platform
