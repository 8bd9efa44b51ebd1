/*
 * Gives each frame's input to one receiver and draws the matching overlay. Update tries the depth
 * box, then the layer menu, then the leave prompt; with none of them open, the grid and the
 * current layer get the input. The panels answer through callbacks that change the shared state:
 * the current layer's index, the depth index, the editing flag and the notice. layers and
 * layerNames run in parallel, and Current() needs at least one registered layer. Leaving goes
 * through RequestExit, which ends the session at once or waits for the prompt's answer.
 */
#include "scene/Editor/LevelEditor.h"

#include <cstdio>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Camera.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Physics/UnitConverter.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/Parser.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteFont.h"
#include "scene/Editor/EditedLevels.h"
#include "scene/Editor/EditorOverlay.h"
#include "scene/LayerSystem/IEditableLayer.h"
#include "scene/LayerSystem/LayerManager.h"
#include "scene/LayerSystem/RecordText.h"

namespace Quenby::Editor {

using Corbel::Framework::Color;
using Keys = Corbel::Framework::Input::Keys;

namespace {
constexpr int ButtonE = 0x8000;
constexpr int ButtonMinus = 0x100;
constexpr int ButtonPlus = 0x200;
constexpr int ButtonDelete = 0x2000;

float ScreenW() { return static_cast<float>(Display::Screen::Width); }
float ScreenH() { return static_cast<float>(Display::Screen::Height); }
// The leave prompt's answers: 100 above the middle of a screen 640 or more high, at the middle of a lower one
// (a phone), so that its message, at the font's own size there too, stays below the race's clock and fuel
// dial. Its title and message stand above at distances that grow with the text, as the panels' and the
// message's text is drawn at the overlay's text size (twice the font's on a tablet), as large as on a phone.
float PromptY() { return EditorOverlay::Scale() < 1.0f ? ScreenH() / 2.0f : ScreenH() / 2.0f - 100.0f; }
float TextGap(float gap) { return gap * EditorOverlay::TextScale(); }
}  // namespace

// The strings given to the two panels here are only their names; the headings drawn come from the
// SetTitle calls below. On a 720 high screen with both overlay scales at 1, PromptY is 260, so the
// answers stand at 260, the title at 235 and the message at 210.
LevelEditor::LevelEditor(EditorEventHandler eventHandler, LayerSystem::LayerManager& manager)
    : layerManager(manager),
      layerMenu([this](const std::string& e) { OnLayerChosen(e); }, LayerMenuTitle, Vector2(ScreenW() / 2.0f, 0.3f * ScreenH()), 1),
      confirmPanel([this](const std::string& e) { OnConfirmChosen(e); }, ConfirmTitle,
                   Vector2(ScreenW() / 2.0f, PromptY()), 1),
      messagePosition(ScreenW() / 2.0f, PromptY() - TextGap(50.0f)),
      depthBox(0.5f * ScreenW(), 0.4f * ScreenH(), [this](const std::string& text) { return OnDepthEntered(text); }, DepthPrompt,
               DepthLength),
      callback(std::move(eventHandler)) {
    layerMenu.TextScale = confirmPanel.TextScale = EditorOverlay::TextScale();
    layerMenu.SetTitle(LayerMenuTitle, Vector2(ScreenW() / 2.0f, 0.3f * ScreenH() - TextGap(40.0f)));
    confirmPanel.SetTitle(ConfirmTitle, Vector2(ScreenW() / 2.0f, PromptY() - TextGap(25.0f)));
    confirmPanel.AddEntry(YesEntry);
    confirmPanel.AddEntry(NoEntry);
}

void LevelEditor::RegisterLayer(std::shared_ptr<IEditableLayer> layer) {
    if (!layer) throw Corbel::Framework::ArgumentNullException("layer");
    const std::string name = layer->GetDisplayName();
    layers.push_back(std::move(layer));
    // Kept at the same position as its layer, since OnLayerChosen turns the index of a name into
    // the index of a layer.
    layerNames.push_back(name);
    // Two layers of one name share their entry; choosing it takes the later one.
    if (!layerMenu.HasEntry(name)) layerMenu.AddEntry(name);
}

void LevelEditor::LoadContent(Content::ContentCache& content) {
    // Layers registered before loading are listed above this entry. The test lets the content be
    // loaded again without the duplicate key throwing.
    if (!layerMenu.HasEntry(ExitEntry)) layerMenu.AddEntry(ExitEntry);
    layerMenu.LoadContent(content);
    try {
        // A cursor texture that fails to load is only reported, so the prompt and the depth box
        // below still get their content.
        grid.LoadContent(content, CursorTexture);
    } catch (const Corbel::Framework::Content::ContentLoadException& e) {
        std::fprintf(stderr, "Editor: %s\n", e.what());
    }
    confirmPanel.LoadContent(content);
    depthBox.LoadContent(content);
}

Corbel::Framework::GameTime LevelEditor::FrameTime(const Utilities::GameClock& clock) const {
    Corbel::Framework::GameTime time;
    time.ElapsedGameTime = clock.Elapsed();
    time.TotalGameTime = Corbel::Framework::TimeSpan::FromSeconds(clock.TotalSeconds());
    return time;
}

void LevelEditor::Update(const Utilities::GameClock& clock, InputState& input, const Display::Camera& camera) {
    const auto time = FrameTime(clock);
    // The box has the frame to itself, so typing in it reaches neither the shortcuts nor the
    // layer.
    if (depthBox.IsActive()) {
        depthBox.Update(clock, input);
        return;
    }
    if (layerMenu.Active) {
        layerMenu.HandleInput(time, input);
        // Active is tested again because HandleInput may have closed the menu through
        // OnLayerChosen; without the test, one frame could both choose an entry and ask to leave.
        if (input.IsNewPress(Keys::E, ButtonE) && layerMenu.Active) {
            // The menu closes first: Update serves it before the leave prompt, which would get no
            // input behind an open menu.
            layerMenu.Back();
            RequestExit();
        }
        return;
    }
    if (confirmPanel.Active) {
        confirmPanel.HandleInput(time, input);
        return;
    }
    if (layers.empty()) return;
    if (input.IsNewPress(Keys::E, ButtonE)) {
        // A press outside a session opens one, and the start word goes out last, when the layer is
        // ready. A press during a session only shows the menu again.
        if (!editing) {
            StartEditing();
            grid.SetCursorPosition(camera.GetPosition());
            depthIndex = layerManager.GetIndexOfDepthOne();
            Current().SetCurrentDepth(1.0f);
            Current().SetSelectedForEditing(true);
            Current().OnEditingStarted();
            if (callback) callback(StartWord);
        }
        // There is no return here, so the rest of this frame still runs; the menu takes the input
        // from the next Update on.
        layerMenu.Activate();
    }
    if (!editing) return;
    if (input.IsNewKeyPress(Keys::G)) {
        if (grid.IsSnapping()) grid.SnapOff();
        else grid.SnapOn();
    }
    if (input.IsNewPress(Keys::OemMinus, ButtonMinus)) {
        // The range is tested first, so that at the end of the list the layer's edit state is left
        // alone: with three depths and index 2, 3 < 3 fails and ResetEditState is not called. A
        // layer that answers false keeps the depth where it is.
        if (depthIndex + 1 < layerManager.DepthCount() && Current().ResetEditState()) {
            ++depthIndex;
            ApplyDepth();
        }
    } else if (input.IsNewPress(Keys::OemPlus, ButtonPlus)) {
        if (depthIndex - 1 >= 0 && Current().ResetEditState()) {
            --depthIndex;
            ApplyDepth();
        }
    }
    if (input.IsNewKeyPress(Keys::I)) {
        depthBox.SetActive(true);
        depthBox.SetText("");
    }
    // These edits get the grid before this frame's step moves the cursor.
    if (input.IsNewKeyPress(Keys::C)) Current().CopySelection(grid);
    if (input.IsNewKeyPress(Keys::V)) Current().PasteClipboard(grid);
    if (input.IsNewPress(Keys::Delete, ButtonDelete)) Current().RemoveHovered(grid);
    // The result is not needed here: a refusal leaves its reason in notice, which DrawOverlay
    // shows.
    if (input.IsNewKeyPress(Keys::D0)) Commit();
    // Stepped before the layer handles the input, so the layer works with the cursor's new
    // position. Without a CursorStick the stick counts as centred.
    grid.Step(input.IsKeyDown(Keys::LeftShift), input.IsKeyDown(Keys::RightShift),
              CursorStick ? CursorStick(input) : Vector2(0.0f, 0.0f));
    Current().HandleEditorInput(time, input, grid);
}

bool LevelEditor::Commit() {
    // What the current layer holds is part of the level: it goes back in before anything is kept.
    if (!layers.empty()) Current().ReleaseSelection();
    // Assigned on each commit, so one that goes through also clears the reason of an earlier
    // refusal.
    notice = EditedLevels::Refusal(layerManager);
    if (!notice.empty()) {
        notice = NotCommittedLabel + notice;
        std::fprintf(stderr, "Editor: %s\n", notice.c_str());
        return false;
    }
    // Comes before the handler, which saves the level and has to find the revisions committed.
    layerManager.CommitRevisions();
    if (CommitHandler) CommitHandler();
    return true;
}

void LevelEditor::StartEditing() {
    for (const auto& layer : layers) layer->SetEditorActive(true);
    // Cleared once the layers are switched, so that a mark left by the switch itself does not
    // bring up the leave prompt.
    layerManager.ClearModifiedFlags();
    editing = true;
}

// Sends no end word itself: RequestExit and OnConfirmChosen do that after calling it.
void LevelEditor::StopEditing() {
    if (!layers.empty()) {
        Current().SetSelectedForEditing(false);
        Current().ReleaseSelection();
    }
    for (const auto& layer : layers) layer->SetEditorActive(false);
    editing = false;
    notice.clear();
}

// With modified layers this only opens the prompt; editing stays on until OnConfirmChosen gets the
// answer.
void LevelEditor::RequestExit() {
    if (layerManager.AnyLayerModified()) {
        confirmPanel.Activate();
        return;
    }
    StopEditing();
    if (callback) callback(EndWord);
}

// Either answer closes the prompt. StopEditing clears the notice, so a refused commit has to
// return before it, or the reason would be lost.
void LevelEditor::OnConfirmChosen(const std::string& entry) {
    confirmPanel.Back();
    // A refused commit keeps the editor open with its notice, so the level can still be mended.
    if (entry == YesEntry && !Commit()) return;
    StopEditing();
    // Either answer leaves the editor, so the screen gets its camera back either way.
    if (callback) callback(EndWord);
}

void LevelEditor::OnLayerChosen(const std::string& entry) {
    if (entry == ExitEntry) {
        layerMenu.Back();
        RequestExit();
        return;
    }
    for (size_t i = 0; i < layerNames.size(); ++i)
        if (layerNames[i] == entry) SelectLayer(static_cast<int32_t>(i));
    layerMenu.Back();
}

void LevelEditor::SelectLayer(int32_t index) {
    // Tested before anything changes, so a bad index leaves the selection as it was.
    if (index < 0 || static_cast<size_t>(index) >= layers.size()) throw Corbel::Framework::ArgumentOutOfRangeException("index");
    // currentLayer still names the old layer here; it moves only at the end, once the old one has
    // let go of its selection.
    Current().SetSelectedForEditing(false);
    Current().ReleaseSelection();
    depthIndex = layerManager.GetIndexOfDepthOne();
    grid.HideMarker();
    IEditableLayer& chosen = *layers[static_cast<size_t>(index)];
    chosen.SetSelectedForEditing(true);
    chosen.SetCurrentDepth(1.0f);
    // The flag is lowered, OnEditingStarted may raise it, and what stands afterwards is copied to
    // all the layers, so the order of these calls decides the shared value.
    chosen.SetOptionFlag(false);
    chosen.OnEditingStarted();
    const bool flag = chosen.GetOptionFlag();
    for (const auto& layer : layers) layer->SetOptionFlag(flag);
    currentLayer = index;
}

// An index outside the list, such as -1, gives depth 1 instead of failing.
float LevelEditor::GetWorkingDepth() const {
    const auto& depths = layerManager.GetDepths();
    if (depthIndex < 0 || static_cast<size_t>(depthIndex) >= depths.size()) return 1.0f;
    return depths[static_cast<size_t>(depthIndex)];
}

// The other layers get the depth too, as DrawLayers picks each layer by the depth it holds.
void LevelEditor::ApplyDepth() {
    const float depth = GetWorkingDepth();
    for (const auto& layer : layers) layer->SetCurrentDepth(depth);
}

bool LevelEditor::OnDepthEntered(const std::string& text) {
    float depth = 0.0f;
    try {
        depth = Utilities::Parser::ParseFloat(text);
        layerManager.AddDepth(depth);
    } catch (const Corbel::Framework::Exception& e) {
        std::fprintf(stderr, "Editor: '%s' is not a depth: %s\n", text.c_str(), e.what());
        return false;
    }
    // The depth is in the list by now. If the layer will not reset its state, depthIndex is left
    // unchanged, yet the text counts as accepted. The index is looked up after the add, in the
    // list as it now stands.
    if (!layers.empty() && Current().ResetEditState()) {
        depthIndex = layerManager.IndexOfDepth(depth);
        ApplyDepth();
    }
    return true;
}

LevelEditor::Vector2 LevelEditor::GetCursorSimPosition() const {
    return Physics::UnitConverter::ToSimUnits(grid.GetCursorPosition());
}

// At an overlay scale of 2, a Y of 210 becomes 105 in overlay units.
LevelEditor::Vector2 LevelEditor::ConfirmMessagePlace() const {
    // The panel is placed in screen units, and the message with it.
    return Vector2(messagePosition.X, messagePosition.Y / EditorOverlay::Scale());
}

LevelEditor::Rectangle LevelEditor::ConfirmMessageBounds() const {
    const auto& font = Content::ContentCache::DebugFont;
    return font ? EditorOverlay::Bounds(*font, ConfirmMessage, ConfirmMessagePlace(), 1) : Rectangle();
}

// DrawOverlay returns early in several places; calling it from here lets EndDraw follow BeginDraw
// on each of those paths.
void LevelEditor::Draw(SpriteBatch& batch) {
    EditorOverlay::BeginDraw();
    DrawOverlay(batch);
    EditorOverlay::EndDraw(batch);
}

// The panels are tested in the order Update uses, so the one drawn is the one that gets the input.
void LevelEditor::DrawOverlay(SpriteBatch& batch) {
    if (depthBox.IsActive()) {
        depthBox.Draw(batch);
        return;
    }
    if (layerMenu.Active) {
        layerMenu.Draw(batch);
        return;
    }
    if (confirmPanel.Active) {
        confirmPanel.Draw(batch);
        if (const auto& font = Content::ContentCache::DebugFont)
            EditorOverlay::Text(batch, *font, ConfirmMessage, ConfirmMessagePlace(), 1);
        return;
    }
    // HideEditorOverlay takes away the status lines only; the panels above are drawn regardless.
    if (Platform::DeviceInfo::HideEditorOverlay || layers.empty()) return;
    const auto& font = Content::ContentCache::DebugFont;
    if (!font) return;
    std::string title = layerNames[static_cast<size_t>(currentLayer)] + NameSeparator + Current().GetDescription();
    // The editor's index is used in the manager's list as well, so both must hold the layers in
    // the same order for the mark to belong to the title. The size test covers an editor with more
    // layers than the manager.
    if (static_cast<size_t>(currentLayer) < layerManager.Layers().size() && layerManager.IsLayerModified(currentLayer))
        title += ModifiedMark;
    EditorOverlay::Text(batch, *font, title, Vector2(ScreenW() / 2.0f, 20.0f), 1);
    Current().DrawEditorOverlay(batch);
    // The depth goes at the foot, above the cursor: the layers' headings take the lines below the title.
    const float foot = EditorOverlay::Height();
    // The three foot lines stand 30 apart: in an overlay 720 high, the notice is at 590, the depth
    // at 620 and the cursor at 650.
    if (!notice.empty()) EditorOverlay::Text(batch, *font, notice, Vector2(ScreenW() / 2.0f, foot - 130.0f), 1, Color(255, 96, 96, 255));
    EditorOverlay::Text(batch, *font, DepthLabel + LayerSystem::FloatText(GetWorkingDepth()), Vector2(ScreenW() / 2.0f, foot - 100.0f), 1);
    const Vector2 c = grid.GetCursorPosition();
    EditorOverlay::Text(batch, *font,
                        CursorLabel + std::to_string(Utilities::TruncateToInt(c.X)) + Utilities::Parser::Separator +
                            std::to_string(Utilities::TruncateToInt(c.Y)),
                        Vector2(ScreenW() / 2.0f, foot - 70.0f), 1);
}

// Depths are compared exactly, so the caller has to pass the very value the layers hold; one that
// is off by a rounding step draws nothing.
void LevelEditor::DrawLayers(SpriteBatch& batch, Rectangle visible, float depth) {
    if (layerMenu.Active || Platform::DeviceInfo::HideEditorOverlay) return;
    for (const auto& layer : layers)
        if (layer->GetCurrentDepth() == depth) layer->DrawEditing(batch, visible);
}

// Unlike the layers, the grid is also hidden while a depth is being typed.
void LevelEditor::DrawGrid(SpriteBatch& batch) {
    if (layerMenu.Active || depthBox.IsActive() || Platform::DeviceInfo::HideEditorOverlay) return;
    grid.Draw(batch);
}

}  // namespace Quenby::Editor
