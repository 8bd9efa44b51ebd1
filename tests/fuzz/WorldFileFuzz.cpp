// The world file reader on any input: it loads or fails with an error of the framework's kinds, a loaded
// world steps, and saving it gives a document that loads back to the same document.
#include <cstdlib>
#include <sstream>
#include <string>

#include "framework/core/Exceptions.h"
#include "physics/common/WorldXmlReader.h"
#include "physics/common/WorldXmlWriter.h"
#include "physics/dynamics/PhysicsWorld.h"

using namespace GirderPhysics::Common;

namespace {

std::string Saved(const GirderPhysics::Dynamics::PhysicsWorld& world) {
    std::ostringstream out;
    WorldXmlWriter::Serialize(world, out);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<GirderPhysics::Dynamics::PhysicsWorld> world;
    try {
        world = WorldXmlReader::Deserialize(in);
    } catch (const Corbel::Framework::Exception&) {
        return 0;
    }
    world->ProcessChanges();
    std::string first = Saved(*world);
    std::istringstream again(first);
    auto reloaded = WorldXmlReader::Deserialize(again);
    reloaded->ProcessChanges();
    if (Saved(*reloaded) != first) std::abort();
    world->Step(1.0f / 60.0f);
    return 0;
}
