/*
 * Shows the popover as two sibling views on a window: a catcher covering the window and, in front
 * of it, the box whose container clips the content. PresentFromRect records the arrow tip in
 * window coordinates, adds both views and calls Layout, which reads the screen height from the
 * box's window. A touch on the catcher goes to a passthrough view or, when it ends, to
 * TouchedOutside, which asks the delegate and dismisses.
 */
#include "platform/ui/PopoverController.h"

#include <algorithm>

#include "platform/ui/Animation.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"

namespace Platform::UI {

// The box: a dark rounded frame with the arrow on its left, drawn behind the content's container.
class PopoverController::Box : public View {
public:
    float arrowY = 0;  // in the box's coordinates
    const char* ClassName() const override { return "UIPopoverView"; }

protected:
    void DrawRect(GraphicsContext& g, const Rect&) override {
        cairo_t* cr = g.Cairo();
        Rect b = Bounds();
        const float a = ArrowLength;
        cairo_set_source_rgba(cr, 0.12, 0.14, 0.18, 0.96);
        cairo_rectangle(cr, a, 0, b.Width - a, b.Height);
        cairo_fill(cr);
        // Keeps the arrow's base within the box: at a height of 100 the range is 15 to 85, so an
        // arrowY of 5 is drawn at 15. The inner max stops the upper limit falling below the lower
        // one in a short box, which std::clamp does not allow.
        float y = std::clamp(arrowY, ArrowHalfWidth + 2, std::max(ArrowHalfWidth + 2, b.Height - ArrowHalfWidth - 2));
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, a, y - ArrowHalfWidth);
        cairo_line_to(cr, a, y + ArrowHalfWidth);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 0.55, 0.6, 0.7, 1);
        cairo_set_line_width(cr, 1);
        // The half-point inset centres the 1-wide line within a pixel row at one pixel per point,
        // so it does not smear over two.
        cairo_rectangle(cr, a + 0.5, 0.5, b.Width - a - 1, b.Height - 1);
        cairo_stroke(cr);
    }
};

// The layer under the box: each passthrough view is asked on its own whether it takes the touch (a view in
// front of it does not stop it), the frontmost on the window that does gets it; any other touch is the
// popover's own and asks the delegate.
class PopoverController::Catcher : public View {
public:
    explicit Catcher(PopoverController* owner) : owner_(owner) {}
    // Not owned. The controller's destructor sets it to null, and the touch methods check it,
    // because a catcher held elsewhere can outlive its controller.
    PopoverController* owner_;
    View* HitTest(Point p, const Event* event) override {
        if (IsHidden() || !IsUserInteractionEnabled() || !owner_) return nullptr;
        // A null view stands for window coordinates, the common ground between the catcher and the
        // passthrough views.
        Point inWindow = ConvertPointToView(p, nullptr);
        View* best = nullptr;
        long bestDepth = -1;
        for (const auto& weak : owner_->passthrough_) {
            auto view = weak.lock();
            Window* window = view ? view->GetWindow() : nullptr;
            // Views that have been destroyed or are on no window are skipped.
            if (!window) continue;
            View* hit = view->HitTest(view->ConvertPointFromView(inWindow, nullptr), event);
            if (!hit) continue;
            // Views are ranked by the window's direct subview they lie under, a later subview
            // being further in front.
            const View* top = view.get();
            while (top->Superview() && top->Superview() != window) top = top->Superview();
            const auto& layers = window->Subviews();
            long depth = std::find_if(layers.begin(), layers.end(), [top](const auto& v) { return v.get() == top; }) - layers.begin();
            // With equal depth the later entry in the passthrough list wins.
            if (depth >= bestDepth) {
                best = hit;
                bestDepth = depth;
            }
        }
        return best ? best : this;
    }
    // Does nothing on purpose: the popover reacts only when the touch ends.
    void TouchesBegan(const std::vector<Touch>&, const Event&) override {}
    void TouchesEnded(const std::vector<Touch>&, const Event&) override {
        if (owner_) owner_->TouchedOutside();
    }
    const char* ClassName() const override { return "UIDimmingView"; }
};

