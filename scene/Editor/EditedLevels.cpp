#include "scene/Editor/EditedLevels.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "framework/core/Exceptions.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RegularFile.h"
#include "platform/host/Folders.h"
#include "scene/LayerSystem/IEditableLayer.h"
#include "scene/LayerSystem/LayerManager.h"
#include "scene/LayerSystem/LevelFile.h"
#include "scene/LayerSystem/LevelFormat.h"
#include "scene/LayerSystem/RecordText.h"

namespace Quenby::Editor {

namespace Format = LayerSystem::LevelFormat;

namespace {

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

void AppendDepth(std::string& text, float depth, const LayerSystem::RecordList& records) {
    text += std::string("  <") + Format::DepthElement + " " + Format::DepthAttribute + "=\"" + LayerSystem::FloatText(depth) +
            "\">\n";
    for (const std::string& record : records) text += "    " + Escaped(record) + "\n";
    text += std::string("  </") + Format::DepthElement + ">\n";
}

// Looks at what is in a layer file's place: true when it is a layer file, which stays. Anything else there is named
// and kept aside (not a regular file, over the limit, not a level file); what cannot be read is named and left, and
// nothing writes over it (AtomicFile::ReadKept).
bool LayerFileThere(const std::string& file) {
    const std::optional<std::string> bytes = ::Platform::AtomicFile::ReadKeptOrLog("Editor", file, Format::MaxLevelFileBytes);
    if (!bytes) return false;
    if (const std::string why = LayerSystem::LevelFile::Refusal(*bytes); !why.empty()) {
        ::Platform::AtomicFile::SetAsideOrLog("Editor", file, why);
        return false;
    }
    return true;
}

}  // namespace

std::string EditedLevels::PathFor(const std::string& levelPath) {
    const std::filesystem::path path(levelPath);
    if (levelPath.empty() || path.is_absolute())
        throw Corbel::Framework::ArgumentException("A level path is relative to the bundle.", "levelPath");
    for (const auto& part : path)
        if (part == "..") throw Corbel::Framework::ArgumentException("A level path has no '..' part.", "levelPath");
    return ::Platform::Folders::Documents() + Format::FileSeparator + levelPath;
}

std::string EditedLevels::Resolve(const std::string& levelPath, LayerSystem::LayerManager& manager) {
    const std::string edited = PathFor(levelPath);
    if (manager.Layers().empty()) return levelPath;
    // Each file is looked at, so that anything in a file's place that is no layer file is named and kept aside,
    // whichever layer comes first, also when another file is missing and the copy is not loaded.
    bool whole = true;
    for (const auto& layer : manager.Layers())
        if (!LayerFileThere(edited + Format::FileSeparator + layer->GetName())) whole = false;
    return whole ? edited : levelPath;
}

void EditedLevels::KeepAsideRefused(const std::string& levelPath, LayerSystem::LayerManager& manager, const std::string& why) {
    const std::string& file = manager.FailedFile();
    if (file.rfind(PathFor(levelPath) + Format::FileSeparator, 0) != 0) return;
    // Looked at again: only a layer file still there is damaged as the loader says; the rest is dealt with here.
    if (LayerFileThere(file)) ::Platform::AtomicFile::SetAsideOrLog("Editor", file, why);
}

std::string EditedLevels::Refusal(LayerSystem::LayerManager& manager) {
    for (const auto& layer : manager.Layers()) {
        if (!layer->RequiresLevelFile()) continue;
        bool any = false;
        for (float depth : manager.GetDepths()) {
            const std::optional<LayerSystem::RecordList> records = layer->Save(depth);
            any = any || (records && !records->empty());
        }
        if (any) continue;
        auto* editable = dynamic_cast<LayerSystem::IEditableLayer*>(layer.get());
        return "a level needs at least one item in " + (editable ? editable->GetDisplayName() : layer->GetName());
    }
    return {};
}

std::string EditedLevels::LayerFileText(LayerSystem::LayerManager& manager, LayerSystem::ILayer& layer,
                                        const std::string& sourceFile) {
    std::string text = std::string("<") + Format::RootElement + ">\n";
    text += std::string("  <") + Format::RevisionElement + " " + Format::RevisionAttribute + "=\"" +
            std::to_string(manager.GetRevision(&layer)) + "\"/>\n";
    for (float depth : manager.GetDepths()) {
        if (std::optional<LayerSystem::RecordList> records = layer.Save(depth)) AppendDepth(text, depth, *records);
    }
    std::error_code error;
    if (!manager.HiddenRanges().empty() && std::filesystem::is_regular_file(sourceFile, error)) {
        // What this device never loaded is still the level's: it goes over as it was.
        LayerSystem::LevelFile::Visitor visitor;
        visitor.WantsDepth = [&](float depth) { return manager.IsDepthHidden(depth); };
        visitor.Depth = [&](LayerSystem::LevelFile::DepthBlock& block) { AppendDepth(text, block.Depth, block.Records); };
        LayerSystem::LevelFile::Read(sourceFile, visitor);
    }
    text += std::string("</") + Format::RootElement + ">\n";
    return text;
}

bool EditedLevels::Save(LayerSystem::LayerManager& manager, const std::string& levelPath) {
    const std::string folder = PathFor(levelPath);
    // A file the loader refuses would lose the whole level, the bundle's included.
    if (const std::string refusal = Refusal(manager); !refusal.empty()) {
        std::fprintf(stderr, "Editor: level '%s' not saved: %s\n", folder.c_str(), refusal.c_str());
        return false;
    }
    const std::string source = manager.GetLevelName();
    bool saved = true;
    for (const auto& layer : manager.Layers()) {
        const std::string name = layer->GetName();
        const std::string target = folder + Format::FileSeparator + name;
        std::string text;
        try {
            text = LayerFileText(manager, *layer, source + Format::FileSeparator + name);
        } catch (const Corbel::Framework::Exception& e) {
            std::fprintf(stderr, "Editor: level file '%s' not saved: %s\n", target.c_str(), e.what());
            saved = false;
            continue;
        }
        // What is in the file's place and is not what the layers hold (a file of a copy that was not loaded, no
        // layer file at all) is the player's: kept aside, never written over.
        if (LayerFileThere(target) && !manager.HoldsFile(target)) {
            const std::string said = ::Platform::AtomicFile::SetAsideSaying(
                target, ::Platform::RegularFile::Quoted(target) + " is not the layer on screen, which was loaded from " + ::Platform::RegularFile::Quoted(source));
            if (!said.empty()) std::fprintf(stderr, "Editor: %s\n", said.c_str());
        }
        if (!::Platform::AtomicFile::WriteOrLog("Editor", target, text)) {
            saved = false;
            continue;
        }
        manager.HoldFile(target);
    }
    if (saved) std::fprintf(stderr, "Editor: level saved to '%s'\n", folder.c_str());
    return saved;
}

}  // namespace Quenby::Editor
