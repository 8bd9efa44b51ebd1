/*
 * Holds a level's objects and lets the editor place, drag, copy and remove them. Load, a kind
 * choice and a paste all make an object with CreateAt and hand it to AddObject, which readies it
 * and appends it. UpdateObjects settles which objects are in view, and the draw methods skip the
 * rest. In the editor, nearest is the object close to the cursor or, while dragging is set, the
 * one in hand. The list, nearest and the clipboard share ownership, so a copied object outlives
 * its removal from the list.
 */
#include "scene/Objects/ObjectLayer.h"

#include <algorithm>
#include <limits>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Camera.h"
#include "engine/Display/Screen.h"
#include "engine/Physics/UnitConverter.h"
#include "engine/Utilities/Parser.h"
#include "engine/Utilities/RoundedText.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "scene/Editor/EditorGrid.h"
#include "scene/LayerSystem/LevelFormat.h"
#include "scene/LayerSystem/RecordText.h"
#include "scene/Editor/EditorOverlay.h"

namespace Quenby::Objects {

using Corbel::Framework::Color;
using Corbel::Framework::FormatException;
using Physics::UnitConverter;
using Utilities::Parser;
namespace Format = LayerSystem::LevelFormat;

// The menu's callback captures this, so the layer has to stay at its address; the menu of a copied
// layer would call back into the original.
ObjectLayer::ObjectLayer(PhysicsWorld* world)
    : EditableLayerBase(1.0f),
      world(world),
      kindMenu([this](const std::string& kind) { OnKindChosen(kind); }, Format::ObjectKindMenuTitle, Vector2(10.0f, 10.0f), 3) {
    kindMenu.Title = Format::ObjectKindMenuTitle;
}

std::string ObjectLayer::GetName() { return Format::ObjectLayerFile; }
std::string ObjectLayer::GetDisplayName() { return Format::ObjectDisplayName; }
std::string ObjectLayer::GetDescription() { return Format::ObjectDescription; }

void ObjectLayer::AddKind(std::shared_ptr<LevelObject> prototype) {
    // The name is read before the move empties the pointer. A second prototype of the same kind
    // replaces the first without adding another menu entry.
    const std::string name = prototype->ToString();
    if (!kinds.count(name)) kindMenu.AddEntry(name);
    kinds[name] = std::move(prototype);
}

void ObjectLayer::OpenKindMenu() {
    // The title's top-left corner at the panel's corner, the entries below it.
    if (const auto& font = Content::ContentCache::DebugFont) {
        kindMenu.Font = font;
        // For a title measuring 200 by 30, TitlePosition becomes (110, 25), the title's centre,
        // and the entries start at (10, 50). Without a font this placement is skipped, but the
        // menu is still activated.
        const Vector2 size = font->MeasureString(kindMenu.Title);
        kindMenu.TitlePosition = Vector2(10.0f + size.X / 2.0f, 10.0f + size.Y / 2.0f);
        kindMenu.Position = Vector2(10.0f, 20.0f + size.Y);
        kindMenu.Layout();
    }
    kindMenu.Activate();
}

void ObjectLayer::AddObject(std::shared_ptr<LevelObject> object) {
    // Content comes first because the bounds are measured from the texture. The tag index is the
    // slot the object is about to take, so it is read before push_back.
    object->LoadContent(content);
    object->RegisterCollisionHandler();
    object->GetBounds();
    object->ResetState();
    object->SetTagIndex(static_cast<int32_t>(objects.size()));
    objects.push_back(std::move(object));
    modified = true;
}

bool ObjectLayer::RemoveObject(const LevelObject* object) {
    auto it = std::find_if(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == object; });
    if (it == objects.end()) return false;
    (*it)->RemoveBody();  // a dragged body is switched off but still in the world
    objects.erase(it);
    modified = true;
    return true;
}

void ObjectLayer::UpdateObjects(const GameTime& gameTime, const Display::Camera& camera) {
    Rectangle view = camera.GetVisibleRectangle(1.0f);
    // Objects within the margin around the screen count as in view, so they are updated and drawn
    // before they scroll in.
    view.Inflate(static_cast<int32_t>(ViewMargin), static_cast<int32_t>(ViewMargin));
    for (const auto& object : objects) {
        object->IntersectsView(view);
        // An object out of view misses Update, and with it the clearing of contactRefused that the
        // base class does there.
        if (object->InView()) object->Update(gameTime);
    }
}

void ObjectLayer::OnKindChosen(const std::string& kindName) {
    auto kind = kinds.find(kindName);
    if (kind == kinds.end()) return;
    dragging = true;
    // The origin is only temporary: with dragging set, Edit moves the object to the cursor.
    nearest = kind->second->CreateAt(0.0f, 0.0f);
    AddObject(nearest);
    kindMenu.Back();
}

