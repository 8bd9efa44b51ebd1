#pragma once
// Edited levels live in the Documents folder, never in the bundle: "<Documents>/<level path>/<layer file>",
// one file per layer in the level format. Each file is written crash-safely (temporary file, fsync, rename,
// folder fsync). Depths this device does not load are copied over from the level that was loaded, so a save
// never loses them. A level with an edited copy is loaded from there.
#include <string>

namespace Quenby::LayerSystem {
class ILayer;
class LayerManager;
}  // namespace Quenby::LayerSystem

namespace Quenby::Editor {

class EditedLevels {
public:
    // Where the edited copy of a level goes; a level path that is absolute or has a ".." part throws
    // ArgumentException (it would leave the Documents folder).
    static std::string PathFor(const std::string& levelPath);
    // The edited copy when it holds the file of every layer of the manager, else the level path itself. Anything
    // in a layer file's place that is no layer file (not a regular file, over the limit, not well-formed, another
    // root element) is named and kept aside, whether or not the copy is whole.
    static std::string Resolve(const std::string& levelPath, LayerSystem::LayerManager& manager);
    // After the edited copy of levelPath failed to load into the manager (why): the layer file it failed on is
    // the player's work, so it is named and kept aside as damaged before anything writes in its place. A file
    // that cannot be taken or read at all is dealt with as Resolve does.
    static void KeepAsideRefused(const std::string& levelPath, LayerSystem::LayerManager& manager, const std::string& why);
    // Why the manager's level cannot be saved as it is (a layer the loader needs records of has none), or
    // empty when it can.
    static std::string Refusal(LayerSystem::LayerManager& manager);
    // Writes every layer of the manager's loaded level; false (logged, the old files kept) when it is
    // refused or a file cannot be written. Whatever is in a file's place and is not a layer the manager holds
    // (LayerManager::HoldsFile: one it loaded or a save wrote) is named and kept aside first.
    static bool Save(LayerSystem::LayerManager& manager, const std::string& levelPath);
    // One layer's file: its revision, then each depth it keeps records at; hidden depths come from the
    // source file when there is one.
    static std::string LayerFileText(LayerSystem::LayerManager& manager, LayerSystem::ILayer& layer,
                                     const std::string& sourceFile);
};

}  // namespace Quenby::Editor
