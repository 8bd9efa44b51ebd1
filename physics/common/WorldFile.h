#pragma once
// Saving a whole physics world to a file and loading it back. A save goes to a temporary file beside the
// target, is synced and renamed over it, so a failed save leaves the old file whole.
#include <cstdint>
#include <memory>
#include <string>

namespace GirderPhysics::Dynamics {
class PhysicsWorld;
}

namespace GirderPhysics::Common {

class WorldFile {
public:
    // The most a world file may be: Load reads no more, and Save refuses, writing nothing, a world whose file
    // would be larger.
    static constexpr std::uint64_t MostBytes = 64 << 20;

    // The bodies and joints in the world (not those still queued). An IO error when the file cannot be written;
    // what the writer or Load would refuse is refused before the file is touched.
    static void Save(const Dynamics::PhysicsWorld& world, const std::string& path);
    // An IO error when the file cannot be read.
    static void Load(Dynamics::PhysicsWorld& world, const std::string& path);
    static std::unique_ptr<Dynamics::PhysicsWorld> Load(const std::string& path);
};

}  // namespace GirderPhysics::Common