void ObjectLayer::FindNearest(const EditorGrid& grid) {
    nearest.reset();
    float best = PickDistance;
    const Vector2 cursor = grid.GetCursorPosition();
    for (const auto& object : objects) {
        const float d = Vector2::Distance(object->GetEditorPosition(), cursor);
        // The comparison is strict: an object exactly 100 away is not picked, and of two at the
        // same distance the earlier in the list stays.
        if (d < best) {
            best = d;
            nearest = object;
        }
    }
}

void ObjectLayer::Load(ContentCache* cache, const RecordList& records, float) {
    content = cache;
    LayerSystem::ReadEachRecord(records.size(), [&](size_t i) {
        const auto fields = LayerSystem::SplitFields(records[i]);
        auto kind = kinds.find(fields[0]);
        if (kind == kinds.end()) return;
        const Vector2 position = LayerSystem::RecordVector(LayerSystem::FieldAt(fields, 1, "position"), "position");
        // Six fields, a kind, a position and two pairs, leave 4 and pass; seven leave 5, so the
        // last key lacks its value. The position has to be read first: a record of one field is
        // turned away there, and for it this unsigned subtraction would wrap around.
        if ((fields.size() - 2) % 2 != 0) throw FormatException("property '" + fields.back() + "' without a value");
        std::vector<std::pair<std::string, float>> values;
        // The values are all parsed before CreateAt, so a bad number abandons the record while no
        // object exists for it yet.
        for (size_t k = 2; k + 1 < fields.size(); k += 2) values.emplace_back(fields[k], LayerSystem::RecordFloat(fields[k + 1], fields[k].c_str()));
        const Vector2 sim = UnitConverter::ToSimUnits(position);
        std::shared_ptr<LevelObject> object = kind->second->CreateAt(sim.X, sim.Y);
        // Set before AddObject, so that LoadContent and GetBounds already work with the record's
        // values.
        for (const auto& [key, value] : values) object->SetProperty(key, value);
        AddObject(std::move(object));
    });
}

std::optional<ObjectLayer::RecordList> ObjectLayer::Save(float depth) {
    // All objects belong to depth 1. An empty layer gives an empty list there, not nullopt.
    if (depth != 1.0f) return std::nullopt;
    RecordList records;
    // The fields follow the order that Load reads. The base class writes positions as whole
    // display units, so a fraction is lost over a save and a load.
    for (const auto& object : objects)
        records.push_back(object->ToString() + " " + object->GetPositionText() + object->GetPropertiesText());
    return records;
}

void ObjectLayer::ClearAll() {
    // The objects stay in the list; only their state is reset.
    for (const auto& object : objects) object->ResetState();
}

void ObjectLayer::DrawDepth(ILayer::SpriteBatch& batch, float depth) {
    if (depth != 1.0f) return;
    for (const auto& object : objects)
        if (object->InView()) object->Draw(batch);
}

void ObjectLayer::DrawDepthOverlay(ILayer::SpriteBatch& batch, float depth) {
    if (depth != 1.0f) return;
    for (const auto& object : objects)
        if (object->InView()) object->DrawOverlay(batch);
}

void ObjectLayer::OnEditingStarted() {
    dragging = editingProperties = false;
    nearest.reset();
}

void ObjectLayer::HandleEditorInput(const GameTime& gameTime, InputState& input, EditorGrid& grid) {
    const bool wasOpen = kindMenu.Active;
    kindMenu.HandleInput(gameTime, input);
    const Editor::EditorKeys keys = Editor::EditorKeys::FromInput(input);
    // While open the menu alone takes the keys; O closes it again.
    if (wasOpen && kindMenu.Active) {
        if (keys.O) kindMenu.Back();
        return;
    }
    Edit(keys, grid);
}

float ObjectLayer::PropertyStep(const Editor::EditorKeys& keys) {
    // Left Alt wins when both modifiers are held. The steps come to 0.1 with Left Alt, 5 with Left
    // Shift and 0.5 with neither.
    const double multiplier = keys.LeftAltHeld ? 1.0 : keys.LeftShiftHeld ? 50.0 : 5.0;
    return static_cast<float>(static_cast<double>(0.1f) * multiplier);
}

