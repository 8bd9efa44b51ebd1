/*
 * Hosts a skinned view inside a table cell and builds the cover shown while a page loads. The cell
 * keeps no pointer of its own to the view: the constructor tags it and adds it to the content
 * view, and the other methods find it there by tag and hand their work on. The loading view picks
 * its spinner by the theme, starts it at once and stops the theme's own one when it goes away.
 */
#include "sdk/views/VLSkinnedTableViewCell.h"

#include "sdk/data/VLJson.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "sdk/core/VLLog.h"
#include "sdk/views/VLOriginActivityIndicatorView.h"
#include "sdk/views/VLSkinnedItemRenderer.h"
#include "sdk/views/VLViewServices.h"

using Platform::UI::Rect;

VLSkinnedTableViewCell::VLSkinnedTableViewCell(const VLJson& element, const std::optional<VLJson>& skin,
                                               const std::string& reuseIdentifier, VLFormModel formModel, bool shouldCache,
                                               VLSkinnedViewDelegate* delegate)
    : TableViewCell(Platform::UI::TableViewCellStyle::Default, reuseIdentifier) {
    Rect b = ContentView().Bounds();
    auto view = std::make_shared<VLSkinnedView>(element, skin, Rect{0, 0, b.Width, b.Height}, std::move(formModel), shouldCache);
    view->SetAutoresizingMask(Platform::UI::FlexibleWidth | Platform::UI::FlexibleHeight);
    view->SetTag(SkinnedViewTag);
    view->setDelegate(delegate);
    // Only an element with a link, and not on an iPad, shows a touch highlight; for others
    // setHighlighted just stores the flag.
    if (element.contains("href") && !VLViewServices::current().isRunningOniPad()) view->set_shouldHighlightOnTouch(true);
    // The table's own selection look is off because SetSelected shows selection through the
    // skinned view instead.
    SetSelectionStyle(Platform::UI::TableViewCellSelectionStyle::None);
    ContentView().AddSubview(view);
}


// The pointer belongs to the content view, so use it at once and don't store it. It is null when
// no subview has the tag, and callers must test for that.
VLSkinnedView* VLSkinnedTableViewCell::skinnedView() const {
    for (const auto& v : ContentView().Subviews())
        if (v->Tag() == SkinnedViewTag) return dynamic_cast<VLSkinnedView*>(v.get());
    return nullptr;
}

void VLSkinnedTableViewCell::updateWithUIElement(const VLJson& element, VLFormModel formModel, bool shouldCache) {
    VLSkinnedView* view = skinnedView();
    if (!view) return VLLog("[VLSkinnedTableViewCell] no skinned view while trying to updateWithUIDescription");
    view->updateWithUIElement(element, std::move(formModel), shouldCache);
    SetNeedsDisplay();
}

void VLSkinnedTableViewCell::SetSelected(bool selected, bool animated) {
    if (VLSkinnedView* view = skinnedView()) view->setHighlighted(selected);
    TableViewCell::SetSelected(selected, animated);
}

void VLSkinnedTableViewCell::setIndexPath(std::optional<Platform::UI::IndexPath> path) {
    if (VLSkinnedView* view = skinnedView()) view->set_tableIndexPath(path);
}

std::optional<Platform::UI::IndexPath> VLSkinnedTableViewCell::indexPath() const {
    VLSkinnedView* view = skinnedView();
    return view ? view->_tableIndexPath() : std::nullopt;
}

float VLSkinnedTableViewCell::determineHeightForRow() {
    VLSkinnedView* view = skinnedView();
    if (!view) return 0;
    // Must run before the frame is read, since it builds the stretchy label and grows the frame to
    // fit it.
    view->updateFrameForContent();
    return view->Frame().Height;
}

VLTabLoadingView::VLTabLoadingView(Rect frame) : View(frame) {
    SetAutoresizingMask(Platform::UI::FlexibleWidth | Platform::UI::FlexibleHeight);
    Rect S{0, 0, 320, 320};
    auto& theming = VLTheming::sharedInstance();
    if (!theming.backgroundImageInTheme()) {
        auto colour = theming.getMasterConfigTableBackgroundColour();
        SetBackgroundColor(colour ? std::optional(VLUIConvert::color(*colour)) : std::nullopt);
        spinner_ = std::make_shared<Platform::UI::ActivityIndicatorView>(S, Platform::UI::ActivityIndicatorStyle::WhiteLarge);
    } else {
        SetBackgroundColor(Platform::UI::Color::Clear());
        spinner_ = std::make_shared<VLOriginActivityIndicatorView>(S);
    }
    SetOpaque(true);
    SetAlpha(1.0f);
    AddSubview(spinner_);
    spinner_->SizeToFit();
    Platform::UI::Size s = spinner_->Frame().GetSize();
    // Needs the size that SizeToFit has just set. A spinner 37 points square lands at 160 - 18.5 =
    // 141.5 on both axes.
    spinner_->SetFrame({S.Width / 2 - s.Width / 2, S.Height / 2 - s.Height / 2, s.Width, s.Height});
    if (auto* origin = dynamic_cast<VLOriginActivityIndicatorView*>(spinner_.get()))
        origin->startAnimating();
    else if (auto* system = dynamic_cast<Platform::UI::ActivityIndicatorView*>(spinner_.get()))
        system->StartAnimating();
}

VLTabLoadingView::~VLTabLoadingView() {
    // Stopping comes before the spinner is let go, so that its chain of animation steps gets no
    // further start.
    cleanup();
    if (spinner_) spinner_->RemoveFromSuperview();
    spinner_.reset();
}

void VLTabLoadingView::cleanup() {
    // Stops only the theme's own spinner; for the system one the cast gives null and nothing
    // happens.
    if (auto* origin = dynamic_cast<VLOriginActivityIndicatorView*>(spinner_.get())) origin->stopAnimating();
}
