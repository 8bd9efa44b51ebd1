/*
 * Keeps particle boxes in one list per depth, builds them from records and edits them. A table
 * shared by all layers maps kind names to factories; Load looks up the factory, caps the density,
 * sizes and prewarms the box, and stores it with AddBox. Update culls each depth against its own
 * view and runs only visible boxes. In the editor, Edit finds a corner or a box at currentDepth,
 * and EditSelected then has each frame until Space ends the edit. The selected and hovered members
 * are plain pointers to boxes the lists own, so code that removes a box must clear them.
 */
#include "scene/Particles/ParticleLayer.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Camera.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/Parser.h"
#include "engine/Utilities/RoundedText.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"
#include "scene/Editor/EditorGrid.h"
#include "scene/LayerSystem/LevelFormat.h"
#include "scene/LayerSystem/RecordText.h"
#include "scene/Editor/EditorOverlay.h"

namespace Quenby::Particles {

using Corbel::Framework::Color;
using Corbel::Framework::FormatException;
using Utilities::Parser;
using Utilities::RectangleF;
namespace Format = LayerSystem::LevelFormat;

namespace {

// Makes a factory that hands the same captured capacity to each box it creates. For boxes from
// records this is only the starting value, since Load calls Resize on them later.
template <typename Box>
ParticleLayer::BoxFactory FixedCapacity(int capacity) {
    return [capacity](ParticleLayer::Region region, float density, float scale) {
        return std::make_unique<Box>(capacity, std::move(region), density, scale);
    };
}

// Lowers the box's density until the pool its area asks for fits the cap. Returns the pool it asked
// for when that was more than the cap, else 0.
int CapDensity(ParticleBox& box) {
    // Kept apart from the loop's own capacity, because the caller reports the size asked for
    // before the density was lowered.
    const int wanted = box.CapacityFromArea();
    if (wanted <= ParticleLayer::MaxBoxCapacity) return 0;
    // Each round multiplies the density by the cap over the current capacity, so a pool four times
    // the cap gets a quarter of its density. The capacity is then measured again, as it need not
    // shrink in exact proportion.
    for (int round = 0, capacity = wanted; capacity > ParticleLayer::MaxBoxCapacity; capacity = box.CapacityFromArea()) {
        // Eight rescalings are the limit. If the box still asks for too much after them, the
        // density drops to 0 and the loop ends.
        if (++round > 8) {
            box.Density = 0.0f;
            break;
        }
        box.Density = static_cast<float>(box.Density * (static_cast<double>(ParticleLayer::MaxBoxCapacity) / capacity));
    }
    return wanted;
}

std::string CappedText(int wanted) {
    return "particle box asks for " + std::to_string(wanted) + " particles; its density is lowered to keep " +
           std::to_string(ParticleLayer::MaxBoxCapacity);
}

// Resize with the cap; an edit that asks for too much is logged without a record to name.
void CappedResize(ParticleBox& box) {
    // The density has to be lowered before Resize, which would otherwise work from the uncapped
    // value.
    if (const int wanted = CapDensity(box)) std::fprintf(stderr, "Particles: %s\n", CappedText(wanted).c_str());
    box.Resize();
}

int DriftCapacity() {
    const double f = Platform::DeviceInfo::PerformanceFactor;
    // The count grows with the square of the factor: 1 gives 15 particles and 2 gives 60.
    return Utilities::TruncateToInt(f * 15.0 * f);
}

}  // namespace

std::map<std::string, ParticleLayer::BoxFactory>& ParticleLayer::Kinds() {
    // Built on the first call and shared from then on, so a kind can be registered before a layer
    // exists.
    static std::map<std::string, BoxFactory> kinds{
        {AreaParticleBox::TypeName, FixedCapacity<AreaParticleBox>(100)},
        {RisingParticleBox::TypeName, FixedCapacity<RisingParticleBox>(100)},
        {DriftParticleBox::TypeName,
         [](Region region, float density, float scale) {
             // DriftCapacity runs again for each new box, so the capacity follows the current
             // PerformanceFactor, unlike the fixed 100 of the other two.
             return std::make_unique<DriftParticleBox>(DriftCapacity(), std::move(region), density, scale);
         }},
    };
    return kinds;
}

// A name that is already taken gets the new factory; boxes made earlier are not touched.
void ParticleLayer::RegisterKind(const std::string& name, BoxFactory factory) { Kinds()[name] = std::move(factory); }

bool ParticleLayer::HasKind(const std::string& name) { return Kinds().count(name) > 0; }

ParticleLayer::ParticleLayer() = default;

std::string ParticleLayer::GetName() { return Format::ParticleLayerFile; }
std::string ParticleLayer::GetDisplayName() { return Format::ParticleDisplayName; }
std::string ParticleLayer::GetDescription() { return Format::ParticleDescription; }

std::vector<std::unique_ptr<ParticleBox>>* ParticleLayer::ListAt(float depth) {
    // Depths are compared for exact equality, so a caller has to pass the very value that AddBox
    // was given.
    auto it = std::find_if(boxes.begin(), boxes.end(), [&](const DepthBoxes& d) { return d.first == depth; });
    return it == boxes.end() ? nullptr : &it->second;
}

const std::vector<std::unique_ptr<ParticleBox>>* ParticleLayer::BoxesAt(float depth) const {
    // The cast only lets both versions share one search; ListAt changes nothing.
    return const_cast<ParticleLayer*>(this)->ListAt(depth);
}

void ParticleLayer::AddBox(std::unique_ptr<ParticleBox> box, float depth) {
    auto* list = ListAt(depth);
    // The first box at a depth creates the list for it.
    if (!list) list = &boxes.emplace_back(depth, std::vector<std::unique_ptr<ParticleBox>>{}).second;
    list->push_back(std::move(box));
}

void ParticleLayer::Update(const Utilities::GameClock& clock, const Display::Camera& camera) {
    for (auto& [depth, list] : boxes) {
        const Rectangle view = camera.GetVisibleRectangle(depth);
        for (auto& box : list) {
            // Cull has to come before the test of IsVisible. A hidden box gets no update, and Edit
            // passes over it as well.
            box->Cull(view);
            if (box->IsVisible) box->Update(clock.ElapsedSeconds());
        }
    }
}

int ParticleLayer::CountParticles() const {
    int count = 0;
    // Hidden boxes are counted too.
    for (const auto& entry : boxes)
        for (const auto& box : entry.second) count += box->ParticleCount();
    return count;
}

void ParticleLayer::Load(ContentCache* cache, const RecordList& records, float depth) {
    LayerSystem::ReadEachRecord(records.size(), [&](size_t i) {
        const auto fields = LayerSystem::SplitFields(records[i]);
        auto kind = Kinds().find(fields[0]);
        // An unknown kind is skipped before the field count is checked, so such a record raises no
        // exception whatever its length.
        if (kind == Kinds().end()) return;
        if (fields.size() < static_cast<size_t>(Format::ParticleRecordFields))
            throw FormatException("particle box record of " + std::to_string(fields.size()) + " fields (needs " +
                                  std::to_string(Format::ParticleRecordFields) + ")");
        using LayerSystem::RecordFloat;
        auto region = std::make_shared<RectangleF>(RecordFloat(fields[1], "x"), RecordFloat(fields[2], "y"),
                                                   RecordFloat(fields[3], "width"), RecordFloat(fields[4], "height"));
        const float density = RecordFloat(fields[5], "density");
        const float scale =
            LayerSystem::CheckedRecordNumber(Parser::ParseFloat(fields[6]), Format::MaxRecordScale, "scale", fields[6]);
        std::string texture = fields[7];
        // A texture name may contain spaces: the last field is the frame count, and the fields
        // from 7 up to it form the name. With ten fields, fields 7 and 8 are joined by a space and
        // field 9 is the count.
        for (size_t k = 8; k + 1 < fields.size(); ++k) texture += " " + fields[k];
        const int frames = Parser::ParseInt(fields.back());
        if (!cache) throw Corbel::Framework::InvalidOperationException("No content cache to load particle textures with.");
        std::unique_ptr<ParticleBox> box = kind->second(std::move(region), density, scale);
        box->SetTexture(*cache, texture, frames);
        // The note carries the record's index, which CappedResize does not have for an edit.
        if (const int wanted = CapDensity(*box)) LayerSystem::RecordLog::Note(i, CappedText(wanted));
        // The box is resized first, so that the prewarming runs on the pool it will keep.
        box->Resize();
        box->Prewarm(PrewarmSeconds);
        AddBox(std::move(box), depth);
    });
}

std::optional<ParticleLayer::RecordList> ParticleLayer::Save(float depth) {
    const auto* list = BoxesAt(depth);
    // nullopt means that there is no list for this depth. A list whose boxes have all been removed
    // still gives an empty result.
    if (!list) return std::nullopt;
    RecordList records;
    for (const auto& box : *list) records.push_back(box->ToString());
    return records;
}

void ParticleLayer::ClearAll() {
    boxes.clear();
    // The boxes are gone at this point, so pointers left in selected or hovered would dangle.
    ReleaseSelection();
}

void ParticleLayer::DrawDepth(ILayer::SpriteBatch& batch, float depth) {
    if (const auto* list = BoxesAt(depth))
        for (const auto& box : *list) box->Draw(batch);
}

void ParticleLayer::ReleaseSelection() {
    selected = nullptr;
    hovered = nullptr;
}

bool ParticleLayer::ResetEditState() {
    ReleaseSelection();
    return true;
}

void ParticleLayer::HandleEditorInput(const GameTime&, InputState& input, EditorGrid& grid) {
    Edit(Editor::EditorKeys::FromInput(input), grid);
}

void ParticleLayer::EditSelected(const Editor::EditorKeys& keys, EditorGrid& grid) {
    const Vector2 delta = grid.GetSnappedDelta();
    // The anchor tells the two edits apart: without one the whole box moves by the snapped step,
    // with one the grabbed corner follows the cursor.
    if (!HasAnchor()) {
        selected->Translate(delta);
    } else {
        // The region is rebuilt between the fixed corner and the cursor, whose X is divided by the
        // depth: at depth 0.5 an X of 300 becomes 600.
        const Vector2 c = grid.GetCursorPosition();
        *selected->Region = RectangleF::FromPoints(fixedCorner, Vector2(c.X / currentDepth, c.Y));
        // The region follows the cursor on each frame, but the pool is resized only for a step
        // longer than 5, so small moves leave it as it is.
        if (delta.Length() > 5.0f) CappedResize(*selected);
    }
    if (keys.Up) {
        // The overlay shows twice the density, so one step reads as 0.2 there.
        selected->Density += 0.1f;
        CappedResize(*selected);
    } else if (keys.Down) {
        selected->Density -= 0.1f;
        CappedResize(*selected);
    }
    // A new scale needs no resize, unlike a new density.
    if (keys.Left) selected->Scale -= 0.05f;
    else if (keys.Right) selected->Scale += 0.05f;
    // The changes are already in the box; Space only ends the edit and marks the layer as
    // modified. Clearing the anchor drops the grabbed corner.
    if (keys.Space) {
        modified = true;
        selected = nullptr;
        anchor = Vector2(-1.0f, -1.0f);
    }
}

void ParticleLayer::Edit(const Editor::EditorKeys& keys, EditorGrid& grid) {
    if (selected) {
        EditSelected(keys, grid);
        return;
    }
    const Rectangle cursorRectangle = grid.GetCursorRectangle(currentDepth);
    const Vector2 cursor = grid.GetCursorPosition();
    hovered = nullptr;
    if (auto* list = ListAt(currentDepth)) {
        float best = std::numeric_limits<float>::infinity();
        // (-1, -1) stands for no grabbed corner.
        anchor = Vector2(-1.0f, -1.0f);
        for (auto& box : *list) {
            if (!box->IsVisible) continue;
            const auto corners = box->Region->GetCorners();
            for (size_t c = 0; c < corners.size(); ++c) {
                const float d = Vector2::Distance(corners[c], cursor);
                // Finds the closest corner among all visible boxes within reach. Until Space is
                // tested below, selected holds only a candidate.
                if (d < GrabDistance && d < best) {
                    anchor = corners[c];
                    // The table gives the corner that stays in place while corner c is dragged.
                    fixedCorner = corners[static_cast<size_t>(CornerTable[c])];
                    best = d;
                    selected = box.get();
                }
            }
        }
        if (selected && keys.Space) {
            // Puts the cursor exactly on the corner, so the drag starts from there and not from a
            // point beside it.
            grid.SetCursorPosition(anchor);
            return;
        }
        // Without Space the candidate is dropped, but the anchor stays set so that DrawEditing can
        // mark the corner within reach.
        selected = nullptr;
        for (auto& box : *list) {
            if (!box->IsVisible || !box->Region->Intersects(cursorRectangle)) continue;
            hovered = box.get();
            if (keys.Space) {
                hovered = nullptr;
                selected = box.get();
                // Taken by its area and not by a corner, the box has no anchor, so EditSelected
                // will move it whole.
                anchor = Vector2(-1.0f, -1.0f);
                return;
            }
        }
    }
    if (hovered || !keys.Space || !content) return;
    // Both corners start at the cursor. On the next frame EditSelected keeps fixedCorner and pulls
    // the other one along, so the new box grows from the point where Space was pressed.
    anchor = fixedCorner = Vector2(cursor.X / currentDepth, cursor.Y);
    auto box = std::make_unique<AreaParticleBox>(NewBoxCapacity, std::make_shared<RectangleF>(cursor.X, cursor.Y, 1.0f, 1.0f),
                                                 0.5f, 1.0f);
    box->SetTexture(*content, Format::NewParticleBoxTexture, 1);
    CappedResize(*box);
    // Read before the move empties the pointer. The box itself keeps its address in the list, so
    // selected stays valid.
    selected = box.get();
    AddBox(std::move(box), currentDepth);
}

void ParticleLayer::RemoveHovered(EditorGrid&) {
    auto* list = ListAt(currentDepth);
    // Walks over the addresses of both members, so that each can be set to null once its box is
    // gone.
    for (ParticleBox** box : {&hovered, &selected}) {
        if (!*box) continue;
        // With no list at the current depth nothing is erased and the pointer is only forgotten.
        if (list) {
            auto it = std::find_if(list->begin(), list->end(), [&](const auto& b) { return b.get() == *box; });
            if (it != list->end()) list->erase(it);
        }
        // When both point at the same box, clearing them together keeps the second round from
        // handling a box already destroyed.
        if (hovered == selected) hovered = selected = nullptr;
        *box = nullptr;
    }
}

void ParticleLayer::DrawEditorOverlay(ILayer::SpriteBatch& batch) {
    // A box being edited takes precedence over one merely hovered.
    const ParticleBox* box = selected ? selected : hovered;
    if (!box || !Content::ContentCache::DebugFont) return;
    const auto& font = *Content::ContentCache::DebugFont;
    auto line = [&](float y, const std::string& text) {
        Editor::EditorOverlay::Text(batch, font, text, Vector2(10.0f, y), 0);
    };
    // A region of 500 by 400 gives 0.2 megapixels.
    const double area = static_cast<double>(box->Region->Width) * box->Region->Height / 1000000.0;
    // Lines 30 apart, which a phone's text needs.
    line(80, "Count: " + std::to_string(box->ParticleCount()) + " particles");
    line(110, "Area: " + Utilities::RoundedText(area, 3) + " megapixels");
    // A stored density of 0.5 is shown as 1.
    line(140, "Density: " + Utilities::RoundedText(box->Density * 2.0, 1) + " per 100 x 100px");
    line(170, "Scale: " + Utilities::RoundedText(box->Scale, 2));
    // The key help belongs to an edit in progress; a hovered box shows only its figures.
    if (!selected) return;
    line(230, "Space: OK");
    line(260, "Up/Down: density.");
    line(290, "Left/Right: scale.");
}

void ParticleLayer::DrawEditing(ILayer::SpriteBatch& batch, Rectangle) {
    if (!selectedForEditing) return;
    const auto* list = BoxesAt(currentDepth);
    if (!list) return;
    for (const auto& box : *list) box->DrawRegionOutline(batch, box.get() == selected);
    if (hovered) hovered->DrawRegionFilled(batch);
    // Marks the corner that Space would grab, using the anchor Edit left behind. Once a box is
    // selected the marker is no longer drawn.
    if (!selected && HasAnchor() && Content::ContentCache::LargeMarker)
        batch.Draw(Content::ContentCache::LargeMarker, anchor - Vector2(5.0f, 5.0f), Color(0, 128, 0, 255));
}

}  // namespace Quenby::Particles
