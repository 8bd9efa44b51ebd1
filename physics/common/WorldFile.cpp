#include "physics/common/WorldFile.h"

#include <optional>
#include <sstream>

#include "framework/core/Exceptions.h"
#include "physics/common/WorldXmlReader.h"
#include "physics/common/WorldXmlWriter.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RegularFile.h"

namespace GirderPhysics::Common {

void WorldFile::Save(const Dynamics::PhysicsWorld& world, const std::string& path) {
    std::ostringstream document;
    WorldXmlWriter::Serialize(world, document);
    if (!Platform::AtomicFile::Write(path, document.str()))
        throw Corbel::Framework::IOException("Could not write the world file '" + path + "'.");
}

void WorldFile::Load(Dynamics::PhysicsWorld& world, const std::string& path) {
    // A world of ten thousand bodies is a few megabytes of text.
    constexpr std::uint64_t MaxFileBytes = 64 << 20;
    std::string why;
    std::optional<std::string> bytes = Platform::RegularFile::Read(path, MaxFileBytes, &why);
    if (!bytes)
        throw Corbel::Framework::IOException("Could not read the world file '" + path + "'" + (why.empty() ? "." : ": " + why + "."));
    std::istringstream document(*bytes);
    WorldXmlReader::Deserialize(world, document);
}

std::unique_ptr<Dynamics::PhysicsWorld> WorldFile::Load(const std::string& path) {
    auto world = std::make_unique<Dynamics::PhysicsWorld>(Vector2::Zero);
    Load(*world, path);
    return world;
}

}  // namespace GirderPhysics::Common
