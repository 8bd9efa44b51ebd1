/*
 * Joins the world's XML writer and reader to files on disk. Saving builds the whole document in
 * memory and checks it before the target is touched; loading reads the whole file into memory and
 * then parses it into a world.
 */
#include "physics/common/WorldFile.h"

#include <optional>
#include <sstream>
#include <string>

#include "framework/core/Exceptions.h"
#include "physics/common/WorldXmlReader.h"
#include "physics/common/WorldXmlWriter.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RegularFile.h"

namespace GirderPhysics::Common {

void WorldFile::Save(const Dynamics::PhysicsWorld& world, const std::string& path) {
    // Refused for its size before it is read back.
    const std::string text = WorldXmlWriter::Document(world);
    // A text of exactly 67,108,864 bytes still passes, the same bound that Load hands to its read.
    if (text.size() > MostBytes)
        throw Corbel::Framework::NotSupportedException("The world cannot be saved: its file would take " +
                                                       std::to_string(text.size()) + " bytes, more than the " +
                                                       std::to_string(MostBytes) + " a world file may.");
    WorldXmlWriter::RequireReadsBack(text);
    if (!Platform::AtomicFile::Write(path, text))
        throw Corbel::Framework::IOException("Could not write the world file '" + path + "'.");
}

void WorldFile::Load(Dynamics::PhysicsWorld& world, const std::string& path) {
    std::string why;
    std::optional<std::string> bytes = Platform::RegularFile::Read(path, MostBytes, &why);
    if (!bytes)
        throw Corbel::Framework::IOException("Could not read the world file '" + path + "'" + (why.empty() ? "." : ": " + why + "."));
    std::istringstream document(*bytes);
    WorldXmlReader::Deserialize(world, document);
}

// The new world starts with zero gravity and is filled by the other Load; if that throws, the
// unique_ptr frees it and the caller gets the exception.
std::unique_ptr<Dynamics::PhysicsWorld> WorldFile::Load(const std::string& path) {
    auto world = std::make_unique<Dynamics::PhysicsWorld>(Vector2::Zero);
    Load(*world, path);
    return world;
}

}  // namespace GirderPhysics::Common
