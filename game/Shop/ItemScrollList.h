#pragma once
// The vertical list that holds a shop page's rows, and the catalogues it is filled from. Rows are stacked
// from the top of the list area in their order, each as tall as its background now (an opened row is
// taller); every row's click restacks them. A catalogue is an XML file of the bundle with one item element
// per row (id, title, description and price attributes; ids and prices integers); elements of another
// name add no row. A row opened where it does not fit the window glides into view.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/UI/Widget.h"
#include "game/UI/ScrollPanel.h"

namespace ZellCore::Shop {

class ShopItem;

struct CatalogueEntry {
    int32_t Id = 0;
    std::string Title;
    std::string Description;
    int32_t Price = 0;
};

// Every element of the given name, in document order. A file that cannot be read or parsed, or an id or
// price that is no integer, is a ContentLoadException naming the file.
std::vector<CatalogueEntry> ReadCatalogue(const std::string& path, const std::string& element);

class ItemScrollList : public UI::ScrollPanelB {
public:
    static constexpr float RowHeight = 158.0f;

    explicit ItemScrollList(Corbel::Framework::Rectangle area);

    // Keeps a shop row in the row list too; every widget is placed through the panel.
    void AddWidget(std::shared_ptr<Quenby::UI::Widget> widget) override;
    // Restacks the rows from the top and makes the content as tall as they reach.
    void Layout();
    // The callback every row is given (with its id): restacks, then glides an opened row into view.
    Quenby::UI::WidgetCallback LayoutCallback() {
        return [this](std::any id) {
            Layout();
            if (const int* index = std::any_cast<int>(&id)) Reveal(*index);
        };
    }
    void LoadContent(Quenby::Content::ContentCache& cache) override;
    // The glide toward a row being revealed (a touch stops it), the panel's input, then the content's
    // height follows the rows (they grow when opened).
    void HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input) override;

    // Builds one row per catalogue element: make(entry, x, y, index) gives the row or null to leave the
    // entry out (the index does not advance).
    void Fill(const std::vector<CatalogueEntry>& entries,
              const std::function<std::shared_ptr<ShopItem>(const CatalogueEntry&, float x, float y)>& make);

    const std::vector<std::shared_ptr<ShopItem>>& Items() const { return items; }
    // The next row's place while a list is built: the centre column, one row height further down.
    Corbel::Framework::Vector2 NextRowPlace() const;

private:
    // Each update the offset goes this part of the way to a revealed row's.
    static constexpr float RevealStep = 0.25f;
    // When the widget of that id is an opened row, the least scroll that shows it whole (its top first).
    void Reveal(int id);

    std::vector<std::shared_ptr<ShopItem>> items;
    std::optional<float> revealOffset;
    float columnX;
    float startY;
    Corbel::Framework::Vector2 cursor{0.0f, 0.0f};
};

}  // namespace ZellCore::Shop
