#pragma once
// The table cell that shows one UI element as a page row: it hosts one skinned view (the content view's subview
// with tag 3001), passes its selection on as the view's highlight and reports the height the row needs. And the
// loading overlay a page lays over its table while the page loads: a theme-coloured or clear cover with a spinner
// centred at (160, 160).
#include <memory>
#include <optional>
#include <string>

#include "sdk/data/VLJson.h"

#include "platform/ui/TableView.h"
#include "sdk/views/VLSkinnedView.h"

class VLSkinnedTableViewCell : public Platform::UI::TableViewCell {
public:
    static constexpr int SkinnedViewTag = 3001;

    VLSkinnedTableViewCell(const VLJson& element, const std::optional<VLJson>& skin, const std::string& reuseIdentifier,
                           VLFormModel formModel, bool shouldCache, VLSkinnedViewDelegate* delegate);

    VLSkinnedView* skinnedView() const;
    void updateWithUIElement(const VLJson& element, VLFormModel formModel, bool shouldCache);
    void SetSelected(bool selected, bool animated) override;
    void setIndexPath(std::optional<Platform::UI::IndexPath> path);
    std::optional<Platform::UI::IndexPath> indexPath() const;
    float determineHeightForRow();
    const char* ClassName() const override { return "VLSkinnedTableViewCell"; }
};

class VLTabLoadingView : public Platform::UI::View {
public:
    explicit VLTabLoadingView(Platform::UI::Rect frame);
    ~VLTabLoadingView() override;
    void cleanup();
    Platform::UI::View* _spinner() const { return spinner_.get(); }
    const char* ClassName() const override { return "VLTabLoadingView"; }

private:
    std::shared_ptr<Platform::UI::View> spinner_;
};
