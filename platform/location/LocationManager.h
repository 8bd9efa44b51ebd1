#pragma once
// Coarse location. This machine has no positioning hardware: location services are enabled only when the host
// was given a fixed position (--location LAT,LON), and then every started manager reports that position once,
// on the next run-loop turn. There is no heading, altitude, accuracy circle or movement.
#include <functional>
#include <optional>

namespace Platform {

struct Coordinate {
    double Latitude = 0;
    double Longitude = 0;
};

class LocationManager {
public:
    ~LocationManager();

    static bool LocationServicesEnabled();
    // Nothing turns the services off.
    static void SetFixedPosition(std::optional<Coordinate> position);
    static std::optional<Coordinate> FixedPosition();

    double DesiredAccuracyMetres = 0;
    std::function<void(const Coordinate&)> OnUpdate;

    void StartUpdatingLocation();
    void StopUpdatingLocation();
    bool IsUpdating() const { return updating_; }

private:
    bool updating_ = false;
    unsigned long long pending_ = 0;
};

}  // namespace Platform
