#pragma once
// Fills a physics world from the world file's XML: the world is cleared, then gravity, shapes, fixture
// templates, bodies and joints are read in the file's order, references pointing back into earlier sections.
// Bad input is an error of the framework's kinds, never a crash: unknown shape, body or joint kinds, values
// the engine would refuse and references outside their lists all fail; what was added before stays.
#include <istream>
#include <memory>

namespace GirderPhysics::Dynamics {
class PhysicsWorld;
}

namespace GirderPhysics::Common {

class WorldXmlReader {
public:
    static void Deserialize(Dynamics::PhysicsWorld& world, std::istream& stream);
    // A new world with gravity (0, 0), filled from the document.
    static std::unique_ptr<Dynamics::PhysicsWorld> Deserialize(std::istream& stream);
};

}  // namespace GirderPhysics::Common
