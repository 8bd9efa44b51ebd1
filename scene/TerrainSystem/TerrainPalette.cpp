/*
 * Keeps the terrain templates and the menu entries that stand for them, and draws the templates as
 * a column of icons. The two lists run in parallel, so a change to one needs the same change to
 * the other, with the keys numbered from 0 again after a removal. SaveTemplates adds to both and
 * then to the file; Delete in HandleInput takes from both. KeepSelectionInView sets Scroll, which
 * CellOf subtracts to place the cells Draw paints.
 */
#include "scene/TerrainSystem/TerrainPalette.h"

#include <algorithm>
#include <cstdio>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/TextHelper.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/host/Folders.h"

namespace Quenby::TerrainSystem {

using Corbel::Framework::Color;
using Keys = Corbel::Framework::Input::Keys;
using Utilities::TruncateToInt;

TerrainPalette::TerrainPalette(UI::Menus::MenuCallback callback, std::string title, Vector2 position, bool)
    : MenuPanel(std::move(callback), title, position, 0) {
    Title = std::move(title);
    TitlePosition = position + Vector2(40.0f, -30.0f);
}

void TerrainPalette::LoadContent(ContentCache& content) { MenuPanel::LoadContent(content); }

std::string TerrainPalette::TemplatePath() {
    return ::Platform::Folders::Documents() + ::Platform::Folders::DirectorySeparator + TemplateFile;
}

void TerrainPalette::AddTemplate(const TerrainPiece& piece) { templates.push_back(piece.Clone()); }

const TerrainPiece& TerrainPalette::GetTemplate(const std::string& key) const {
    const int32_t index = IndexOf(key);
    if (index < 0 || static_cast<size_t>(index) >= templates.size())
        throw Corbel::Framework::KeyNotFoundException("No terrain template '" + key + "'.");
    return *templates[static_cast<size_t>(index)];
}

void TerrainPalette::Clear() {
    ClearEntries();
    ClearTemplates();
}

void TerrainPalette::ReindexEntries() {
    if (SelectedIndex > EntryCount() - 1) {
        // A selection of 3 with three entries left becomes 2, then moves back over disabled
        // entries, stopping at 0 at the latest. With no entries it becomes 0 and the loop never
        // indexes Entries.
        SelectedIndex = std::max(EntryCount() - 1, 0);
        while (SelectedIndex > 0 && !Entries[static_cast<size_t>(SelectedIndex)].Enabled) --SelectedIndex;
    }
    // With entry 1 of 0, 1, 2 gone, the keys left are 0 and 2; unless they become 0 and 1, the
    // next SaveTemplates would hand out "2" again.
    std::vector<std::string> keys;
    for (int32_t i = 0; i < EntryCount(); ++i) keys.push_back(std::to_string(i));
    RebuildKeys(keys);
}

bool TerrainPalette::SaveTemplates(const TerrainPiece* piece) {
    if (!piece) {
        ReindexEntries();
        return true;
    }
    AddTemplate(*piece);
    // Counted before the new entry goes in, so it equals that entry's index: keys 0 to 2 give "3".
    const std::string key = std::to_string(Keys().size());
    MenuPanel::AddEntry(key);
    // Appended: what earlier sessions kept stays in the file.
    const std::string path = TemplatePath();
    std::string text = ::Platform::AtomicFile::ReadKeptOrLog("Editor", path, MaxTemplateFileBytes).value_or("");
    // Keeps the new record from running on from a last line that has no line break.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += piece->ToTemplateString() + "\n";
    return ::Platform::AtomicFile::WriteOrLog("Editor", path, text);
}

void TerrainPalette::HandleInput(const GameTime& time, InputState& input) {
    MenuPanel::HandleInput(time, input);
    if (Active && input.IsNewKeyPress(Keys::Delete) && SelectedIndex >= 0 &&
        static_cast<size_t>(SelectedIndex) < templates.size()) {
        // One copy serves both removals, even if RemoveEntry moves SelectedIndex. The template
        // file is not rewritten here.
        const int32_t index = SelectedIndex;
        templates.erase(templates.begin() + index);
        RemoveEntry(index);
        ReindexEntries();
    }
}

TerrainPalette::Rectangle TerrainPalette::CellOf(size_t index) const {
    // At Position.Y 100 and Scroll 0, cell 2 spans 172 to 220.
    const float offset = CellHeight * static_cast<float>(index) - Scroll;
    return Rectangle(TruncateToInt(Position.X) - 10, TruncateToInt(Position.Y + offset) - 24, 100, 48);
}

void TerrainPalette::KeepSelectionInView() {
    if (SelectedIndex < 0 || static_cast<size_t>(SelectedIndex) >= templates.size()) {
        Scroll = 0.0f;
        return;
    }
    // The cells as drawn, a pixel taller than they are above and below; the first one, were it to reach above the
    // screen, is brought down onto it.
    const float first = Position.Y - 25.0f, height = CellHeight + 2.0f;
    const float cell = first + CellHeight * static_cast<float>(SelectedIndex);
    const float bottom = static_cast<float>(Display::Screen::Height);
    // With Position.Y 100 and a screen 480 high, cell 9 runs from 507 to 557, so Scroll becomes
    // 77. Going back to cell 0 would show it at -2 instead of 75, and the next line returns Scroll
    // to 0.
    if (cell + height - Scroll > bottom) Scroll = cell + height - bottom;
    if (cell - Scroll < std::max(first, 0.0f)) Scroll = cell - std::max(first, 0.0f);
    Scroll = std::max(Scroll, std::min(first, 0.0f));
}

void TerrainPalette::Draw(SpriteBatch& batch) {
    if (!Active) return;
    const auto& box = Content::ContentCache::Pixel;
    for (size_t i = 0; i < templates.size(); ++i) {
        Rectangle cell = CellOf(i);
        // The 100 by 48 cell grows to 110 by 50 for the shade, then shrinks to 110 by 48 for the
        // highlight and 100 by 40 for the icon.
        cell.Inflate(5, 1);
        // Scrolled past the screen's edge, a cell is not drawn cut.
        if (Scroll != 0.0f && (cell.Y < 0 || cell.GetBottom() > Display::Screen::Height)) continue;
        if (box) batch.Draw(box, cell, Color(0, 0, 0, 255) * 0.2f);
        cell.Inflate(0, -1);
        if (box && static_cast<int32_t>(i) == SelectedIndex) batch.Draw(box, cell, Color::White * 0.3f);
        cell.Inflate(-5, -4);
        templates[i]->DrawIcon(cell, batch, Rectangle::Empty, Color::White, 1.0f);
        if (Font) {
            const std::string size = WidthLabel + std::to_string(templates[i]->Width) + HeightLabel +
                                     std::to_string(templates[i]->Height);
            Utilities::TextHelper::DrawString(batch, *Font, size,
                                              Vector2(static_cast<float>(cell.X + 100), static_cast<float>(cell.Y - 4 + 20)),
                                              Color::White);
        }
    }
}

}  // namespace Quenby::TerrainSystem
