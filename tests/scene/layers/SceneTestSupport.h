/*
 * Lets a test load a fixture level through a real manager and then see, from public fields, which
 * calls the layer received and in what order.
 */
#pragma once
// Shared helpers of the level tests: fixture paths and a layer that records what the manager hands it.
#include <string>
#include <utility>
#include <vector>

#include "scene/LayerSystem/ILayer.h"

namespace SceneTest {

// ZELL_FIXTURES_DIR must be defined as a string when compiling. The result has no trailing slash,
// so callers add one before a file name.
inline std::string LevelDir(const std::string& name) { return std::string(ZELL_FIXTURES_DIR) + "/scene/levels/" + name; }

// The name doubles as the file the manager looks up in the level folder. Save has nothing to give,
// and drawing leaves no trace in the call list.
class RecordingLayer : public Quenby::LayerSystem::ILayer {
public:
    explicit RecordingLayer(std::string file) : file_(std::move(file)) {}

    std::string GetName() override { return file_; }
    bool IsModified() override { return modified; }
    void SetModified(bool value) override {
        modified = value;
        calls.push_back(value ? "SetModified(true)" : "SetModified(false)");
    }
    void EmptyHook() override {}
    void Load(ContentCache*, const Quenby::LayerSystem::RecordList& records, float depth) override {
        // Stores a copy, so the records can be checked after the load has finished.
        loads.emplace_back(depth, records);
        calls.push_back("Load");
    }
    std::optional<Quenby::LayerSystem::RecordList> Save(float) override { return std::nullopt; }
    void RegisterDepths(ContentCache*) override { calls.push_back("RegisterDepths"); }
    void ClearAll() override { calls.push_back("ClearAll"); }
    void DrawDepth(SpriteBatch&, float) override {}
    void DrawDepthOverlay(SpriteBatch&, float) override {}

    bool modified = false;
    std::vector<std::pair<float, Quenby::LayerSystem::RecordList>> loads;
    std::vector<std::string> calls;

private:
    std::string file_;
};

}  // namespace SceneTest