void ObjectLayer::Edit(const Editor::EditorKeys& keys, EditorGrid& grid) {
    // An object in hand takes the whole frame. The search further down does not run, so nearest
    // cannot change in the middle of a drag.
    if (dragging && nearest) {
        // A drop returns before SetPosition, so the object stays where the previous frame put it.
        if (keys.Space) {
            dragging = editingProperties = false;
            grid.HideMarker();
            // Picked up, the body was switched off; it takes part again where it is dropped.
            if (auto* body = nearest->GetBody()) {
                if (world && !body->InWorld()) world->AddBody(body);
                body->SetEnabled(true);
            }
            nearest->RegisterCollisionHandler();
            nearest->GetBounds();
            nearest->SetHeld(false);
            modified = true;
            return;
        }
        nearest->SetPosition(grid.GetCursorPosition());
        nearest->GetBounds();
        if (editingProperties) {
            // editingProperties is set only when there is at least one key, so both clamps leave a
            // valid index. With no keys the upper limit would be -1.
            if (keys.Up) propertyIndex = std::max(propertyIndex - 1, 0);
            else if (keys.Down) propertyIndex = std::min(propertyIndex + 1, static_cast<int>(propertyKeys.size()) - 1);
            const float step = PropertyStep(keys);
            const std::string& key = propertyKeys[static_cast<size_t>(propertyIndex)];
            if (keys.Left) nearest->AddToProperty(key, -step);
            else if (keys.Right) nearest->AddToProperty(key, step);
            // A kind may override SetProperty and change its size with a value, so the bounds are
            // measured again after the edit.
            nearest->GetBounds();
        }
        grid.ShowMarker();
        return;
    }
    if (keys.O) {
        OpenKindMenu();
        return;
    }
    FindNearest(grid);
    if (nearest && keys.Space) {
        dragging = true;
        // Brings the cursor to the object, so that the first SetPosition of the drag does not make
        // it jump.
        grid.SetCursorPosition(nearest->GetEditorPosition());
        nearest->SetHeld(true);
        // The key list is taken once per pick-up and propertyIndex points into it, while the
        // values are read from the object each time.
        propertyKeys = nearest->GetPropertyKeys();
        propertyIndex = 0;
        editingProperties = !propertyKeys.empty();
        // Out of the collisions while dragged. Switched off rather than removed: a removed body loses its
        // fixtures and would come back hollow.
        if (auto* body = nearest->GetBody()) body->SetEnabled(false);
    }
}

void ObjectLayer::CopySelection(EditorGrid&) {
    // Shares the object instead of copying it, so changes made to it before a paste show up in the
    // pasted one.
    if (nearest) clipboard = nearest;
}

void ObjectLayer::PasteClipboard(EditorGrid& grid) {
    // Each paste makes a new object at the cursor and adds it straight to the list, without taking
    // it in hand.
    if (dragging || !clipboard) return;
    const Vector2 sim = UnitConverter::ToSimUnits(grid.GetCursorPosition());
    AddObject(clipboard->CreateAt(sim.X, sim.Y));
}

void ObjectLayer::RemoveHovered(EditorGrid& grid) {
    if (!nearest) return;
    // nearest still owns the object here, so the raw pointer stays valid throughout the removal;
    // it is let go only afterwards.
    RemoveObject(nearest.get());
    grid.HideMarker();
    dragging = false;
    nearest.reset();
}

void ObjectLayer::DrawEditorOverlay(ILayer::SpriteBatch& batch) {
    // Without the debug font nothing is drawn, the kind menu included.
    if (!Content::ContentCache::DebugFont) return;
    const auto& font = *Content::ContentCache::DebugFont;
    const float half = Display::Screen::Width / 2.0f;
    auto text = [&](float x, float y, const std::string& s, int alignment) {
        Editor::EditorOverlay::Text(batch, font, s, Vector2(x, y), alignment);
    };
    text(half, 80, clipboard ? "Clipboard: " + clipboard->ToString() : std::string("Clipboard: empty"), 1);
    auto describe = [](const LevelObject& o) { return LayerSystem::TrimText(o.ToString() + " " + o.GetPositionText()); };
    if (dragging && nearest) text(half, 110, "Holding: " + describe(*nearest), 1);
    else if (nearest) text(half, 110, "Near you: " + describe(*nearest), 1);
    else text(half, 110, "Nothing nearby", 1);
    if (editingProperties && nearest) {
        const float top = 0.4f * Editor::EditorOverlay::Height();
        text(30, top, "Properties:", 0);
        for (size_t i = 0; i < propertyKeys.size(); ++i) {
            // The heading takes the row at top, so the first key lands 30 below it and the second
            // 60 below.
            const float y = top + 30.0f * (i + 1);
            text(30, y, propertyKeys[i] + ": " + Utilities::RoundedText(nearest->GetProperty(propertyKeys[i]), 2), 0);
            if (static_cast<int>(i) == propertyIndex) text(0, y, "> ", 0);
        }
    }
    text(half, 140, "Object count " + std::to_string(objects.size()), 1);
    kindMenu.Draw(batch);
}

}  // namespace Quenby::Objects