PopoverController::PopoverController(std::shared_ptr<View> content) {
    box_ = std::make_shared<Box>();
    box_->SetOpaque(false);
    container_ = std::make_shared<View>();
    container_->SetClipsToBounds(true);
    container_->SetBackgroundColor(Color::White());
    box_->AddSubview(container_);
    catcher_ = std::make_shared<Catcher>(this);
    catcher_->SetOpaque(false);
    // Comes last because it puts the content into container_, which must exist by then.
    SetContentView(std::move(content));
}

PopoverController::~PopoverController() {
    catcher_->owner_ = nullptr;
    catcher_->RemoveFromSuperview();
    box_->RemoveFromSuperview();
    if (content_ && content_->Superview() == container_.get()) content_->RemoveFromSuperview();
}

void PopoverController::SetContentView(std::shared_ptr<View> content) {
    // Content that has since been moved to another parent is left there.
    if (content_ && content_->Superview() == container_.get()) content_->RemoveFromSuperview();
    content_ = std::move(content);
    if (content_) {
        container_->AddSubview(content_);
        content_->SetFrame({0, 0, contentSize_.Width, contentSize_.Height});
    }
}

void PopoverController::SetContentSize(Size size, bool animated) {
    contentSize_ = size;
    // While hidden only the content is resized; the box gets its new frame from the Layout call of
    // the next presentation.
    if (visible_) Layout(animated);
    else if (content_) content_->SetFrame({0, 0, size.Width, size.Height});
}

void PopoverController::Layout(bool animated) {
    Window* window = box_->GetWindow();
    float screenH = window ? window->Bounds().Height : 1024;
    Size s = contentSize_;
    float w = s.Width + 2 * Border + ArrowLength, h = s.Height + 2 * Border;
    // Centres the box on the tip, then keeps it Border away from the screen's edges. Content of
    // 320 by 480 makes a box 349 by 496; with the tip at 100 its top would be -148 and becomes 8.
    // A box too tall for the screen also starts at Border.
    float y = std::clamp(tip_.Y - h / 2, Border, std::max(Border, screenH - Border - h));
    if (animated) Animation::Begin("popoverSize");
    box_->SetFrame({tip_.X, y, w, h});
    container_->SetFrame({ArrowLength + Border, Border, s.Width, s.Height});
    if (content_) content_->SetFrame({0, 0, s.Width, s.Height});
    if (animated) Animation::Commit();
    // Relative to the box's top, so the arrow still points at the anchor after the box was pushed:
    // 100 - 8 = 92 in that case.
    box_->arrowY = tip_.Y - y;
    box_->SetNeedsDisplay();
}

void PopoverController::PresentFromRect(const Rect& rect, View* view, unsigned, bool) {
    Window* window = view ? view->GetWindow() : nullptr;
    if (!window) window = &Window::Top();
    // Without a view the rectangle is taken as window coordinates already; a null rectangle
    // becomes an empty one at the origin.
    Rect r = rect.IsNull() ? Rect{} : (view ? view->ConvertRectToView(rect, nullptr) : rect);
    tip_ = {r.MaxX(), r.MidY()};
    catcher_->SetFrame(window->Bounds());
    // The catcher goes in first so that the box lies in front of it and gets the touches inside
    // its own frame.
    window->AddSubview(catcher_);
    window->AddSubview(box_);
    visible_ = true;
    Layout(false);
}

View* PopoverController::PopoverView() const { return box_.get(); }

// Does not call the delegate; only a touch outside does that.
void PopoverController::Dismiss(bool) {
    if (!visible_) return;
    visible_ = false;
    catcher_->RemoveFromSuperview();
    box_->RemoveFromSuperview();
}

void PopoverController::TouchedOutside() {
    if (!visible_) return;
    if (delegate_ && !delegate_->PopoverControllerShouldDismissPopover(*this)) return;
    Dismiss(true);
    // Called once visible_ is false and both views are off the window, so the delegate may present
    // the popover again from here.
    if (delegate_) delegate_->PopoverControllerDidDismissPopover(*this);
}

}  // namespace Platform::UI
