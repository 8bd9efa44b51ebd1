#pragma once
// The drawable editor menu: its entries as a column of debug-font lines over a dark box, an optional title,
// the selection shown by a bar or a marker, and touch selection over the entries. Taps choose only while the
// panel is shown. Its text, line gaps and margins are drawn at TextScale times their size. A column longer than
// the screen holds is cut at the screen's bottom and scrolls, so that the selected entry is always wholly shown.
#include <memory>

#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"
#include "scene/Editor/Menu.h"

namespace Corbel::Framework::Graphics {
class SpriteFont;
class Texture2D;
}  // namespace Corbel::Framework::Graphics

namespace Quenby::UI::Menus {

class MenuPanel : public Menu {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Rectangle = Corbel::Framework::Rectangle;

    static constexpr const char* MarkerText = ">";
    static constexpr const char* MarkerSpacing = "                    ";
    static constexpr const char* MeasureText = "M";

    MenuPanel(MenuCallback callback, std::string name, Vector2 position, int32_t alignment);

    void LoadContent(ContentCache& content) override;
    void HandleInput(const GameTime& time, InputState& input) override;
    void Draw(SpriteBatch& batch) override;

    // Adds the entry and lays the panel out again.
    void AddEntry(const std::string& key);
    using Menu::AddEntry;
    void SetTitle(const std::string& title, Vector2 titlePosition);
    void Layout();
    // Scrolls the entries, when they are more than the screen holds, just far enough to show the selected one whole.
    virtual void KeepSelectionInView();
    // The entry under the point (which becomes selected), or -1.
    int32_t GetEntryAt(int32_t x, int32_t y);
    // The bar drawn behind the selected entry when the selection is not shown by the marker.
    Rectangle SelectionBar(int32_t index) const;
    // Where the title's and an entry's text are drawn; empty without a font, a title or such an entry.
    Rectangle TitleBounds() const;
    Rectangle EntryBounds(int32_t index) const;

    std::shared_ptr<Corbel::Framework::Graphics::Texture2D> PanelTexture;
    std::shared_ptr<Corbel::Framework::Graphics::SpriteFont> Font;
    std::string Title;
    Vector2 Position;
    Vector2 TitlePosition{0.0f, 0.0f};
    int32_t Alignment;
    Rectangle PanelRect;
    Rectangle EntriesRect;
    int32_t LineGap = 5;
    Vector2 Margin{20.0f, 5.0f};
    bool MarkerMode = false;
    bool DrawBackground = true;
    // Set before Layout (AddEntry and LoadContent lay the panel out).
    float TextScale = 1.0f;
    // How far the entries are scrolled up: they are drawn, and touched, that much higher.
    float Scroll = 0.0f;

private:
    // A text's size at TextScale.
    Vector2 Measure(const std::string& text) const;
    float Gap() const { return static_cast<float>(LineGap) * TextScale; }
    Vector2 AlignmentOffset(const std::string& text, int32_t alignment) const;
    float LineHeight(const MenuEntry& entry) const;
    // The entry's text anchor below Position: a line gap, then each earlier line's height and gaps.
    float EntryOffset(int32_t index) const;
    // The entry's text where it lies unscrolled, and its line (the text and a line gap above and below it).
    Rectangle UnscrolledEntryBounds(int32_t index) const;
    Rectangle Line(int32_t index) const;
    // Whether the entry's line lies wholly within the entries' box as scrolled.
    bool Shown(int32_t index) const;
    Rectangle TextBounds(const std::string& text, Vector2 at, int32_t alignment) const;
};

// A panel filled from a folder below the content folder: a child panel per subfolder, then an entry per
// file whose key is the file's content name.
class FolderBrowserMenu : public MenuPanel {
public:
    // Files whose names hold this are not listed (the double-size pictures).
    static constexpr const char* SkippedText = "@2x";

    FolderBrowserMenu(MenuCallback callback, std::string name, Vector2 position, int32_t alignment);

    // A folder that does not exist throws IOException naming it; a file name under 4 characters throws
    // ArgumentOutOfRangeException.
    void Build(const std::string& contentFolder, const std::string& relativePath);
    void BuildMenu(Menu& menu, const std::string& contentFolder, const std::string& relativePath);

    MenuCallback FileCallback;
    bool Built = false;
};

}  // namespace Quenby::UI::Menus
