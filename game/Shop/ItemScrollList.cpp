/*
 * Reads shop catalogues from XML and keeps a page's rows stacked in a scrolling panel. Fill turns
 * entries into rows, and Layout then gives them their real places from their current heights. A
 * row's click runs Layout and then Reveal, which sets a target offset; HandleInput glides toward
 * it over the following updates. Layout has to come first, because Reveal measures the restacked
 * row.
 */
#include "game/Shop/ItemScrollList.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>

#include "content/ContentNames.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/Parser.h"
#include "framework/core/Exceptions.h"
#include "game/Shop/ShopItem.h"
#include "platform/foundation/RegularFile.h"

namespace ZellCore::Shop {

using Corbel::Framework::Vector2;

std::vector<CatalogueEntry> ReadCatalogue(const std::string& path, const std::string& element) {
    using Corbel::Framework::Content::ContentLoadException;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(path.c_str());
    if (!parsed) throw ContentLoadException("The catalogue " + Platform::RegularFile::Quoted(path) + " cannot be read: " + parsed.description());
    std::vector<CatalogueEntry> entries;
    // The leading "//" finds the element at any depth, so rows may be grouped under other
    // elements.
    for (const pugi::xpath_node& found : document.select_nodes(("//" + element).c_str())) {
        const pugi::xml_node node = found.node();
        CatalogueEntry entry;
        try {
            entry.Id = Quenby::Utilities::Parser::ParseInt(node.attribute("id").value());
            entry.Price = Quenby::Utilities::Parser::ParseInt(node.attribute("price").value());
        } catch (const Corbel::Framework::Exception& e) {
            // The parser's error is wrapped so that the message names the file.
            throw ContentLoadException("The catalogue " + Platform::RegularFile::Quoted(path) + " has an item whose id or price is no integer: " + e.what());
        }
        // A missing title or description attribute reads as an empty string and is not an error.
        entry.Title = node.attribute("title").value();
        entry.Description = node.attribute("description").value();
        entries.push_back(std::move(entry));
    }
    return entries;
}

ItemScrollList::ItemScrollList(Corbel::Framework::Rectangle area)
    : ScrollPanelB(area.X, area.Y, area.Width, area.Height, area.X, area.Y, area.Width, area.Height, Vertical,
                   ContentNames::ScrollThumb, ContentNames::ScrollBar),
      columnX(float(Quenby::Display::Screen::Width) / 2.0f),
      startY(float(area.Y)) {
    MinSpeed = 0.25f;
    MaxStep = 20.0f / RowLayout::Scale();
    DragFactor = 1.0f;
    Friction = 0.025f;
}

void ItemScrollList::AddWidget(std::shared_ptr<Quenby::UI::Widget> widget) {
    // Widgets that are not shop rows go to the panel alone. The cast comes before the move below,
    // which empties the pointer.
    if (auto item = std::dynamic_pointer_cast<ShopItem>(widget)) items.push_back(std::move(item));
    ScrollPanelB::AddWidget(std::move(widget));
}

Vector2 ItemScrollList::NextRowPlace() const {
    // The scaled row height is cut to a whole number before multiplying. With a scale of 2 and a
    // Count() of 3 this gives 4 * 79 = 316.
    return Vector2(columnX, float(double(Count() + 1) * int(RowHeight / RowLayout::Scale())));
}

void ItemScrollList::Fill(const std::vector<CatalogueEntry>& entries,
                          const std::function<std::shared_ptr<ShopItem>(const CatalogueEntry&, float, float)>& make) {
    int index = 0;
    for (const CatalogueEntry& entry : entries) {
        auto item = make(entry, columnX, float(index) * RowHeight);
        // A skipped entry leaves no gap: if the second of three is null, the third is made at y =
        // 158.
        if (!item) continue;
        Add(item);
        index += 1;
    }
}

void ItemScrollList::Layout() {
    cursor = Vector2(columnX, startY);
    for (const auto& widget : widgets) {
        const float height = float(widget->GetBounds().Height);
        // A widget's position is its vertical centre, hence the half height. Rows 100 and 160 tall
        // from a start of 50 are centred at 100 and 230.
        widget->SetPosition(cursor + Vector2(0.0f, height / 2.0f));
        cursor.Y += height;
    }
    SetContentBounds(contentBounds.X, contentBounds.Y, contentBounds.Width, Quenby::Utilities::TruncateToInt(cursor.Y));
}

void ItemScrollList::Reveal(int id) {
    if (id < 0 || id >= Count()) return;
    const auto* row = dynamic_cast<const ShopItem*>(&GetWidget(id));
    if (!row || !row->Selected) return;
    const Corbel::Framework::Rectangle bounds = row->GetBounds();
    // The window's top in content terms is the content's top plus the offset.
    float target = offset.Y;
    // Scrolls down just far enough to show the row's bottom, then limits that so its top stays
    // visible. In a window 400 high at offset 0, a row from 350 to 550 gives 150. One from 350 to
    // 850 gives 450, cut to 350, so a row too tall to fit shows its top.
    target = std::max(target, float(bounds.GetBottom() - contentBounds.Y - window.Height));
    target = std::min(target, float(bounds.Y - contentBounds.Y));
    if (target != offset.Y) revealOffset = target;
}

void ItemScrollList::LoadContent(Quenby::Content::ContentCache& cache) {
    ScrollPanelB::LoadContent(cache);
    // Rows are as tall as their backgrounds, so they are stacked after the textures are loaded.
    Layout();
}

void ItemScrollList::HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input) {
    if (revealOffset && input.IsTouchDown()) revealOffset.reset();
    if (revealOffset) {
        // Stops leftover scrolling speed from working against the glide.
        velocity = Vector2(0.0f, 0.0f);
        const float left = *revealOffset - offset.Y;
        // Covers a quarter of the remaining way: 100 left becomes 75, then 56.25. Below half a
        // unit it takes the target value itself, which makes the exact comparison below succeed
        // and ends the glide.
        offset.Y = std::fabs(left) < 0.5f ? *revealOffset : float(double(offset.Y) + double(left) * RevealStep);
        if (offset.Y == *revealOffset) revealOffset.reset();
    }
    ScrollPanelB::HandleInput(clock, input);
    int height = 0;
    for (const auto& widget : widgets) height += widget->GetBounds().Height;
    SetContentBounds(contentBounds.X, contentBounds.Y, contentBounds.Width, height);
}

}  // namespace ZellCore::Shop
