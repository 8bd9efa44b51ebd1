/*
 * Drives a table from one object that is both its data source and its delegate, and checks row
 * layout, cell reuse, selection and scrolling. Section 0 has one tall row and no header; section 1
 * has a header and many equal rows, so positions can be worked out by hand. The table asks the
 * source for its contents in ReloadData(), so the source is set before that call. Selection and
 * scrolling go through Window::Top(), as real touches do.
 */
#include <gtest/gtest.h>

#include "platform/ui/TableView.h"
#include "UiTestSupport.h"

namespace Platform::UI {
namespace {

class Source : public TableViewDataSource, public TableViewDelegate {
public:
    int rows = 50;
    // Counts cells built, not cells handed out; the gap between the two is the reuse.
    int made = 0;
    std::vector<IndexPath> selected;
    // When set, it replaces whichever row was tapped.
    std::optional<IndexPath> redirect;
    int NumberOfSections(TableView&) override { return 2; }
    int NumberOfRowsInSection(TableView&, int section) override { return section == 0 ? 1 : rows; }
    std::optional<std::string> TitleForHeaderInSection(TableView&, int section) override {
        return section == 1 ? std::optional<std::string>("Rows") : std::nullopt;
    }
    std::shared_ptr<TableViewCell> CellForRow(TableView& t, IndexPath p) override {
        // Each section has its own reuse id, so a cell that served the top row does not come back
        // for a list row.
        const std::string id = p.Section == 0 ? "top" : "row";
        auto cell = t.DequeueReusableCell(id);
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, id);
            ++made;
        }
        // Set on reused cells as well, or they would keep the tag of their former row. Row 40 of
        // section 1 gets 1040.
        cell->SetTag(p.Section * 1000 + p.Row);
        return cell;
    }
    std::optional<float> HeightForRow(TableView&, IndexPath p) override { return p.Section == 0 ? 100.0f : 40.0f; }
    std::optional<IndexPath> WillSelectRow(TableView&, IndexPath p) override { return redirect ? redirect : p; }
    void DidSelectRow(TableView&, IndexPath p) override { selected.push_back(p); }
};

using TableViews = UiTest;

TEST_F(TableViews, RowsLayOutFromTheDelegateHeightsAndSectionHeaders) {
    Source s;
    auto table = std::make_shared<TableView>(Rect{0, 0, 320, 400});
    table->SetDataSource(&s);
    table->SetDelegate(&s);
    table->ReloadData();
    EXPECT_EQ(table->RectForRow({0, 0}), (Rect{0, 0, 320, 100}));
    EXPECT_EQ(table->RectForHeaderInSection(1), (Rect{0, 100, 320, 22}));
    EXPECT_EQ(table->RectForRow({1, 2}), (Rect{0, 100 + 22 + 80, 320, 40}));
    EXPECT_EQ(table->ContentSize().Height, 100 + 22 + 50 * 40);
    // Rows count from 0, so 50 is one past the last and has an empty rectangle.
    EXPECT_EQ(table->RectForRow({1, 50}), Rect{});
    EXPECT_EQ(table->IndexPathForRowAtPoint({5, 130}), (IndexPath{1, 0}));
    EXPECT_FALSE(table->IndexPathForRowAtPoint({5, 110}));  // the header
}

TEST_F(TableViews, CellsOfRowsThatScrollOutServeTheRowsThatScrollIn) {
    Source s;
    auto table = std::make_shared<TableView>(Rect{0, 0, 320, 400});
    table->SetDataSource(&s);
    table->SetDelegate(&s);
    table->ReloadData();
    const size_t visible = table->VisibleCells().size();
    EXPECT_EQ(size_t(s.made), visible);
    // The top cell and the header use 122 points; the 278 left hold six whole rows and part of a
    // seventh.
    EXPECT_EQ(visible, 1u + 7u);  // the top cell, the header and seven rows in 400 points
    for (float y = 0; y <= 1600; y += 40) table->SetContentOffset({0, y});
    // Scrolling through 40 rows made no more row cells than are ever on screen at once: eleven, as 400
    // points show parts of eleven rows when the rows do not line up with the edges.
    EXPECT_EQ(s.made, 1 + 11);
    // Row 0 starts at 122, so offset 1600 is (1600 - 122) / 40 = 36.95 rows in: row 36 still shows
    // its last 2 points.
    EXPECT_EQ(table->IndexPathsForVisibleRows().front(), (IndexPath{1, 36}));
    EXPECT_EQ(table->CellForRow({1, 40})->Tag(), 1040);
    EXPECT_EQ(table->CellForRow({1, 40})->Frame().Y, table->RectForRow({1, 40}).Y);
    // A row off the screen has no cell, though its rectangle can still be asked for.
    EXPECT_EQ(table->CellForRow({1, 2}), nullptr);
    // A reload hands every cell back and takes them again.
    const int before = s.made;
    table->ReloadData();
    EXPECT_EQ(s.made, before);
}

TEST_F(TableViews, ATapSelectsTheRowTheDelegateAllowsAndADragSelectsNothing) {
    Source s;
    auto table = std::make_shared<TableView>(Rect{0, 0, 320, 400});
    table->SetDataSource(&s);
    table->SetDelegate(&s);
    Window::Top().AddSubview(table);
    table->ReloadData();
    Window::Top().RouteTouch(2, TouchPhase::Began, {50, 150});
    // A shift of 2 points still counts as a tap; y 150 lies in row 0, which spans 122 to 162.
    Window::Top().RouteTouch(2, TouchPhase::Ended, {52, 151});
    ASSERT_EQ(s.selected.size(), 1u);
    EXPECT_EQ(s.selected[0], (IndexPath{1, 0}));
    EXPECT_EQ(table->IndexPathForSelectedRow(), (IndexPath{1, 0}));
    EXPECT_TRUE(table->CellForRow({1, 0})->IsSelected());

    Window::Top().RouteTouch(3, TouchPhase::Began, {50, 300});
    Window::Top().RouteTouch(3, TouchPhase::Moved, {50, 200});
    Window::Top().RouteTouch(3, TouchPhase::Ended, {50, 200});
    EXPECT_EQ(s.selected.size(), 1u);
    // The content follows the finger: 100 points up is an offset of 100.
    EXPECT_EQ(table->ContentOffset().Y, 100);

    s.redirect = IndexPath{0, 0};
    // With the offset at 100 this touches content y 350, which is row 5 of section 1; the delegate
    // turns the selection to the top row.
    Window::Top().RouteTouch(4, TouchPhase::Began, {50, 250});
    Window::Top().RouteTouch(4, TouchPhase::Ended, {50, 250});
    EXPECT_EQ(s.selected.back(), (IndexPath{0, 0}));
    table->DeselectRow({0, 0}, false);
    EXPECT_FALSE(table->IndexPathForSelectedRow());
}

TEST_F(TableViews, ScrollingOffIgnoresDrags) {
    Source s;
    auto table = std::make_shared<TableView>(Rect{0, 0, 320, 400});
    table->SetDataSource(&s);
    Window::Top().AddSubview(table);
    table->ReloadData();
    table->SetScrollEnabled(false);
    // A drag of 200 points, twice the one that scrolls the table in the test above.
    Window::Top().RouteTouch(2, TouchPhase::Began, {50, 300});
    Window::Top().RouteTouch(2, TouchPhase::Moved, {50, 100});
    Window::Top().RouteTouch(2, TouchPhase::Ended, {50, 100});
    EXPECT_EQ(table->ContentOffset().Y, 0);
}

}  // namespace
}  // namespace Platform::UI
