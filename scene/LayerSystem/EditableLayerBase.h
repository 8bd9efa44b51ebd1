/*
 * Answers the flag and depth accessors of both layer interfaces from protected fields, leaving
 * loading, saving, drawing and editing to the derived layer. The setters have no side effects:
 * changing the depth or an editor flag does not mark the layer modified, so a derived layer has to
 * set that flag itself when its records change.
 */
#pragma once
// The plain state every editable layer keeps: working depth, editor flags and the modified flag.
#include "scene/LayerSystem/IEditableLayer.h"
#include "scene/LayerSystem/ILayer.h"

namespace Quenby::LayerSystem {

class EditableLayerBase : public ILayer, public IEditableLayer {
public:
    using ILayer::SpriteBatch;

    bool IsModified() override { return modified; }
    void SetModified(bool value) override { modified = value; }
    // Does nothing, so that derived layers need not define it.
    void EmptyHook() override {}

    float GetCurrentDepth() override { return currentDepth; }
    void SetCurrentDepth(float depth) override { currentDepth = depth; }
    bool GetOptionFlag() override { return optionFlag; }
    void SetOptionFlag(bool flag) override { optionFlag = flag; }
    bool IsSelectedForEditing() override { return selectedForEditing; }
    void SetSelectedForEditing(bool selected) override { selectedForEditing = selected; }
    bool IsEditorActive() override { return editorActive; }
    void SetEditorActive(bool active) override { editorActive = active; }

protected:
    explicit EditableLayerBase(float depth = 0.0f) : currentDepth(depth) {}

    float currentDepth;
    bool optionFlag = false;
    bool selectedForEditing = false;
    bool editorActive = false;
    bool modified = false;
};

}  // namespace Quenby::LayerSystem
