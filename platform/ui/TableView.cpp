/*
 * Shows a long list with few cells by keeping two things apart: the geometry of all rows, computed
 * up front from the data source and delegate, and the cells, which exist only for rows inside the
 * bounds. ReloadData rebuilds both; each later change of offset only runs LayoutCells, which
 * queues the cells that left and asks the data source for those that came in. Selection is held by
 * the table as an index path and copied onto cells as they appear. Touches go through the scroll
 * view as well, whose dragging state decides whether a lift counts as a tap.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/ui/GraphicsContext.h"

namespace Platform::UI {

TableViewCell::TableViewCell(TableViewCellStyle, const std::string& reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), reuseIdentifier_(reuseIdentifier), content_(std::make_shared<View>(Rect{0, 0, 320, 44})) {
    SetContentMode(ContentMode::Redraw);
    SetOpaque(false);
    content_->SetAutoresizingMask(FlexibleWidth | FlexibleHeight);
    content_->SetOpaque(false);
    AddSubview(content_);
}

// The label is inset by 10 points on each side, so a content width of 320 gives 300; below 20 the
// width stays at zero instead of going negative. Without a background of its own it lets the
// selection colour show through.
Label& TableViewCell::TextLabel() {
    if (!textLabel_) {
        const Rect b = content_->Bounds();
        textLabel_ = std::make_shared<Label>(Rect{10, 0, std::max(0.0f, b.Width - 20), b.Height});
        textLabel_->SetBackgroundColor(std::nullopt);
        textLabel_->SetFont(Font::BoldSystemFont(20));
        textLabel_->SetAutoresizingMask(FlexibleWidth | FlexibleHeight);
        content_->AddSubview(textLabel_);
    }
    return *textLabel_;
}

void TableViewCell::SetSelected(bool selected, bool) {
    if (selected_ == selected) return;
    selected_ = selected;
    SetNeedsDisplay();
}

void TableViewCell::SetHighlighted(bool highlighted, bool) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    SetNeedsDisplay();
}

void TableViewCell::LayoutSubviews() {
    const Rect b = Bounds();
    content_->SetFrame({0, 0, b.Width, b.Height});
}

// The selection colour goes first, since the separator is drawn over its lowest point: in a cell
// 44 high the line covers 43 to 44. The base class draws only when neither was needed.
void TableViewCell::DrawRect(GraphicsContext& g, const Rect&) {
    const Rect b = Bounds();
    bool drew = false;
    if ((selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None) {
        g.SetFillColor(selectionStyle_ == TableViewCellSelectionStyle::Gray ? Color::FromWhite(0.75f, 1)
                                                                            : Color::FromRGBA(0.02f, 0.55f, 0.96f, 1));
        g.FillRect(b);
        drew = true;
    }
    if (separatorStyle_ != TableViewCellSeparatorStyle::None) {
        g.SetFillColor(separatorColor_);
        g.FillRect({b.X, b.MaxY() - 1, b.Width, 1});
        drew = true;
    }
    if (!drew) View::DrawRect(g, b);
}

TableView::TableView(Rect frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    SetBackgroundColor(style == TableViewStyle::Grouped ? Color::FromRGBA(0.77f, 0.8f, 0.84f, 1) : Color::White());
}

TableView::~TableView() = default;

// The table's delegate is a scroll delegate too, so it is registered in both places; otherwise it
// would miss the scrolling calls. Both are plain pointers: pass nullptr before the delegate goes
// away.
void TableView::SetDelegate(TableViewDelegate* d) {
    delegate_ = d;
    SetScrollDelegate(d);
}

// Only visible cells are updated here; the others get the table's style in LayoutCells when they
// come into view.
void TableView::SetSeparatorStyle(TableViewCellSeparatorStyle s) {
    separatorStyle_ = s;
    for (auto& [path, cell] : visible_) {
        cell->separatorStyle_ = s;
        cell->SetNeedsDisplay();
    }
}

void TableView::SetSeparatorColor(const Color& c) {
    separatorColor_ = c;
    for (auto& [path, cell] : visible_) {
        cell->separatorColor_ = c;
        cell->SetNeedsDisplay();
    }
}

// Stacks all sections from y = 0 without making a cell. A titled section at the top with a 22
// point header and three rows of 44 has row tops 22, 66 and 110 and a height of 154. A section
// without a title gets no header space.
void TableView::ComputeGeometry() {
    sections_.clear();
    if (!dataSource_) {
        SetContentSize({Bounds().Width, 0});
        return;
    }
    const int count = std::max(0, dataSource_->NumberOfSections(*this));
    float y = 0;
    for (int s = 0; s < count; ++s) {
        Section section;
        section.Top = y;
        section.Title = dataSource_->TitleForHeaderInSection(*this, s);
        section.HeaderHeight = section.Title ? sectionHeaderHeight_ : 0;
        y += section.HeaderHeight;
        const int rows = std::max(0, dataSource_->NumberOfRowsInSection(*this, s));
        for (int r = 0; r < rows; ++r) {
            // A negative height from the delegate is ignored in favour of the table's row height.
            // Zero is accepted: the row keeps its index but gets no cell.
            float h = rowHeight_;
            if (delegate_)
                if (auto given = delegate_->HeightForRow(*this, {s, r}); given && *given >= 0) h = *given;
            section.RowTops.push_back(y);
            section.RowHeights.push_back(h);
            y += h;
        }
        section.Height = y - section.Top;
        sections_.push_back(std::move(section));
    }
    SetContentSize({Bounds().Width, y});
}

// The state is cleared on the way in, so a reused cell does not show the highlight or selection of
// its former row. The queue takes its own reference before the caller drops the one in visible_.
void TableView::EnqueueCell(const std::shared_ptr<TableViewCell>& cell) {
    cell->RemoveFromSuperview();
    cell->SetHighlighted(false, false);
    cell->SetSelected(false, false);
    reuse_[cell->ReuseIdentifier()].push_back(cell);
}

// Takes the cell queued last. nullptr tells the data source to make a new one.
std::shared_ptr<TableViewCell> TableView::DequeueReusableCell(const std::string& identifier) {
    auto found = reuse_.find(identifier);
    if (found == reuse_.end() || found->second.empty()) return nullptr;
    auto cell = found->second.back();
    found->second.pop_back();
    cell->PrepareForReuse();
    return cell;
}

size_t TableView::ReuseQueueSize() const {
    size_t n = 0;
    for (const auto& [id, cells] : reuse_) n += cells.size();
    return n;
}

// The old cells are queued before LayoutCells runs, so the data source can dequeue them for the
// new rows. Once loaded_ is set, changes of offset or size lay out cells themselves.
void TableView::ReloadData() {
    loaded_ = true;
    for (auto& [path, cell] : visible_) EnqueueCell(cell);
    visible_.clear();
    for (auto& h : headers_) h->RemoveFromSuperview();
    headers_.clear();
    ComputeGeometry();
    // Only the position is checked: if the row still exists it stays selected, even when it now
    // shows other data.
    if (selected_ && (selected_->Section >= NumberOfSections() || selected_->Row >= NumberOfRowsInSection(selected_->Section)))
        selected_.reset();
    // Content that became shorter can leave the offset past its end, so it is pulled back. The
    // base version is called because the override would lay out the cells, which happens below
    // anyway.
    const Point maxOffset = MaxContentOffset();
    const Point offset = ContentOffset();
    if (offset.Y > maxOffset.Y || offset.X > maxOffset.X)
        ScrollView::SetContentOffset({std::min(offset.X, maxOffset.X), std::min(offset.Y, maxOffset.Y)});
    LayoutCells();
}

// Answers from the geometry of the last computation, not from the data source, so new data counts
// only after a reload.
int TableView::NumberOfRowsInSection(int section) const {
    if (section < 0 || section >= int(sections_.size())) return 0;
    return int(sections_[size_t(section)].RowTops.size());
}

Rect TableView::RectForRow(IndexPath p) const {
    if (p.Section < 0 || p.Section >= int(sections_.size())) return {};
    const Section& s = sections_[size_t(p.Section)];
    if (p.Row < 0 || p.Row >= int(s.RowTops.size())) return {};
    return {0, s.RowTops[size_t(p.Row)], Bounds().Width, s.RowHeights[size_t(p.Row)]};
}

Rect TableView::RectForSection(int section) const {
    if (section < 0 || section >= int(sections_.size())) return {};
    return {0, sections_[size_t(section)].Top, Bounds().Width, sections_[size_t(section)].Height};
}

Rect TableView::RectForHeaderInSection(int section) const {
    if (section < 0 || section >= int(sections_.size())) return {};
    return {0, sections_[size_t(section)].Top, Bounds().Width, sections_[size_t(section)].HeaderHeight};
}

// A row owns its top edge but not its bottom one, so a point on the border of two rows belongs to
// the lower row. Points over a header or below the last row give nullopt.
std::optional<IndexPath> TableView::IndexPathForRowAtPoint(Point p) const {
    for (size_t s = 0; s < sections_.size(); ++s)
        for (size_t r = 0; r < sections_[s].RowTops.size(); ++r) {
            const float top = sections_[s].RowTops[r];
            if (p.Y >= top && p.Y < top + sections_[s].RowHeights[r] && p.X >= 0 && p.X < Bounds().Width)
                return IndexPath{int(s), int(r)};
        }
    return std::nullopt;
}

// The table keeps ownership; the pointer should not be held across a scroll or reload, which can
// hand the cell to another row.
TableViewCell* TableView::CellForRow(IndexPath path) const {
    auto found = visible_.find(path);
    return found == visible_.end() ? nullptr : found->second.get();
}

std::vector<TableViewCell*> TableView::VisibleCells() const {
    std::vector<TableViewCell*> out;
    for (const auto& [path, cell] : visible_) out.push_back(cell.get());
    return out;
}

std::vector<IndexPath> TableView::IndexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    for (const auto& [path, cell] : visible_) out.push_back(path);
    return out;
}

void TableView::LayoutCells() {
    if (!dataSource_) return;
    const Rect b = Bounds();
    // Rows that only touch an edge count as outside. With rows of 44, no header and an offset of
    // 100, rows 0 and 1 (up to 88) are out and row 2 (88 to 132) is in.
    const float top = b.Y, bottom = b.Y + b.Height;
    // Rows that left the visible part go to the reuse queue first, so their cells can serve new rows.
    for (auto it = visible_.begin(); it != visible_.end();) {
        const Rect r = RectForRow(it->first);
        // A row that no longer exists has the zero rectangle, so the height test removes its cell
        // too.
        if (r.Height <= 0 || r.MaxY() <= top || r.Y >= bottom) {
            EnqueueCell(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    for (size_t s = 0; s < sections_.size(); ++s) {
        const Section& section = sections_[s];
        for (size_t r = 0; r < section.RowTops.size(); ++r) {
            const float y = section.RowTops[r], h = section.RowHeights[r];
            if (h <= 0 || y + h <= top || y >= bottom) continue;
            const IndexPath path{int(s), int(r)};
            auto found = visible_.find(path);
            std::shared_ptr<TableViewCell> cell;
            if (found != visible_.end()) {
                cell = found->second;
            } else {
                cell = dataSource_->CellForRow(*this, path);
                if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "");
                visible_[path] = cell;
                cell->separatorStyle_ = separatorStyle_;
                cell->separatorColor_ = separatorColor_;
                // Queueing cleared the cell's flag, so a selected row that scrolls back in gets it
                // again from selected_.
                cell->SetSelected(selected_ && *selected_ == path, false);
            }
            cell->SetFrame({0, y, b.Width, h});
            cell->LayoutSubviews();
            // Index 0 puts the cell behind the header labels, which are added on top.
            if (cell->Superview() != this) InsertSubview(cell, 0);
        }
    }
    // Headers are made anew on each pass and sit at their section's top, so they scroll away with
    // its rows.
    for (auto& h : headers_) h->RemoveFromSuperview();
    headers_.clear();
    for (const Section& section : sections_) {
        if (!section.Title || section.HeaderHeight <= 0) continue;
        if (section.Top + section.HeaderHeight <= top || section.Top >= bottom) continue;
        auto label = std::make_shared<Label>(Rect{0, section.Top, b.Width, section.HeaderHeight});
        label->SetText("  " + *section.Title);
        label->SetFont(Font::BoldSystemFont(18));
        label->SetTextColor(Color::White());
        label->SetBackgroundColor(Color::FromRGBA(0.55f, 0.6f, 0.67f, 0.9f));
        AddSubview(label);
        headers_.push_back(label);
    }
}

// Calls no delegate method; only a tap does that, in TouchesEnded.
void TableView::SelectRow(std::optional<IndexPath> path, bool, TableViewScrollPosition position) {
    if (selected_ && (!path || *path != *selected_))
        if (TableViewCell* old = CellForRow(*selected_)) old->SetSelected(false, false);
    // Set before scrolling, so a cell that the scroll brings into view is already marked by
    // LayoutCells. A row that stays out of view is marked when it appears.
    selected_ = path;
    if (path) {
        if (position != TableViewScrollPosition::None) ScrollToRow(*path, position, false);
        if (TableViewCell* cell = CellForRow(*path)) cell->SetSelected(true, false);
    }
}

void TableView::DeselectRow(IndexPath path, bool) {
    if (!selected_ || *selected_ != path) return;
    if (TableViewCell* cell = CellForRow(path)) cell->SetSelected(false, false);
    selected_.reset();
}

void TableView::ScrollToRow(IndexPath path, TableViewScrollPosition position, bool animated) {
    const Rect r = RectForRow(path);
    if (r.Height <= 0) return;
    const float h = Bounds().Height;
    float y = ContentOffset().Y;
    switch (position) {
    case TableViewScrollPosition::Top: y = r.Y; break;
    case TableViewScrollPosition::Middle: y = r.MidY() - h / 2; break;
    case TableViewScrollPosition::Bottom: y = r.MaxY() - h; break;
    default:
        // Moves no further than needed, and not at all for a row fully in view. In a view 460 high
        // at offset 0, a row from 484 to 528 gives an offset of 68.
        if (r.Y < y) y = r.Y;
        else if (r.MaxY() > y + h) y = r.MaxY() - h;
        break;
    }
    // Keeps rows near the ends within the content: row 0, 44 high, centred in a height of 460 asks
    // for -208 and gets 0.
    SetContentOffset({ContentOffset().X, std::clamp(y, 0.0f, MaxContentOffset().Y)}, animated);
}

void TableView::SetContentOffset(Point offset, bool animated) {
    ScrollView::SetContentOffset(offset, animated);
    if (loaded_) LayoutCells();
}

void TableView::SetBounds(const Rect& bounds) {
    // Compared before the base call overwrites the old size. Scrolling moves only the origin, and
    // recomputing the geometry for that would ask about every row at each step.
    const bool resized = bounds.GetSize() != Bounds().GetSize();
    ScrollView::SetBounds(bounds);
    if (resized && loaded_) {
        ComputeGeometry();
        LayoutCells();
    }
}

void TableView::LayoutSubviews() {
    // The first layout loads the data, so a table appears without an explicit ReloadData.
    if (!loaded_) ReloadData();
    else LayoutCells();
}

void TableView::TouchesBegan(const std::vector<Touch>& touches, const Event& event) {
    ScrollView::TouchesBegan(touches, event);
    touchedRow_.reset();
    if (touches.empty() || !allowsSelection_) return;
    // The bounds' origin is the content offset, so the location is already in the coordinates of
    // the row tops.
    touchedRow_ = IndexPathForRowAtPoint(touches.front().LocationInView(this));
    if (touchedRow_)
        if (TableViewCell* cell = CellForRow(*touchedRow_)) cell->SetHighlighted(true, false);
}

void TableView::TouchesMoved(const std::vector<Touch>& touches, const Event& event) {
    ScrollView::TouchesMoved(touches, event);
    // Once the touch is a drag the row is forgotten, so moving the finger back does not make it a
    // tap again.
    if (IsDragging() && touchedRow_) {
        if (TableViewCell* cell = CellForRow(*touchedRow_)) cell->SetHighlighted(false, false);
        touchedRow_.reset();
    }
}

void TableView::TouchesEnded(const std::vector<Touch>& touches, const Event& event) {
    // Read before the base class handles the lift, so it tells whether the finger was dragging
    // until then.
    const std::optional<IndexPath> tapped = IsDragging() ? std::nullopt : touchedRow_;
    ScrollView::TouchesEnded(touches, event);
    touchedRow_.reset();
    if (!tapped) return;
    if (TableViewCell* cell = CellForRow(*tapped)) cell->SetHighlighted(false, false);
    // The delegate may drop the last outside reference to the table during these calls, and this
    // keeps it alive to the end. It requires that the table is owned by a shared_ptr.
    auto keep = shared_from_this();
    std::optional<IndexPath> path = tapped;
    // The delegate may name another row or refuse; on a refusal the earlier selection stays.
    if (delegate_) path = delegate_->WillSelectRow(*this, *tapped);
    if (!path) return;
    if (selected_ && *selected_ != *path) {
        // Copied because DeselectRow resets selected_, while the delegate still needs the path.
        // Tapping the selected row again skips this block but still reports DidSelectRow.
        const IndexPath old = *selected_;
        DeselectRow(old, false);
        if (delegate_) delegate_->DidDeselectRow(*this, old);
    }
    SelectRow(*path, false, TableViewScrollPosition::None);
    if (delegate_) delegate_->DidSelectRow(*this, *path);
}

// Takes back the highlight and selects nothing.
void TableView::TouchesCancelled(const std::vector<Touch>& touches, const Event& event) {
    if (touchedRow_)
        if (TableViewCell* cell = CellForRow(*touchedRow_)) cell->SetHighlighted(false, false);
    touchedRow_.reset();
    ScrollView::TouchesCancelled(touches, event);
}

void TableView::DrawRect(GraphicsContext& g, const Rect& rect) { ScrollView::DrawRect(g, rect); }

}  // namespace Platform::UI
