/*
 * Lays out, draws and hit-tests a menu as a column of texts in a box, and builds such panels from
 * a folder tree. Layout turns the position, title and entry texts into PanelRect and EntriesRect;
 * it needs the font, which arrives with LoadContent. Scroll is how many pixels the rows are
 * shifted up inside EntriesRect: row positions are computed without it, and it is taken off when a
 * row is drawn or tested. FolderBrowserMenu fills nested panels recursively, with files as entries
 * and folders as child menus.
 */
#include "scene/Editor/MenuPanel.h"

#include <algorithm>
#include <filesystem>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/TextHelper.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"
#include "platform/foundation/RegularFile.h"
#include "scene/LayerSystem/LevelFormat.h"

namespace Quenby::UI::Menus {

using Corbel::Framework::Color;
using Utilities::TextHelper;
using Utilities::TruncateToInt;

MenuPanel::MenuPanel(MenuCallback callback, std::string name, Vector2 position, int32_t alignment)
    : Menu(std::move(callback), std::move(name)), Position(position), Alignment(alignment) {}

void MenuPanel::LoadContent(ContentCache& content) {
    // Set before Layout, which does nothing without a font.
    Font = Content::ContentCache::DebugFont;
    Menu::LoadContent(content);
    Layout();
}

void MenuPanel::AddEntry(const std::string& key) {
    Menu::AddEntry(key, key);
    Layout();
}

// Does not lay out again, so a title set after loading counts in the boxes only from the next
// Layout on.
void MenuPanel::SetTitle(const std::string& title, Vector2 titlePosition) {
    Title = title;
    TitlePosition = titlePosition;
}

// Font must be set; the methods here test it before they measure.
MenuPanel::Vector2 MenuPanel::Measure(const std::string& text) const { return Vector2::Multiply(Font->MeasureString(text), TextScale); }

MenuPanel::Vector2 MenuPanel::AlignmentOffset(const std::string& text, int32_t alignment) const {
    return TextHelper::GetAlignmentOffset(*Font, text, alignment, TextScale);
}

float MenuPanel::LineHeight(const MenuEntry& entry) const { return Measure(entry.GetValue()).Y + 2.0f * Gap(); }

void MenuPanel::Layout() {
    if (Entries.empty() || !Font) return;
    float width = 0.0f, height = 0.0f;
    if (!Title.empty()) {
        // Measures from the title's top to the first entry's top: with tops at 100 and 140 this
        // adds 40, and three lines of 30 bring the height to 130.
        const float entryTop = Position.Y - AlignmentOffset(Entries.front().GetValue(), Alignment).Y;
        const float titleTop = TitlePosition.Y - AlignmentOffset(Title, 1).Y;
        height = entryTop - titleTop;
    }
    float lines = 0.0f;
    for (const MenuEntry& entry : Entries) lines += LineHeight(entry);
    height += lines;
    // The widest text is kept along with its width, because the offset that gives the entries'
    // left edge is worked out from the text.
    std::string longest;
    for (const MenuEntry& entry : Entries) {
        const float w = Measure(entry.GetValue()).X;
        if (w > width) {
            width = w;
            longest = entry.GetValue();
        }
    }
    const Vector2 topLeft = Position - AlignmentOffset(longest, Alignment);
    Vector2 panelTopLeft = topLeft;
    if (!Title.empty()) {
        width = std::max(width, Measure(Title).X);
        const Vector2 titleTopLeft = TitlePosition - AlignmentOffset(Title, 1);
        panelTopLeft = Vector2(std::min(titleTopLeft.X, topLeft.X), std::min(titleTopLeft.Y, topLeft.Y));
    }
    // The margin grows with the text and counts on both sides: texts 200 wide starting at 300,
    // with a margin of 10, give a panel that starts at 290 and is 220 wide.
    const int32_t marginX = TruncateToInt(Margin.X * TextScale), marginY = TruncateToInt(Margin.Y * TextScale);
    PanelRect = Rectangle(TruncateToInt(panelTopLeft.X) - marginX, TruncateToInt(panelTopLeft.Y) - marginY,
                          TruncateToInt(width) + 2 * marginX, TruncateToInt(height) + 2 * marginY);
    // The entries' box spans the panel's width (a title wider than the entries widens both), so that the
    // selection bar, drawn across the panel, lies on it.
    EntriesRect = Rectangle(PanelRect.X, TruncateToInt(topLeft.Y), PanelRect.Width, TruncateToInt(lines));
    // Entries that would run past the screen's bottom (less the margin) are cut there, to be scrolled to.
    const int32_t bottom = Display::Screen::Height - marginY;
    // On a screen 720 high with a margin of 10, entries from 500 to 800 are cut at 710 and the
    // panel ends at 720. A box that starts at or below the limit is left alone, as cutting it
    // would give a zero or negative height.
    if (EntriesRect.GetBottom() > bottom && bottom > EntriesRect.Y) {
        EntriesRect.Height = bottom - EntriesRect.Y;
        PanelRect.Height = bottom + marginY - PanelRect.Y;
    }
    KeepSelectionInView();
}

// The row is the text's bounds grown by the gap above and below. The scroll is left out because
// KeepSelectionInView works the scroll out from this.
MenuPanel::Rectangle MenuPanel::Line(int32_t index) const {
    Rectangle line = UnscrolledEntryBounds(index);
    const int32_t gap = TruncateToInt(Gap());
    line.Y -= gap;
    line.Height += 2 * gap;
    return line;
}

void MenuPanel::KeepSelectionInView() {
    if (!Font || SelectedIndex < 0 || SelectedIndex >= EntryCount()) {
        Scroll = 0.0f;
        return;
    }
    const Rectangle line = Line(SelectedIndex);
    const float top = static_cast<float>(EntriesRect.Y), bottom = static_cast<float>(EntriesRect.GetBottom());
    // With the box from 100 to 200 and the line from 230 to 260, Scroll goes from 0 to 60, the
    // least that shows the whole line.
    if (static_cast<float>(line.GetBottom()) - Scroll > bottom) Scroll = static_cast<float>(line.GetBottom()) - bottom;
    // Tested second, so the top wins when a line is taller than the box.
    if (static_cast<float>(line.Y) - Scroll < top) Scroll = static_cast<float>(line.Y) - top;
    Scroll = std::max(Scroll, 0.0f);
}

// A row that crosses the box's edge is not shown at all: with the box from 100 to 200, a row from
// 185 to 215 fails, since 215 is beyond 201.
bool MenuPanel::Shown(int32_t index) const {
    const Rectangle line = Line(index);
    const int32_t scroll = TruncateToInt(Scroll);
    // A pixel of rounding either way.
    return line.Y - scroll >= EntriesRect.Y - 1 && line.GetBottom() - scroll <= EntriesRect.GetBottom() + 1;
}

// Also selects the row it finds, so a mere lookup changes SelectedIndex; a miss returns -1 and
// leaves it.
int32_t MenuPanel::GetEntryAt(int32_t x, int32_t y) {
    if (!Font) return -1;
    const int32_t h = TruncateToInt(Measure(MeasureText).Y + 2.0f * Gap());
    // Scrolled, the rows above the entries' box are under the title, not there to be touched.
    if (Scroll > 0.0f && !EntriesRect.Contains(x, y)) return -1;
    // The first row starts above the box by the scroll: with the box at 100, rows of 30 and a
    // scroll of 30, rows start at 70 and 100, and a touch at 105 finds index 1.
    Rectangle r(EntriesRect.X, EntriesRect.Y - TruncateToInt(Scroll), EntriesRect.Width, h);
    for (int32_t i = 0; i < EntryCount(); ++i) {
        if (r.Contains(x, y)) {
            SelectedIndex = i;
            return i;
        }
        r.Y += h;
    }
    return -1;
}

void MenuPanel::HandleInput(const GameTime& time, InputState& input) {
    Menu::HandleInput(time, input);
    // Follows the base class, which moves the selection by key. A row chosen by touch below is
    // brought into view at the next call.
    KeepSelectionInView();
    // A held touch only moves the selection; the callback waits for the tap.
    if (input.IsTouchDown() && input.IsTouchDownIn(EntriesRect))
        GetEntryAt(input.PrimaryPoint.X, input.PrimaryPoint.Y);
    // A hidden panel is not there to be tapped.
    if (Active && input.IsTapIn(EntriesRect)) {
        const int32_t index = GetEntryAt(input.PrimaryPoint.X, input.PrimaryPoint.Y);
        if (index >= 0 && Callback) Callback(KeyOf(index));
    }
}

void MenuPanel::Draw(SpriteBatch& batch) {
    // Children are drawn whether or not this panel is active, because opening a child makes its
    // parent inactive.
    for (const auto& child : Children) child.second->Draw(batch);
    if (!Active || !Font) return;
    const auto& pixel = Content::ContentCache::Pixel;
    // The box lies behind the title too, which would read faintly on a light sky.
    if (DrawBackground && pixel) batch.Draw(pixel, Title.empty() ? EntriesRect : PanelRect, Color(0, 0, 0, 255) * 0.7f);
    if (PanelTexture) batch.Draw(PanelTexture, Position, Color::White);
    if (!Title.empty()) TextHelper::DrawString(batch, *Font, Title, TitlePosition, Color::White, 1, TextScale);
    for (int32_t i = 0; i < EntryCount(); ++i) {
        if (!Shown(i)) continue;
        const MenuEntry& entry = Entries[static_cast<size_t>(i)];
        // Uses the same whole-pixel scroll as Shown, so the test and the drawing agree on where a
        // row lies.
        const Vector2 at = Position + Vector2(0.0f, EntryOffset(i) - static_cast<float>(TruncateToInt(Scroll)));
        if (i == SelectedIndex) {
            if (MarkerMode) {
                // Starts at the text's top left corner and goes left by the width of
                // MarkerSpacing.
                const Vector2 marker = at - AlignmentOffset(entry.GetValue(), Alignment) - Vector2(Measure(MarkerSpacing).X, 0.0f);
                TextHelper::DrawString(batch, *Font, MarkerText, marker, Color(255, 0, 0, 255), 3, TextScale);
            } else if (pixel) {
                batch.Draw(pixel, SelectionBar(i), Color::White * 0.3f);
            }
        }
        TextHelper::DrawString(batch, *Font, entry.GetValue(), at, entry.Enabled ? Color::White : Color::White * 0.6f,
                               Alignment, TextScale);
    }
}

// Each earlier row adds its text height and two gaps: with texts 20 high and a gap of 5, the
// offsets are 5, 35 and 65.
float MenuPanel::EntryOffset(int32_t index) const {
    float offset = Gap();
    for (int32_t i = 0; i < index; ++i)
        offset += 2.0f * Gap() + static_cast<float>(TruncateToInt(Measure(Entries[static_cast<size_t>(i)].GetValue()).Y));
    return offset;
}

MenuPanel::Rectangle MenuPanel::SelectionBar(int32_t index) const {
    if (!Font || index < 0 || index >= EntryCount()) return Rectangle(0, 0, 0, 0);
    const float h = LineHeight(Entries[static_cast<size_t>(index)]);
    // Centred on the entry's position: with Position.Y at 100, an offset of 35, a height of 30 and
    // no scroll, the bar runs from 120 to 150.
    return Rectangle(PanelRect.X, TruncateToInt(Position.Y + EntryOffset(index) - h / 2.0f) - TruncateToInt(Scroll), PanelRect.Width,
                     TruncateToInt(h));
}

MenuPanel::Rectangle MenuPanel::TextBounds(const std::string& text, Vector2 at, int32_t alignment) const {
    const Vector2 size = Measure(text), topLeft = at - AlignmentOffset(text, alignment);
    return Rectangle(TruncateToInt(topLeft.X), TruncateToInt(topLeft.Y), TruncateToInt(size.X), TruncateToInt(size.Y));
}

MenuPanel::Rectangle MenuPanel::TitleBounds() const {
    if (!Font || Title.empty()) return Rectangle(0, 0, 0, 0);
    return TextBounds(Title, TitlePosition, 1);
}

MenuPanel::Rectangle MenuPanel::UnscrolledEntryBounds(int32_t index) const {
    if (!Font || index < 0 || index >= EntryCount()) return Rectangle(0, 0, 0, 0);
    return TextBounds(Entries[static_cast<size_t>(index)].GetValue(), Position + Vector2(0.0f, EntryOffset(index)), Alignment);
}

MenuPanel::Rectangle MenuPanel::EntryBounds(int32_t index) const {
    Rectangle bounds = UnscrolledEntryBounds(index);
    bounds.Y -= TruncateToInt(Scroll);
    return bounds;
}

// The base is initialised before the member, so it gets a copy of the callback before the move
// empties the parameter.
FolderBrowserMenu::FolderBrowserMenu(MenuCallback callback, std::string name, Vector2 position, int32_t alignment)
    : MenuPanel(callback, std::move(name), position, alignment), FileCallback(std::move(callback)) {}

void FolderBrowserMenu::Build(const std::string& contentFolder, const std::string& relativePath) {
    BuildMenu(*this, contentFolder, relativePath);
    // Reached only when the whole tree was read without an exception.
    Built = true;
}

// Entries are added through Menu, which does no layout; LoadContent later lays out each panel of
// the tree.
void FolderBrowserMenu::BuildMenu(Menu& menu, const std::string& contentFolder, const std::string& relativePath) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(contentFolder + relativePath);
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) throw Corbel::Framework::IOException("Could not find a part of the path " + ::Platform::RegularFile::Quoted(folder.string()) + ".");
    std::vector<std::string> folders, files;
    for (const fs::directory_entry& entry : it) {
        // An entry whose type cannot be read counts as a file, as is_directory then gives false.
        if (entry.is_directory(error)) folders.push_back(entry.path().filename().string());
        else files.push_back(entry.path().filename().string());
    }
    const char separator = LayerSystem::LevelFormat::FileSeparator;
    for (const std::string& name : folders) {
        auto child = std::make_shared<MenuPanel>(FileCallback, name, Vector2(20.0f, 20.0f), 0);
        // The child is filled before it is attached, so a folder that cannot be read throws before
        // this menu gets an entry for it.
        BuildMenu(*child, contentFolder, relativePath + separator + name);
        menu.AddChild(child, name);
    }
    for (const std::string& name : files) {
        // Tested before the length, so a skipped name may be shorter than four characters.
        if (name.find(SkippedText) != std::string::npos) continue;
        if (name.size() < 4)
            throw Corbel::Framework::ArgumentOutOfRangeException("name", "The file name '" + name + "' is too short.");
        // The entry shows the full file name, while its key is the path without the last four
        // characters: "track.lvl" under "levels" gives levels, the separator and track. The shared
        // callback can thus tell files of one name in different folders apart.
        menu.AddEntry(name, relativePath + separator + name.substr(0, name.size() - 4));
    }
}

}  // namespace Quenby::UI::Menus
