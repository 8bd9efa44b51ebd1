#pragma once
// Writes a physics world as the world file's XML: gravity, then each distinct shape, each distinct fixture,
// every body in the world and every joint the file keeps, later sections naming earlier entries by index.
// Loop shapes, gear joints and user data outside the file's registry cannot be written.
#include <ostream>

namespace GirderPhysics::Dynamics {
class PhysicsWorld;
}

namespace GirderPhysics::Common {

class WorldXmlWriter {
public:
    static void Serialize(const Dynamics::PhysicsWorld& world, std::ostream& stream);
};

}  // namespace GirderPhysics::Common
