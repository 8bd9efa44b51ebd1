#pragma once
// Writes a physics world as the world file's XML: gravity, then each distinct shape, each distinct fixture,
// every body in the world and every joint the file keeps, later sections naming earlier entries by index. The
// file keeps no world-anchored joint and no broken (disabled) one: it has no enabled flag, and a broken joint
// written would load whole again, holding what it had let go.
// What the writer writes, the reader takes: loop shapes, gear joints, user data outside the file's registry or a
// user data number that is not finite, and more bodies, fixtures or joints than the reader's bounds, are refused
// (a not-supported error naming the reason) before anything is written; and the document is read back before it is
// written, so that one the reader would refuse for any other reason (a body a call past the layer moved beyond the
// domain) is refused with the reader's reason, and nothing is written.
#include <ostream>
#include <string>

namespace GirderPhysics::Dynamics {
class PhysicsWorld;
}

namespace GirderPhysics::Common {

class WorldXmlWriter {
public:
    static void Serialize(const Dynamics::PhysicsWorld& world, std::ostream& stream);
    // The two halves of Serialize: the document, refused as Serialize refuses a world before anything is written;
    // and the refusal (not supported, with the reader's reason) of a document the reader refuses.
    static std::string Document(const Dynamics::PhysicsWorld& world);
    static void RequireReadsBack(const std::string& document);
};

}  // namespace GirderPhysics::Common
