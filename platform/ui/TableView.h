#pragma once
// A table view: sections of rows from a data source, each row a cell the data source makes or takes
// back from the reuse queue by its identifier. Only the cells of visible rows exist as subviews; a cell
// that scrolls out goes to the reuse queue. A tap on a row (a touch that did not turn into a drag)
// selects it: the delegate is asked (will select) and told (did select). Section headers show the data
// source's titles.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace Platform::UI {

class TableView;

struct IndexPath {
    int Section = 0;
    int Row = 0;
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

// The platform's numbers.
enum class TableViewStyle : int { Plain = 0, Grouped = 1 };
enum class TableViewCellStyle : int { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellSelectionStyle : int { None = 0, Blue = 1, Gray = 2 };
enum class TableViewCellSeparatorStyle : int { None = 0, SingleLine = 1, SingleLineEtched = 2 };
enum class TableViewScrollPosition : int { None = 0, Top = 1, Middle = 2, Bottom = 3 };

// A cell has no background of its own: the table's background shows behind its content. While selected
// or highlighted with a selection style it draws the selection colour behind the content.
class TableViewCell : public View {
public:
    TableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier);

    const std::string& ReuseIdentifier() const { return reuseIdentifier_; }
    // The view to add content to; it fills the cell.
    View& ContentView() const { return *content_; }
    std::shared_ptr<View> ContentViewShared() const { return content_; }
    // The default cell's label (made on first use).
    Label& TextLabel();

    TableViewCellSelectionStyle SelectionStyle() const { return selectionStyle_; }
    void SetSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
    bool IsSelected() const { return selected_; }
    virtual void SetSelected(bool selected, bool animated);
    bool IsHighlighted() const { return highlighted_; }
    virtual void SetHighlighted(bool highlighted, bool animated);
    // Called when the cell leaves the reuse queue.
    virtual void PrepareForReuse() {}

    void LayoutSubviews() override;
    const char* ClassName() const override { return "UITableViewCell"; }

protected:
    void DrawRect(GraphicsContext& g, const Rect& rect) override;

private:
    friend class TableView;
    std::string reuseIdentifier_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::None;
    Color separatorColor_;
    std::shared_ptr<View> content_;
    std::shared_ptr<Label> textLabel_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    bool selected_ = false;
    bool highlighted_ = false;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int NumberOfSections(TableView&) { return 1; }
    virtual int NumberOfRowsInSection(TableView&, int section) = 0;
    // A cell for the row; nullptr shows an empty default cell.
    virtual std::shared_ptr<TableViewCell> CellForRow(TableView&, IndexPath path) = 0;
    // The section's header title; nullopt for none.
    virtual std::optional<std::string> TitleForHeaderInSection(TableView&, int) { return std::nullopt; }
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // nullopt: the table's row height.
    virtual std::optional<float> HeightForRow(TableView&, IndexPath) { return std::nullopt; }
    // The row to select instead, or nullopt to select none.
    virtual std::optional<IndexPath> WillSelectRow(TableView&, IndexPath path) { return path; }
    virtual void DidSelectRow(TableView&, IndexPath) {}
    virtual void DidDeselectRow(TableView&, IndexPath) {}
};

class TableView : public ScrollView {
public:
    explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle Style() const { return style_; }
    TableViewDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TableViewDataSource* d) { dataSource_ = d; }
    TableViewDelegate* Delegate() const { return delegate_; }
    void SetDelegate(TableViewDelegate* d);

    float RowHeight() const { return rowHeight_; }
    void SetRowHeight(float h) { rowHeight_ = h; }
    float SectionHeaderHeight() const { return sectionHeaderHeight_; }
    void SetSectionHeaderHeight(float h) { sectionHeaderHeight_ = h; }
    TableViewCellSeparatorStyle SeparatorStyle() const { return separatorStyle_; }
    void SetSeparatorStyle(TableViewCellSeparatorStyle s);
    Color SeparatorColor() const { return separatorColor_; }
    void SetSeparatorColor(const Color& c);
    bool AllowsSelection() const { return allowsSelection_; }
    void SetAllowsSelection(bool on) { allowsSelection_ = on; }

    // Asks the data source again: every cell goes to the reuse queue, the visible rows get cells anew.
    void ReloadData();
    // A cell from the reuse queue, or nullptr.
    std::shared_ptr<TableViewCell> DequeueReusableCell(const std::string& identifier);

    int NumberOfSections() const { return int(sections_.size()); }
    int NumberOfRowsInSection(int section) const;
    // In the table's content coordinates; the zero rectangle for a row or section that does not exist.
    Rect RectForRow(IndexPath path) const;
    Rect RectForSection(int section) const;
    Rect RectForHeaderInSection(int section) const;
    std::optional<IndexPath> IndexPathForRowAtPoint(Point p) const;
    // The cell of a visible row, or nullptr.
    TableViewCell* CellForRow(IndexPath path) const;
    std::vector<TableViewCell*> VisibleCells() const;
    std::vector<IndexPath> IndexPathsForVisibleRows() const;

    std::optional<IndexPath> IndexPathForSelectedRow() const { return selected_; }
    void SelectRow(std::optional<IndexPath> path, bool animated, TableViewScrollPosition position);
    void DeselectRow(IndexPath path, bool animated);
    void ScrollToRow(IndexPath path, TableViewScrollPosition position, bool animated);

    void SetContentOffset(Point offset, bool animated = false) override;
    void SetBounds(const Rect& bounds) override;
    void LayoutSubviews() override;
    void TouchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void TouchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void TouchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void TouchesCancelled(const std::vector<Touch>& touches, const Event& event) override;
    const char* ClassName() const override { return "UITableView"; }

    // Cells waiting in the reuse queue, all identifiers together.
    size_t ReuseQueueSize() const;

protected:
    void DrawRect(GraphicsContext& g, const Rect& rect) override;

private:
    struct Section {
        float Top = 0;
        float HeaderHeight = 0;
        std::optional<std::string> Title;
        std::vector<float> RowTops;
        std::vector<float> RowHeights;
        float Height = 0;
    };
    void ComputeGeometry();
    void LayoutCells();
    void EnqueueCell(const std::shared_ptr<TableViewCell>& cell);

    TableViewStyle style_;
    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    float rowHeight_ = 44;
    float sectionHeaderHeight_ = 22;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_ = Color::FromWhite(0.88f, 1);
    bool allowsSelection_ = true;
    bool loaded_ = false;
    std::vector<Section> sections_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reuse_;
    std::vector<std::shared_ptr<Label>> headers_;
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> touchedRow_;
};

}  // namespace Platform::UI
