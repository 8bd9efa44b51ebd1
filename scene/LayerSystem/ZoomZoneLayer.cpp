/*
 * Keeps the zoom zones in one list that loading, camera zoom and the editor share. Load appends
 * zones, ApplyZoomAt picks one for a point, and Save writes the list out again. In the editor,
 * Edit runs once per frame and moves between two states: a zone is held and follows the cursor, or
 * none is held and Edit looks for a corner to grab or a zone to hover. hovered_ and held_ are
 * positions in the list, so whatever removes zones has to adjust them, and the pointers from
 * Hovered and Held do not outlast a change of the list.
 */
#include "scene/LayerSystem/ZoomZoneLayer.h"

#include <limits>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Camera.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/Parser.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"
#include "scene/Editor/EditorGrid.h"
#include "scene/LayerSystem/LevelFormat.h"
#include "scene/LayerSystem/RecordText.h"
#include "scene/Editor/EditorOverlay.h"

namespace Quenby::LayerSystem {

using Corbel::Framework::Color;
using Utilities::Parser;
using Utilities::RectangleF;

ZoomZoneLayer::ZoomZoneLayer(Display::Camera* camera) : camera(camera) {}

std::string ZoomZoneLayer::GetName() { return LevelFormat::ZoomZoneLayerFile; }
std::string ZoomZoneLayer::GetDisplayName() { return LevelFormat::ZoomZoneDisplayName; }
std::string ZoomZoneLayer::GetDescription() { return LevelFormat::ZoomZoneDescription; }

void ZoomZoneLayer::AddZone(RectangleF rectangle, float zoom) { zones.emplace_back(rectangle, zoom); }

// The point becomes a 1 by 1 integer rectangle to test against the zones. The loop does not stop
// at a hit, so where zones overlap the one added last decides.
void ZoomZoneLayer::ApplyZoomAt(Vector2 point) {
    const Rectangle probe(Utilities::TruncateToInt(point.X), Utilities::TruncateToInt(point.Y), 1, 1);
    float zoom = 1.0f;
    for (const ZoomZone& zone : zones)
        if (zone.Rectangle.Intersects(probe)) zoom = zone.Zoom;
    if (camera) camera->ZoomMultiplier = zoom;
}

// The zone is added only after all five fields have passed, so a bad record leaves nothing half
// built and the records after it are still read. Fields past the fifth are ignored.
void ZoomZoneLayer::Load(ContentCache*, const RecordList& records, float) {
    ReadEachRecord(records.size(), [&](size_t i) {
        const std::string record = TrimText(records[i]);
        // SplitRecords can deliver an empty record from a line of blanks; it is passed over here
        // without a log line.
        if (record.empty()) return;
        const auto fields = SplitFields(record);
        const float x = RecordFloat(FieldAt(fields, 0, "x"), "x");
        const float y = RecordFloat(FieldAt(fields, 1, "y"), "y");
        const float width = RecordFloat(FieldAt(fields, 2, "width"), "width");
        const float height = RecordFloat(FieldAt(fields, 3, "height"), "height");
        const float zoom = RecordFloat(FieldAt(fields, 4, "zoom"), "zoom");
        AddZone(RectangleF(x, y, width, height), zoom);
    });
}

std::optional<RecordList> ZoomZoneLayer::Save(float depth) {
    // The zones are not kept per depth, so the whole list is written under depth 1 alone. Other
    // depths give no value, which differs from the empty list that depth 1 gives when there are no
    // zones.
    if (depth != 1.0f) return std::nullopt;
    RecordList records;
    for (const ZoomZone& zone : zones) records.push_back(zone.ToString());
    return records;
}

void ZoomZoneLayer::ReleaseSelection() {
    hovered_ = -1;
    held_ = -1;
}

void ZoomZoneLayer::HandleEditorInput(const GameTime&, InputState& input, EditorGrid& grid) {
    Edit(Editor::EditorKeys::FromInput(input), grid);
}

ZoomZoneLayer::Vector2 ZoomZoneLayer::CursorPoint(const EditorGrid& grid) const {
    Vector2 c = grid.GetCursorPosition();
    return Vector2(c.X / currentDepth, c.Y);
}

void ZoomZoneLayer::Edit(const Editor::EditorKeys& keys, EditorGrid& grid) {
    // While a zone is held, its rectangle is rebuilt each frame between the fixed anchor corner
    // and the cursor. Space puts it down, and the return keeps that same key press from grabbing
    // or creating a zone below.
    if (held_ >= 0) {
        ZoomZone& zone = zones[static_cast<size_t>(held_)];
        zone.Rectangle = RectangleF::FromPoints(anchorCorner, CursorPoint(grid));
        if (keys.Up) {
            zone.IncreaseZoom();
            modified = true;
        } else if (keys.Down) {
            zone.DecreaseZoom();
            modified = true;
        }
        if (keys.Space) {
            held_ = -1;
            modified = true;
        }
        return;
    }

    const Rectangle cursorRectangle = grid.GetCursorRectangle(1.0f);
    cornerInReach_ = false;
    hovered_ = -1;
    // Finds the nearest corner of all zones closer than GrabDistance; on a tie the first one found
    // stays. held_ serves as the candidate during the search and is reset below unless Space
    // confirms the grab.
    float best = std::numeric_limits<float>::infinity();
    const Vector2 cursor = grid.GetCursorPosition();
    for (size_t z = 0; z < zones.size(); ++z) {
        const auto corners = zones[z].Rectangle.GetCorners();
        for (size_t c = 0; c < corners.size(); ++c) {
            const float d = Vector2::Distance(corners[c], cursor);
            if (d < GrabDistance && d < best) {
                grabbedCorner = corners[c];
                // CornerTable pairs 0 with 2 and 1 with 3, so dragging one corner leaves the
                // opposite one in place.
                anchorCorner = corners[static_cast<size_t>(CornerTable[c])];
                best = d;
                held_ = static_cast<int>(z);
                cornerInReach_ = true;
            }
        }
    }
    if (held_ >= 0) {
        if (keys.Space) {
            // Without this the corner would jump to the cursor on the next frame, by up to
            // GrabDistance.
            grid.SetCursorPosition(grabbedCorner);
            return;
        }
        held_ = -1;
    }
    // The last match wins, the same choice ApplyZoomAt makes for overlapping zones.
    for (size_t z = 0; z < zones.size(); ++z)
        if (zones[z].Rectangle.Intersects(cursorRectangle)) hovered_ = static_cast<int>(z);
    if (hovered_ < 0) {
        if (keys.Space) {
            // A new zone starts with both corners at the cursor and is held at once, so the
            // following frames stretch it from this point until Space is pressed again.
            grabbedCorner = anchorCorner = CursorPoint(grid);
            zones.emplace_back(RectangleF::CreateEmpty(), 1.0f);
            held_ = static_cast<int>(zones.size()) - 1;
        }
        return;
    }
    ZoomZone& zone = zones[static_cast<size_t>(hovered_)];
    if (keys.Up) {
        zone.IncreaseZoom();
        modified = true;
    } else if (keys.Down) {
        zone.DecreaseZoom();
        modified = true;
    }
}

void ZoomZoneLayer::RemoveHovered(EditorGrid&) {
    // Remove the higher index first so that the other stays valid.
    auto removeAt = [&](int& index, int& other) {
        if (index < 0) return;
        zones.erase(zones.begin() + index);
        // Erasing moves later zones down by one, so an index behind the gap has to follow, and one
        // that named the erased zone is cleared.
        if (other > index) --other;
        else if (other == index) other = -1;
        index = -1;
        modified = true;
    };
    // With hovered 3 and held 1, zone 3 goes first and index 1 stays right. When both name the
    // same zone, the first call clears the other index and the second does nothing; an index of -1
    // is skipped the same way.
    if (hovered_ >= held_) {
        removeAt(hovered_, held_);
        removeAt(held_, hovered_);
    } else {
        removeAt(held_, hovered_);
        removeAt(hovered_, held_);
    }
}

void ZoomZoneLayer::DrawEditorOverlay(ILayer::SpriteBatch& batch) {
    // A held zone is shown only when none is hovered. Edit leaves hovered_ at -1 while it holds a
    // zone, so in practice the two do not compete.
    const ZoomZone* zone = Hovered() ? Hovered() : Held();
    if (!zone || !Content::ContentCache::DebugFont) return;
    const auto& font = *Content::ContentCache::DebugFont;
    Editor::EditorOverlay::Text(batch, font, "Zone zoom is: " + FloatText(zone->Zoom), Vector2(10, 170), 0);
    Editor::EditorOverlay::Text(batch, font, "Space: OK", Vector2(10, 200), 0);
    Editor::EditorOverlay::Text(batch, font, "Up/Down: zooms", Vector2(10, 230), 0);
}

void ZoomZoneLayer::DrawEditing(ILayer::SpriteBatch& batch, Rectangle) {
    if (!selectedForEditing) return;
    for (size_t z = 0; z < zones.size(); ++z) zones[z].Rectangle.DrawOutline(batch, static_cast<int>(z) == held_);
    if (const ZoomZone* zone = Hovered()) zone->Rectangle.DrawFilled(batch, Color(255, 0, 0, 255) * 0.3f);
    // Marks the corner that Space would grab, so it is left out once a zone is held.
    if (held_ < 0 && cornerInReach_ && Content::ContentCache::SmallMarker)
        batch.Draw(Content::ContentCache::SmallMarker, grabbedCorner - Vector2(5, 5), Color(0, 128, 0, 255));
}

}  // namespace Quenby::LayerSystem
