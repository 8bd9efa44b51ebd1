// The asset layer's face to the level editor.
#include <cstdio>
#include <functional>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Utilities/RoundedText.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteEffects.h"
#include "framework/graphics/SpriteFont.h"
#include "framework/graphics/Texture2D.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/Editor/EditorGrid.h"
#include "scene/Editor/EditorOverlay.h"

namespace Quenby::AssetSystem {

using Corbel::Framework::Vector2;
using Keys = Corbel::Framework::Input::Keys;
using Utilities::RoundedText;

namespace {
constexpr float DegreesToRadians = 0.01745329252f;
constexpr float RadiansToDegrees = 57.29577951f;
constexpr int StampCount = 10;

// Steps through 0, 1, 256 and back to 0. Any other value, such as one read from a record, also
// goes to 0.
int32_t NextEffects(int32_t effects) {
    switch (effects) {
    case 0: return 1;
    case 1: return 256;
    default: return 0;
    }
}

std::string Rounded(float value) { return RoundedText(value, 2); }
}  // namespace

// Does nothing when no asset is held. A held asset is in no tree, so it must pass through here
// before a save can include it.
void AssetLayer::ReleaseSelection() {
    if (!Selected) return;
    // Filed at where it now is, not where it was picked up.
    Selected->SetPosition(Selected->Position);
    // The visible list must be added before TreeFor creates the tree, because the test looks for a
    // missing tree. Without a list, UpdateVisible would pass over the new depth.
    if (!trees.count(currentDepth)) visible[currentDepth];
    TreeFor(currentDepth).Insert(Selected);
    Selected.reset();
}

// Generator keys are handled first, in every state. After that one state takes the frame: an open
// browser, then a held asset, then opening the browser, then hovering. The early returns keep one
// key press from serving two states, so the Space that puts an asset down does not pick it up
// again in the same call.
void AssetLayer::HandleEditorInput(const GameTime& time, InputState& input, EditorGrid& grid) {
    // A picture a generator cannot load ends its run, not the editor's frame; what it made before stays.
    for (const auto& [key, generator] : Generators) {
        if (!input.IsNewKeyPress(key) || !generator || !Content) continue;
        try {
            generator->Generate(*Content);
        } catch (const Corbel::Framework::Content::ContentLoadException& e) {
            std::fprintf(stderr, "AssetLayer: generator stopped: %s\n", e.what());
        }
    }
    if (TextureBrowser.IsOpen()) {
        TextureBrowser.HandleInput(time, input);
        return;
    }
    if (Selected) {
        Asset& held = *Selected;
        // Only the position is written here, so the bounds lag behind while the asset is held.
        // That does no harm outside the tree, and SetPosition brings them up to date before
        // filing.
        held.Position = grid.GetCursorPositionAtDepth(currentDepth);
        // Applied on each call while a key is down: 2 degrees and 0.04 of scale, or 0.5 degrees
        // and 0.01 with left Shift.
        const float step = input.IsKeyDown(Keys::LeftShift) ? 0.5f : 2.0f;
        const float scaleStep = 0.02f * step;
        // With Alt the arrows stretch each axis on its own, and opposite keys cancel out. Without
        // it they turn the asset and scale both axes together, with Left winning over Right and
        // Down over Up.
        if (input.IsKeyDown(Keys::LeftAlt) || input.IsKeyDown(Keys::RightAlt)) {
            if (input.IsKeyDown(Keys::Up)) held.Scale.Y += scaleStep;
            if (input.IsKeyDown(Keys::Down)) held.Scale.Y -= scaleStep;
            if (input.IsKeyDown(Keys::Right)) held.Scale.X += scaleStep;
            if (input.IsKeyDown(Keys::Left)) held.Scale.X -= scaleStep;
        } else {
            if (input.IsKeyDown(Keys::Left)) held.Rotation -= step * DegreesToRadians;
            else if (input.IsKeyDown(Keys::Right)) held.Rotation += step * DegreesToRadians;
            if (input.IsKeyDown(Keys::Down)) held.Scale = held.Scale - Vector2(scaleStep, scaleStep);
            else if (input.IsKeyDown(Keys::Up)) held.Scale = held.Scale + Vector2(scaleStep, scaleStep);
        }
        if (input.IsNewKeyPress(Keys::F)) held.Effects = NextEffects(held.Effects);
        if (input.IsNewKeyPress(Keys::Space)) {
            held.SetPosition(held.Position);
            AddAsset(currentDepth, Selected);
            Selected.reset();
        } else if (input.IsNewKeyPress(Keys::J)) {
            held.SetPosition(held.Position);
            Vector2 p = held.Position;
            const float width = held.Texture ? static_cast<float>(held.Texture->Width()) : 0.0f;
            for (int i = 0; i < StampCount; ++i) {
                // Moved before the first copy, so no copy lands on the held asset. With a texture
                // 64 wide and the asset at 100, the copies stand at 164, 228 and so on up to 740.
                p.X += width;
                auto copy = std::make_shared<Asset>(p, held.Scale, held.Rotation, held.Effects);
                // Shares the texture already loaded and works out the copy's bounds, which
                // AddAsset needs. Each copy has its own id and therefore its own display name.
                copy->SetTexture(held.Texture, held.ContentName);
                AddAsset(currentDepth, copy);
            }
            // The held asset is filed as well, so one press leaves eleven assets in the row.
            AddAsset(currentDepth, Selected);
            Selected.reset();
        }
        return;
    }
    if (input.IsNewKeyPress(Keys::O)) {
        TextureBrowser.Activate();
        // The choice arrives later through OnTextureChosen, which places the new asset at this
        // remembered point.
        BrowserCursor = grid.GetCursorPosition();
        Hovered.reset();
        return;
    }
    auto tree = trees.find(currentDepth);
    if (tree == trees.end()) return;
    // Query appends to the list, so the last call's candidates must go first.
    hoverCandidates.clear();
    tree->second->Query(grid.GetCursorRectangle(currentDepth), hoverCandidates);
    if (hoverCandidates.empty()) {
        Hovered.reset();
        return;
    }
    // The smallest candidate wins, so a small sprite in front of a large backdrop can still be
    // reached. On equal areas the first one found stays.
    const Asset* smallest = hoverCandidates.front();
    for (const Asset* candidate : hoverCandidates)
        if (candidate->ScaledArea() < smallest->ScaledArea()) smallest = candidate;
    // The tree holds the shared pointer; find it to keep the asset alive while it is hovered or held.
    std::shared_ptr<Asset> found;
    // A std::function because the lambda has to call itself for the children. The search ends once
    // the owning pointer is found.
    std::function<void(const AssetTree&)> look = [&](const AssetTree& node) {
        for (const auto& item : node.GetItems())
            if (item.get() == smallest) found = item;
        if (!found && node.IsPartitioned())
            for (const AssetTree* child : {node.GetTopLeft(), node.GetTopRight(), node.GetBottomLeft(), node.GetBottomRight()})
                if (!found) look(*child);
    };
    look(*tree->second);
    Hovered = found;
    if (Hovered && input.IsNewKeyPress(Keys::Space)) {
        // Selected takes its share before Remove makes the tree give up its own, so the asset
        // lives on outside the tree.
        Selected = Hovered;
        Hovered.reset();
        tree->second->Remove(Selected.get());
        modified = true;  // leaving asks, and a commit puts it back first
        // Moves the cursor to the asset, since the held asset takes its position from the cursor
        // on the next call. Grid X is the asset's X times the depth: 150 at depth 2 becomes 300. Y
        // is not scaled.
        grid.SetCursorPosition(Vector2(Selected->Position.X * currentDepth, Selected->Position.Y));
    }
}

// The texture browser's callback. It reverses the X scaling used on pick-up, so cursor X 300 at
// depth 2 gives 150. The new asset is held and not filed; Space or J puts it into the tree.
void AssetLayer::OnTextureChosen(const std::string& contentName) {
    auto asset = std::make_shared<Asset>(BrowserCursor.X / currentDepth, BrowserCursor.Y, 1.0f, 0.0f, 0);
    // Closed before anything can throw, so a failed load does not leave the browser open.
    TextureBrowser.CloseAll();
    if (!Content) throw Corbel::Framework::InvalidOperationException("The asset layer has no content cache yet.");
    // Held only once its texture is there, so a texture that fails to load leaves nothing held.
    asset->LoadTexture(*Content, contentName);
    Selected = asset;
    modified = true;
}

// Shares the asset and does not copy it. Later changes to its scale, rotation or flip therefore
// show up in the next paste, and it can still be pasted after it has left the tree.
void AssetLayer::CopySelection(EditorGrid&) {
    if (Selected) Clipboard = Selected;
    else if (Hovered) Clipboard = Hovered;
}

// Builds a new asset with its own id at the cursor and files it at once, without holding it. If
// the texture fails to load, the exception leaves before anything is filed.
void AssetLayer::PasteClipboard(EditorGrid& grid) {
    if (!Clipboard || !Content) return;
    const Vector2 c = grid.GetCursorPosition();
    auto asset = std::make_shared<Asset>(Vector2(c.X / currentDepth, c.Y), Clipboard->Scale, Clipboard->Rotation,
                                         Clipboard->Effects);
    asset->LoadTexture(*Content, Clipboard->ContentName);
    AddAsset(currentDepth, asset);
}

void AssetLayer::RemoveHovered(EditorGrid&) {
    // A held asset is already out of the tree, so letting go of it here discards it unless the
    // clipboard still shares it.
    Selected.reset();
    if (!Hovered) return;
    if (auto tree = trees.find(currentDepth); tree != trees.end()) tree->second->Remove(Hovered.get());
    Hovered.reset();
    modified = true;
}

// The held asset must be drawn here because DrawDepth shows only what came from the tree. A
// hovered one is still in the tree and gets a red tint.
void AssetLayer::DrawEditing(ILayer::SpriteBatch& batch, Rectangle) {
    if (!selectedForEditing) return;
    if (Hovered) Hovered->DrawTinted(batch, 1.0f);
    else if (Selected) Selected->Draw(batch);
}

void AssetLayer::DrawEditorOverlay(ILayer::SpriteBatch& batch) {
    if (const auto& font = Content::ContentCache::DebugFont) {
        if (Selected) {
            const Asset& held = *Selected;
            Editor::EditorOverlay::Text(batch, *font, "Position: " + Rounded(held.Position.X) + "," + Rounded(held.Position.Y),
                                           Vector2(5.0f, 300.0f), 0);
            // Rotation is kept in radians and shown in degrees.
            Editor::EditorOverlay::Text(batch, *font, "Rotation: " + Rounded(held.Rotation * RadiansToDegrees) + " degrees",
                                           Vector2(5.0f, 330.0f), 0);
            Editor::EditorOverlay::Text(batch, *font, "Scale: (" + Rounded(held.Scale.X) + ", " + Rounded(held.Scale.Y) + ")",
                                           Vector2(5.0f, 360.0f), 0);
            Editor::EditorOverlay::Text(
                batch, *font, "Flip: " + Corbel::Framework::ToString(static_cast<Corbel::Framework::SpriteEffects>(held.Effects)),
                Vector2(5.0f, 390.0f), 0);
            Editor::EditorOverlay::Text(batch, *font, held.ContentName, Vector2(5.0f, 420.0f), 0);
        } else if (Hovered) {
            Editor::EditorOverlay::Text(batch, *font, Hovered->ContentName,
                                           Vector2(static_cast<float>(Display::Screen::Width) / 2.0f, 80.0f), 1);
        }
    }
    TextureBrowser.Draw(batch);
}

}  // namespace Quenby::AssetSystem
