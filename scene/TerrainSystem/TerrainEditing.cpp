// The terrain layer's face to the level editor: drawing, carrying and reshaping pieces, and its overlay.
#include <cmath>
#include <limits>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Line.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Physics/UnitConverter.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/RoundedText.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"
#include "scene/Editor/EditorGrid.h"
#include "scene/TerrainSystem/TerrainLayer.h"
#include "scene/Editor/EditorOverlay.h"

namespace Quenby::TerrainSystem {

using Corbel::Framework::Color;
using Keys = Corbel::Framework::Input::Keys;
using Physics::UnitConverter;
using Utilities::TruncateToInt;

namespace {
constexpr int ButtonA = 0x1000;
constexpr int ButtonY = 0x8000;
// The reach is in display units and exclusive: a handle 99 away from the cursor can be selected,
// one exactly 100 away cannot.
constexpr float PickDistance = 100.0f;
// Shared by EditDrawing, which closes the outline, and DrawEditing, which marks the first point.
// Both must use the same distance, or the marker would promise a closing that Space does not
// perform.
constexpr float CloseDistance = 25.0f;
constexpr float PointSpacing = 10.0f;
// Types run from 0 to 4. The legend in DrawEditorOverlay lists its names by the same numbers, so a
// new type has to be added there as well.
constexpr int32_t TypeCount = 5;
const Color Green(0, 128, 0, 255);
const Color Red(255, 0, 0, 255);
}  // namespace

void TerrainLayer::OnEditingStarted() {
    carrying = drawing = wholePiece = rotateMode = false;
    hintShown = true;
    SelectedPiece = nullptr;
    grabPoint = Vector2(0.0f, 0.0f);
    optionFlag = true;
}

// Puts a carried piece or group back into the layer, since it would otherwise stay outside the
// pieces that are saved. The grid is null until the first HandleEditorInput, but nothing can be
// carried before then either.
void TerrainLayer::ReleaseSelection() {
    if (carrying && grid) Drop(*grid);
    if (grid) grid->HideMarker();
}

// Ends carrying and hands ownership back to the layer. AddPiece smooths and rebuilds each piece,
// which gives it bodies again after RemovePiece took them out of the world.
void TerrainLayer::Drop(EditorGrid& editorGrid) {
    carrying = wholePiece = rotateMode = false;
    editorGrid.HideMarker();
    if (groupMode) {
        for (auto& piece : Group) AddPiece(std::move(piece), false);
        // The loop has moved the pieces out and left null pointers behind, so the list must be
        // emptied before anything draws or moves the group.
        Group.clear();
        SelectionRectangle = Rectangle::Empty;
    } else if (held) {
        SelectedPiece = AddPiece(std::move(held), false);
    }
    groupMode = false;
    DrawnPoints.Clear();
    anchor = editorGrid.GetCursorPosition();
}

// RemovePiece sets SelectedPiece to null when it takes that piece out, so the selection has to be
// set again from held afterwards.
void TerrainLayer::PickUp(TerrainPiece* piece) {
    // Picked up is changed: leaving asks, and a commit puts it back first.
    held = RemovePiece(piece, true);
    SelectedPiece = held.get();
}

// Runs one editor frame. An open palette takes the whole frame; otherwise exactly one of the
// carrying, drawing and idle handlers runs, and a change of mode inside it takes effect on the
// next frame.
void TerrainLayer::HandleEditorInput(const GameTime& time, InputState& input, EditorGrid& editorGrid) {
    palette->HandleInput(time, input);
    if (palette->IsOpen()) {
        // With no target left, copy and remove do nothing while the palette is open.
        SelectedPiece = HoveredPiece = nullptr;
        if (input.IsNewKeyPress(Keys::O)) palette->CloseAll();
        return;
    }
    if (carrying) EditCarried(input, editorGrid);
    else if (drawing) EditDrawing(input, editorGrid);
    else EditIdle(input, editorGrid);
    // Kept for the methods that are called without a grid, such as ReleaseSelection,
    // OnTemplateChosen and the drawing ones. Opening the palette passes through here, so the
    // pointer is set before a template is chosen from it.
    grid = &editorGrid;
}

// Handles a carried whole piece, a single point of a piece, or a group. Putting down is checked
// first and ends the frame, so no other key acts on a piece that has just gone back into the
// layer.
void TerrainLayer::EditCarried(InputState& input, EditorGrid& editorGrid) {
    if (input.IsNewPress(Keys::Space, ButtonA)) {
        Drop(editorGrid);
        return;
    }
    if (input.IsNewKeyPress(Keys::U)) {
        // Moves back by the difference to where it was grabbed: grabbed at (100, 50) and now at
        // (130, 90), the shift is (-30, -40). Scaling and turning are not reversed here. A group
        // has no selected piece and is put down where it is.
        if (SelectedPiece) SelectedPiece->MoveSelected(grabPoint - SelectedPiece->GetSelectedPoint());
        Drop(editorGrid);
        return;
    }
    if (!SelectedPiece && !groupMode) return;
    if (wholePiece) {
        // Applied on each frame the key is held, so a speed of 5 turns or scales by 0.005 per
        // frame.
        const float step = 0.001f * editorGrid.GetSpeed();
        if (input.IsNewKeyPress(Keys::R)) rotateMode = !rotateMode;
        // In group mode SelectedPiece is null, so a group skips scaling, turning and mirroring and
        // is only moved.
        if (SelectedPiece) {
            if (rotateMode) {
                if (input.IsKeyDown(Keys::Left)) SelectedPiece->RotateBy(-step);
                else if (input.IsKeyDown(Keys::Right)) SelectedPiece->RotateBy(step);
            } else if (input.IsKeyDown(Keys::Up)) SelectedPiece->ScaleBy(0.0f, step);
            else if (input.IsKeyDown(Keys::Down)) SelectedPiece->ScaleBy(0.0f, -step);
            else if (input.IsKeyDown(Keys::Left)) SelectedPiece->ScaleBy(-step, 0.0f);
            else if (input.IsKeyDown(Keys::Right)) SelectedPiece->ScaleBy(step, 0.0f);
            if (input.IsNewKeyPress(Keys::J)) SelectedPiece->MirrorHorizontal();
            else if (input.IsNewKeyPress(Keys::K)) SelectedPiece->MirrorVertical();
            else if (input.IsNewKeyPress(Keys::L)) palette->SaveTemplates(SelectedPiece);
            else if (input.IsNewKeyPress(Keys::H)) editorGrid.SetCursorPosition(SelectedPiece->SnapNextPointToGrid());
        }
        // One delta is read and given to every piece of a group, which keeps the distances between
        // them unchanged.
        const Vector2 delta = editorGrid.GetSnappedDelta();
        if (groupMode) {
            for (auto& piece : Group) piece->Translate(delta);
        } else if (SelectedPiece) {
            SelectedPiece->Translate(delta);
        }
        return;
    }
    if (!SelectedPiece) return;
    if (input.IsNewKeyPress(Keys::OemMinus)) {
        // At least four control points are required, so that three remain to enclose an area.
        if (SelectedPiece->ControlPoints.Count() >= 4) SelectedPiece->RemoveSelectedPoint(editorGrid);
    } else if (input.IsNewKeyPress(Keys::OemPlus)) {
        // An index of -1 stands for the whole piece, which has no point to insert beside.
        if (SelectedPiece->SelectedIndex >= 0) SelectedPiece->InsertSelectedPoint();
    } else {
        SelectedPiece->MoveSelected(editorGrid.GetSnappedDelta());
    }
}

// Collects cursor positions in DrawnPoints until the outline is closed or cancelled. The piece
// waiting in held gets no points until then.
void TerrainLayer::EditDrawing(InputState& input, EditorGrid& editorGrid) {
    const Vector2 cursor = editorGrid.GetCursorPosition();
    if (input.IsNewPress(Keys::Back, ButtonY)) {
        drawing = false;
        SelectedPiece = nullptr;
        held.reset();
        DrawnPoints.Clear();
        editorGrid.HideMarker();
        return;
    }
    if (!input.IsNewPress(Keys::Space, ButtonA)) return;
    // Tested before the spacing rule below, so closing works even when the last point lies close
    // to the first. With points (0, 0), (200, 0) and (100, 150), Space at (10, 10) is about 14
    // from the first point and closes the outline.
    if (DrawnPoints.Count() >= 3 && Vector2::Distance(cursor, DrawnPoints.front()) < CloseDistance) {
        drawing = false;
        editorGrid.HideMarker();
        auto piece = held ? std::move(held) : std::make_unique<TerrainPiece>(world, 0, 1.0f, 1.0f);
        const VertexList points = DrawnPoints;
        SelectedPiece = AddPiece(std::move(piece), points, true);
        DrawnPoints.Clear();
        return;
    }
    // A press within 10 units of the last point is ignored, so repeated presses on one spot do not
    // stack up points.
    if (!DrawnPoints.empty() && Vector2::Distance(cursor, DrawnPoints.back()) <= PointSpacing) return;
    DrawnPoints.Add(cursor);
    editorGrid.ShowMarker();
}

// Finds what lies under or near the cursor afresh each frame, then lets one key start an action on
// it. SelectedPiece is the piece with the nearest handle in reach; HoveredPiece is one whose body
// contains the cursor, and it serves when no handle is in reach.
void TerrainLayer::EditIdle(InputState& input, EditorGrid& editorGrid) {
    const Vector2 cursor = editorGrid.GetCursorPosition();
    // Bodies live in simulation units while handles and the cursor are in display units, so BodyAt
    // needs the converted point.
    const Vector2 simCursor = UnitConverter::ToSimUnits(cursor);
    SelectedPiece = HoveredPiece = nullptr;
    anchor = Vector2(0.0f, 0.0f);
    float best = std::numeric_limits<float>::infinity();
    for (const auto& piece : pieces) {
        const Vector2 handle = piece->SelectNearest(cursor);
        const float d = Vector2::Distance(cursor, handle);
        // Ties go to the later piece: with handles 60, 40 and 40 away, the third piece is
        // selected. The distance is tracked even beyond the reach, where it selects nothing.
        if (!(d > best)) {
            best = d;
            if (d < PickDistance) {
                SelectedPiece = piece.get();
                anchor = handle;
            }
        }
        if (piece->BodyAt(simCursor)) HoveredPiece = piece.get();
    }
    if (input.IsNewKeyPress(Keys::O)) {
        palette->Activate();
        return;
    }
    if (input.IsNewKeyPress(Keys::M)) {
        TerrainPiece* p = SelectedPiece ? SelectedPiece : HoveredPiece;
        if (p) {
            if (auto* body = p->BodyAt(simCursor)) {
                // Steps to the next type and wraps around: type 4 gives (4 + 1) % 5 = 0. Only the
                // body under the cursor changes, not the other polygons of the piece.
                p->ApplyMaterial((p->GetPolygonType(body) + 1) % TypeCount, body);
                modified = true;
            }
        }
    }
    if (input.IsNewKeyPress(Keys::OemOpenBrackets)) {
        // An empty rectangle means that no corner is set yet, so the first press sets one and the
        // second closes the selection and picks up the group.
        if (SelectionRectangle == Rectangle::Empty) {
            // The size of 1 by 1 keeps the rectangle from equalling the empty one even with the
            // cursor at the origin, so the second press is recognised.
            SelectionRectangle = Rectangle(TruncateToInt(cursor.X), TruncateToInt(cursor.Y), 1, 1);
        } else {
            // With the first corner at (100, 50) and the cursor at (300, 200), the size becomes
            // 200 by 150.
            SelectionRectangle.Width = TruncateToInt(cursor.X - static_cast<float>(SelectionRectangle.X));
            SelectionRectangle.Height = TruncateToInt(cursor.Y - static_cast<float>(SelectionRectangle.Y));
            carrying = wholePiece = groupMode = true;
            // The matches are gathered first because RemovePiece erases from pieces, which would
            // invalidate a loop still running over it.
            std::vector<const TerrainPiece*> inside;
            for (const auto& piece : pieces)
                if (piece->HasControlPointIn(SelectionRectangle)) inside.push_back(piece.get());
            for (const TerrainPiece* piece : inside) Group.push_back(RemovePiece(piece, true));
            SelectedPiece = nullptr;
            // The cursor goes to the mean of the centres, which cannot be formed for an empty
            // group.
            if (!Group.empty()) {
                Vector2 sum(0.0f, 0.0f);
                for (const auto& piece : Group) sum = sum + piece->Centre;
                editorGrid.SetCursorPosition(sum / static_cast<float>(Group.size()));
            }
            return;
        }
    }
    if (!input.IsNewPress(Keys::Space, ButtonA)) return;
    if (SelectedPiece) {
        carrying = true;
        rotateMode = false;
        // Decides what is carried: the whole piece when its centre was the nearest handle,
        // otherwise the one control point.
        wholePiece = SelectedPiece->SelectedIndex == -1;
        // When snapping, the point jumps to the cursor's grid position; otherwise the cursor jumps
        // to the point. Either way the two start together, and later deltas keep them so.
        if (editorGrid.IsSnapping()) {
            grabPoint = editorGrid.GetCursorPosition();
            if (!wholePiece) SelectedPiece->SetSelectedPoint(grabPoint);
        } else {
            grabPoint = SelectedPiece->GetSelectedPoint();
            editorGrid.SetCursorPosition(grabPoint);
        }
        editorGrid.ShowMarker();
        PickUp(SelectedPiece);
    } else if (HoveredPiece) {
        carrying = wholePiece = true;
        rotateMode = false;
        // Picked up by its body rather than by a handle, so any point index left by SelectNearest
        // is replaced with the whole piece.
        HoveredPiece->SelectedIndex = -1;
        grabPoint = HoveredPiece->Centre;
        editorGrid.SetCursorPosition(grabPoint);
        PickUp(HoveredPiece);
    } else {
        drawing = true;
        // The new piece stays out of the layer until EditDrawing closes it, so cancelling only has
        // to drop it.
        held = std::make_unique<TerrainPiece>(world, 0, 1.0f, 1.0f);
        SelectedPiece = held.get();
        DrawnPoints.Clear();
        DrawnPoints.Add(cursor);
        editorGrid.ShowMarker();
    }
}

// Starts carrying a copy of the chosen template, as if a whole piece had been picked up at the
// cursor. It enters the layer only when Drop adds it.
void TerrainLayer::OnTemplateChosen(const std::string& key) {
    if (!grid) return;
    auto piece = palette->GetTemplate(key).Clone();
    piece->MoveTo(grid->GetCursorPosition());
    piece->SelectedIndex = -1;
    held = std::move(piece);
    SelectedPiece = held.get();
    carrying = wholePiece = true;
    grid->ShowMarker();
    palette->CloseAll();
}

// Keeps a clone, so later edits to the source do not change what is pasted. The cursor position is
// stored with it as the reference for the offset.
void TerrainLayer::CopySelection(EditorGrid& editorGrid) {
    const TerrainPiece* source = SelectedPiece ? SelectedPiece : HoveredPiece;
    if (!source) return;
    clipboard = source->Clone();
    copyAnchor = editorGrid.GetCursorPosition();
}

void TerrainLayer::PasteClipboard(EditorGrid& editorGrid) {
    if (carrying || drawing || !clipboard) return;
    auto copy = clipboard->Clone();
    // The copy keeps its place relative to the cursor: copied with the cursor at (100, 100) and
    // pasted at (160, 100), it lands 60 to the right of the source.
    copy->Translate(editorGrid.GetCursorPosition() - copyAnchor);
    AddPiece(std::move(copy), false);
}

void TerrainLayer::RemoveHovered(EditorGrid& editorGrid) {
    const TerrainPiece* target = SelectedPiece ? SelectedPiece : HoveredPiece;
    if (!target) return;
    if (carrying) {
        // What is carried is out of the layer: dropping it here deletes it.
        held.reset();
        Group.clear();
        groupMode = false;
        SelectionRectangle = Rectangle::Empty;
        modified = true;
    }
    carrying = false;
    anchor = Vector2(0.0f, 0.0f);
    // An outline still being drawn lives in held, not in the layer, and is not looked up. For a
    // piece in the layer, the returned owner is discarded, which destroys it.
    if (target != held.get()) RemovePiece(target, true);
    SelectedPiece = nullptr;
    editorGrid.HideMarker();
}

void TerrainLayer::DrawEditing(ILayer::SpriteBatch& batch, Rectangle view) {
    if (currentDepth != 1.0f) return;
    if (!(selectedForEditing || ShowAll)) {
        for (const auto& piece : pieces) piece->Draw(batch, view, Red, 0.6f, true, false);
        return;
    }
    for (const auto& piece : pieces) piece->DrawInFirstTypeColor(batch, view, 1.0f, true, false);
    // Carried group pieces are no longer in pieces, so they need a loop of their own to stay
    // visible.
    for (const auto& piece : Group) piece->Draw(batch, view, Green, 1.0f, true, false);
    // Drawn after the others so that it lies on top. A single carried piece is outside the layer
    // and is drawn only here.
    if (const TerrainPiece* p = SelectedPiece ? SelectedPiece : HoveredPiece) {
        p->DrawControlMarkers(batch, view, !drawing);
        p->Draw(batch, view, Green, 1.0f, true, !carrying);
    }
    if (drawing && !DrawnPoints.empty() && Content::ContentCache::LineTexture) {
        // Joins neighbouring points only: four points give three lines, and the open end follows
        // the cursor below.
        for (int32_t i = 0; i + 1 < DrawnPoints.Count(); ++i)
            Display::Line(DrawnPoints[static_cast<size_t>(i)], DrawnPoints[static_cast<size_t>(i + 1)]).Draw(batch, Green, 1.0f);
        if (grid) {
            const Vector2 cursor = grid->GetCursorPosition();
            Display::Line(DrawnPoints.back(), cursor).Draw(batch, Green, 1.0f);
            if (DrawnPoints.Count() >= 3 && Vector2::Distance(cursor, DrawnPoints.front()) < CloseDistance &&
                Content::ContentCache::LargeMarker)
                batch.Draw(Content::ContentCache::LargeMarker, DrawnPoints.front() - Vector2(5.0f, 5.0f), Red);
        }
    }
    if (!carrying && SelectedPiece && !drawing && Content::ContentCache::SmallMarker)
        batch.Draw(Content::ContentCache::SmallMarker, anchor - Vector2(2.0f, 2.0f), Red);
}

// Draws the status lines in the middle and the key help to the right, matching the current mode.
// Drawing and carrying return early, so each mode shows only its own keys.
void TerrainLayer::DrawEditorOverlay(ILayer::SpriteBatch& batch) {
    const auto& font = Content::ContentCache::DebugFont;
    if (!font) return;
    const float w = static_cast<float>(Display::Screen::Width);
    // On a screen 1280 wide the help starts at 880, and status lines from row 200 down may be 480
    // less four margins wide.
    const float help = 0.6875f * w;
    using Editor::EditorOverlay;
    // The status lines from the key help's first row down end short of it, by a margin's width.
    const float helpTop = 200.0f, beside = 2.0f * (help - 2.0f * EditorOverlay::Margin - w / 2.0f);
    auto centred = [&](const std::string& text, float y, Color colour = Color::White) {
        EditorOverlay::Text(batch, *font, text, Vector2(w / 2.0f, y), 1, colour, y >= helpTop ? beside : 0.0f);
    };
    auto left = [&](const std::string& text, float x, float y, Color colour = Color::White) {
        EditorOverlay::Text(batch, *font, text, Vector2(x, y), 0, colour);
    };
    // The key help starts below the status lines' wide hints (rows 80 to 170), beside which a phone has no
    // room for it.
    left("Terrain keys", help, helpTop);
    if (palette->IsOpen()) {
        palette->Draw(batch);
        centred("Enter places a template, Delete drops it, O closes", 110.0f);
    }
    const Vector2 cursor = grid ? grid->GetCursorPosition() : Vector2(0.0f, 0.0f);
    if (drawing) {
        centred("Drawing a new outline", 50.0f);
        centred("X: " + std::to_string(TruncateToInt(cursor.X)) + "  Y: " + std::to_string(TruncateToInt(cursor.Y)), 80.0f);
        centred("Space adds a point; near the first one it closes", 110.0f);
        centred("Points: " + std::to_string(DrawnPoints.Count()), 140.0f);
        EditorOverlay::Text(batch, *font, "New outline", Vector2(100.0f, 25.0f), 1);
        centred(PointsToText(DrawnPoints), 170.0f);
        left("Space: add point", help, 230.0f);
        left("Back: cancel", help, 260.0f);
        left("G: snap to grid", help, 290.0f);
        return;
    }
    centred("Terrain pieces", 50.0f);
    if (const TerrainPiece* p = SelectedPiece ? SelectedPiece : HoveredPiece) {
        centred("Outline points: " + std::to_string(p->Outline.Count()), 140.0f);
        centred("Polygons: " + std::to_string(p->Polygons.size()), 170.0f);
    } else {
        centred("Move the cursor near a point or a centre", 140.0f);
        centred("Space on open ground starts an outline", 170.0f);
    }
    if (carrying) {
        centred(std::string("Carrying in ") + (rotateMode ? "rotate" : "scale") + " mode", 80.0f);
        if (grid) centred(grid->GetStatusText(grabPoint), 110.0f);
        centred("Pieces: " + std::to_string(pieces.size() + 1), 200.0f);
        if (SelectedPiece) {
            centred("Scale: (" + Utilities::RoundedText(SelectedPiece->Scale.X, 3) + ", " +
                        Utilities::RoundedText(SelectedPiece->Scale.Y, 3) + ")",
                    230.0f);
            centred("Width: " + std::to_string(SelectedPiece->Width) + "  Height: " + std::to_string(SelectedPiece->Height),
                    260.0f);
        }
        left("Space: put down", help, 230.0f);
        left("U: put back", help, 260.0f);
        if (wholePiece) {
            const char* lines[] = {rotateMode ? "Left: turn left" : "Up/Down: scale height",
                                   rotateMode ? "Right: turn right" : "Left/Right: scale width",
                                   rotateMode ? "R: scale mode" : "R: rotate mode",
                                   rotateMode ? "Shift: faster" : "Shift: faster",
                                   "J: mirror across",
                                   "K: mirror up and down",
                                   "L: keep as template",
                                   "H: snap next point",
                                   "Delete: remove"};
            // Nine lines, 30 apart, fill rows 290 to 530, which leaves row 560 for copy and paste.
            // Another line here would run into that row.
            float y = 290.0f;
            for (const char* line : lines) {
                left(line, help, y);
                y += 30.0f;
            }
            left("C: copy", help, 560.0f);
            left("V: paste", help + 120.0f * EditorOverlay::TextScale(), 560.0f);
        } else {
            left("-: remove point", help, 290.0f);
            left("+: insert point", help, 320.0f);
        }
        return;
    }
    centred("Space picks up; [ opens and closes a selection", 80.0f);
    centred("Pieces: " + std::to_string(pieces.size()), 200.0f);
    left("O: palette  M: type", help, 230.0f);
    const float legend = 0.05f * w;
    // The order must follow the type numbers, since the index also chooses the colour.
    const char* types[] = {"Normal", "Ice", "Hazard", "Slide", "Boost"};
    for (int type = 0; type < 5; ++type)
        EditorOverlay::Key(batch, *font, types[type], Vector2(legend, 150.0f + 30.0f * float(type)), TerrainPiece::GetTypeColor(type));
}

}  // namespace Quenby::TerrainSystem
