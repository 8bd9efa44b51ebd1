/*
 * Maintains a tree of views: geometry, coordinate conversion, layout, drawing into cached
 * surfaces, hit testing and the first responder. A superview owns its subviews through shared
 * pointers and they point back with plain ones, so insertion and removal must keep both sides in
 * step. Bounds, centre and transform are stored, and the frame is derived from them. Setters of
 * animated values read the value now on screen, store the new one and hand both to
 * Animation::Record; Changed then marks the window dirty.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/Animation.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"

namespace Platform::UI {

namespace {

// One axis of the autoresizing rule: the flexible parts share the change of the superview's size in
// proportion to their sizes (equally when those are all zero).
void ResizeAxis(float& origin, float& size, float oldSuper, float newSuper, bool flexLead, bool flexSize, bool flexTrail) {
    const float delta = newSuper - oldSuper;
    if (delta == 0 || !(flexLead || flexSize || flexTrail)) return;
    // The trailing margin is not stored, so its share is simply not applied. If the superview
    // grows from 100 to 120 around a view at 10 with size 60 and both margins flexible, the
    // margins are 10 and 30: the origin moves by 5 and the other 15 falls to the trailing side.
    const float lead = origin, trail = oldSuper - origin - size;
    const float parts[3] = {flexLead ? lead : 0, flexSize ? size : 0, flexTrail ? trail : 0};
    const int count = int(flexLead) + int(flexSize) + int(flexTrail);
    const float sum = parts[0] + parts[1] + parts[2];
    auto share = [&](int i, bool flexible) {
        if (!flexible) return 0.0f;
        // The equal split also avoids a division by zero, and covers a negative sum, as when the
        // view overhangs its superview. count is at least 1 because of the early return.
        return sum > 0 ? delta * parts[i] / sum : delta / float(count);
    };
    origin += share(0, flexLead);
    size += share(1, flexSize);
}

// The transform acts about the centre of the bounds, which lands on Center() in the superview.
// With bounds {0, 0, 40, 20}, centre (50, 50) and no transform, (0, 0) becomes (30, 40).
Point ToSuper(const View& v, Point p) {
    const Rect b = v.Bounds();
    Point local{p.X - (b.X + b.Width / 2), p.Y - (b.Y + b.Height / 2)};
    Point q = v.Transform().Apply(local);
    return {q.X + v.Center().X, q.Y + v.Center().Y};
}

// Undoes ToSuper in reverse order. Both use the stored values, not the animated ones on screen.
Point FromSuper(const View& v, Point q) {
    const Rect b = v.Bounds();
    Point local = v.Transform().Invert().Apply(Point{q.X - v.Center().X, q.Y - v.Center().Y});
    return {local.X + b.X + b.Width / 2, local.Y + b.Y + b.Height / 2};
}

Point ToRoot(const View* v, Point p) {
    // Stops at the view without a superview, so the root's own centre and transform are not
    // applied.
    for (; v && v->Superview(); v = v->Superview()) p = ToSuper(*v, p);
    return p;
}

Point FromRoot(const View* v, Point p) {
    if (!v) return p;
    // The path is collected going up but has to be applied from the root down. A null view leaves
    // the point in root coordinates.
    std::vector<const View*> chain;
    for (; v && v->Superview(); v = v->Superview()) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = FromSuper(**it, p);
    return p;
}

}  // namespace

Point Touch::LocationInView(const View* view) const { return FromRoot(view, WindowLocation); }
Point Touch::PreviousLocationInView(const View* view) const { return FromRoot(view, PreviousWindowLocation); }

std::vector<Touch> Event::TouchesForView(const View* view) const {
    std::vector<Touch> out;
    for (const Touch& t : AllTouches)
        if (t.TargetView == view) out.push_back(t);
    return out;
}

// The bounds start at (0, 0) whatever the frame's origin: {10, 20, 100, 50} gives the centre (60,
// 45).
View::View(Rect frame)
    : bounds_{0, 0, frame.Width, frame.Height}, center_{frame.X + frame.Width / 2, frame.Y + frame.Height / 2} {}

View::~View() {
    Animation::Forget(this);
    // Subviews held elsewhere can outlive this view, so their plain back pointers must be cleared.
    for (auto& s : subviews_) s->superview_ = nullptr;
    if (backing_) cairo_surface_destroy(backing_);
}

// The box around the transformed bounds, moved to the centre. The bounds' origin has no effect on
// it.
Rect View::Frame() const {
    Rect local{-bounds_.Width / 2, -bounds_.Height / 2, bounds_.Width, bounds_.Height};
    Rect r = transform_.IsIdentity() ? local : transform_.Apply(local);
    return r.Offset(center_.X, center_.Y);
}

void View::SetFrame(const Rect& frame) {
    if (!std::isfinite(frame.X) || !std::isfinite(frame.Y) || !std::isfinite(frame.Width) || !std::isfinite(frame.Height))
        return;  // the platform refuses such frames
    SetCenter({frame.X + frame.Width / 2, frame.Y + frame.Height / 2});
    // Under a transform the frame is the transformed bounds' box: a quarter turn swaps the sides.
    Size size{frame.Width, frame.Height};
    if (!transform_.IsIdentity()) {
        AffineTransform linear = transform_;
        // Only the size of the box is wanted, so the translation is dropped. After a quarter turn,
        // a 100 x 50 frame gives 50 x 100 bounds.
        linear.Tx = linear.Ty = 0;
        size = linear.Invert().Apply(Rect{0, 0, frame.Width, frame.Height}).GetSize();
    }
    // The bounds' origin is kept, so setting a frame does not shift the view's content
    // coordinates.
    SetBounds({bounds_.X, bounds_.Y, size.Width, size.Height});
}

void View::SetBounds(const Rect& bounds) {
    if (bounds == bounds_) return;
    const Size oldSize = bounds_.GetSize();
    // Must be read before bounds_ changes: with no animation running, PresentationBounds returns
    // bounds_ itself.
    const Rect shown = PresentationBounds();
    float from[4] = {shown.X, shown.Y, shown.Width, shown.Height};
    float to[4] = {bounds.X, bounds.Y, bounds.Width, bounds.Height};
    bounds_ = bounds;
    Animation::Record(this, Animation::Property::Bounds, from, to, 4);
    // A move of the origin alone needs no layout. On a new size the masks are applied first, so a
    // later LayoutSubviews has the last word on the subviews' frames.
    if (oldSize != bounds.GetSize()) {
        if (contentMode_ == ContentMode::Redraw) SetNeedsDisplay();
        if (autoresizesSubviews_) ResizeSubviews(oldSize);
        SetNeedsLayout();
    }
    Changed();
}

void View::SetCenter(Point center) {
    if (center == center_) return;
    const Point shown = PresentationCenter();
    float from[2] = {shown.X, shown.Y};
    float to[2] = {center.X, center.Y};
    center_ = center;
    Animation::Record(this, Animation::Property::Center, from, to, 2);
    Changed();
}

void View::SetTransform(const AffineTransform& t) {
    const AffineTransform shown = PresentationTransform();
    float from[6] = {shown.A, shown.B, shown.C, shown.D, shown.Tx, shown.Ty};
    float to[6] = {t.A, t.B, t.C, t.D, t.Tx, t.Ty};
    transform_ = t;
    Animation::Record(this, Animation::Property::Transform, from, to, 6);
    Changed();
}

// bounds_ must already hold the new size. SetFrame leads back to SetBounds on the subview, so the
// change carries on down the tree.
void View::ResizeSubviews(Size oldSize) {
    const Size newSize = bounds_.GetSize();
    for (auto& s : subviews_) {
        const unsigned m = s->autoresizingMask_;
        if (m == AutoresizingNone) continue;
        Rect f = s->Frame();
        ResizeAxis(f.X, f.Width, oldSize.Width, newSize.Width, m & FlexibleLeftMargin, m & FlexibleWidth, m & FlexibleRightMargin);
        ResizeAxis(f.Y, f.Height, oldSize.Height, newSize.Height, m & FlexibleTopMargin, m & FlexibleHeight, m & FlexibleBottomMargin);
        s->SetFrame(f);
    }
}

// Searches depth first, starting with this view, so among duplicate tags the first in that order
// wins.
View* View::ViewWithTag(int tag) {
    if (tag_ == tag) return this;
    for (auto& s : subviews_)
        if (View* found = s->ViewWithTag(tag)) return found;
    return nullptr;
}

// Sets only the back pointer and sends the notifications; the caller changes the superview's list
// first, so that handlers see a consistent tree.
void View::SetSuperview(View* superview) {
    superview_ = superview;
    DidMoveToSuperview();
    NotifyMovedToWindow();
}

void View::NotifyMovedToWindow() {
    DidMoveToWindow();
    for (auto& s : subviews_) s->NotifyMovedToWindow();
}

void View::AddSubview(const std::shared_ptr<View>& view) { InsertSubview(view, subviews_.size()); }

void View::InsertSubview(const std::shared_ptr<View>& view, size_t index) {
    // Adding a view to itself or to one of its descendants would make a cycle.
    if (!view || view.get() == this || IsDescendantOf(view.get())) return;
    // The argument may refer to an element of a subview list that is about to be erased, so a copy
    // is needed.
    std::shared_ptr<View> keep = view;
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        const size_t old = size_t(it - subviews_.begin());
        subviews_.erase(it);
        // The index counts positions before the removal. Moving A to 2 in [A, B, C] becomes an
        // insertion at 1 and gives [B, A, C]. Such a reordering sends no move notifications.
        if (index > old) --index;
        subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), keep);
        Changed();
        return;
    }
    if (view->superview_) view->RemoveFromSuperview();
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), keep);
    keep->SetSuperview(this);
    Changed();
}

void View::InsertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [sibling](auto& s) { return s.get() == sibling; });
    // An unknown sibling puts the view in front of all the others; InsertSubviewBelow puts it at
    // the back instead.
    InsertSubview(view, it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()) + 1);
}

void View::InsertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [sibling](auto& s) { return s.get() == sibling; });
    InsertSubview(view, it == subviews_.end() ? 0 : size_t(it - subviews_.begin()));
}

void View::RemoveFromSuperview() {
    View* parent = superview_;
    if (!parent) return;
    // The window is found through the superview chain, so ForgetView and the dirty mark must come
    // before the view is detached.
    if (Window* w = GetWindow()) w->ForgetView(this);
    parent->Changed();
    auto keep = shared_from_this();  // the view may be owned only by its superview
    auto& list = parent->subviews_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](auto& s) { return s.get() == this; }), list.end());
    SetSuperview(nullptr);
}

void View::BringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [view](auto& s) { return s.get() == view; });
    if (it == subviews_.end()) return;
    // Erasing invalidates the iterator and drops the list's reference, so the pointer is copied
    // first.
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
    Changed();
}

void View::SendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [view](auto& s) { return s.get() == view; });
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
    Changed();
}

bool View::IsDescendantOf(const View* view) const {
    for (const View* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

// Climbs to the root, which is a Window only when the tree is attached to one; otherwise the
// result is null. A Window returns itself.
Window* View::GetWindow() const {
    const View* v = this;
    while (v->superview_) v = v->superview_;
    return dynamic_cast<Window*>(const_cast<View*>(v));
}

void View::SetBackgroundColor(std::optional<Color> c) {
    if (c == background_) return;
    // For the animation a missing colour counts as clear, giving it two end points; background_
    // itself still records that there is none.
    const Color shown = PresentationBackgroundColor().value_or(Color::Clear());
    const Color target = c.value_or(Color::Clear());
    float from[4] = {shown.R, shown.G, shown.B, shown.A};
    float to[4] = {target.R, target.G, target.B, target.A};
    background_ = c;
    Animation::Record(this, Animation::Property::Background, from, to, 4);
    Changed();
}

void View::SetAlpha(float alpha) {
    // NaN and infinities become fully opaque, since clamp cannot bring NaN into range.
    alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
    float from = PresentationAlpha();
    alpha_ = alpha;
    Animation::Record(this, Animation::Property::Alpha, &from, &alpha, 1);
    Changed();
}

void View::SetHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    Changed();
}

void View::SetClipsToBounds(bool on) {
    clipsToBounds_ = on;
    Changed();
}

// Only sets the flag; the drawing waits until BackingSurface is next called.
void View::SetNeedsDisplay() {
    needsDisplay_ = true;
    Changed();
}

void View::Changed() {
    if (Window* w = GetWindow()) w->MarkDirty();
}

// Reaching this base version means the view draws nothing itself. An override that does not call
// it leaves drawsContent_ true, as DisplayInto set it.
void View::DrawRect(GraphicsContext&, const Rect&) { drawsContent_ = false; }

void View::DisplayInto(GraphicsContext& g) {
    needsDisplay_ = false;
    drawsContent_ = true;
    DrawRect(g, bounds_);
    if (Draw) {
        // A Draw callback counts as content even when the base DrawRect has just cleared the flag.
        drawsContent_ = true;
        Draw(*this, g, bounds_);
    }
}

// The view keeps ownership of the surface, which stays valid until it is rebuilt or the view is
// destroyed. Null means there is nothing to show.
cairo_surface_t* View::BackingSurface(float scale) {
    // The small subtraction stops float error from adding a pixel: 100.0002 gives 100, while 33.3
    // still rounds up to 34.
    const int pw = int(std::ceil(std::max(bounds_.Width, 0.0f) * scale - 0.001f));
    const int ph = int(std::ceil(std::max(bounds_.Height, 0.0f) * scale - 0.001f));
    // A new size does not by itself cause a redraw; SetBounds asks for one only under
    // ContentMode::Redraw.
    if (!needsDisplay_ && scale == backingScale_) return drawsContent_ ? backing_ : nullptr;
    // A view known to draw nothing need not be tried again at another scale.
    if (!needsDisplay_ && !drawsContent_) return nullptr;
    if (backing_) cairo_surface_destroy(backing_);
    backing_ = nullptr;
    backingScale_ = scale;
    if (pw <= 0 || ph <= 0) {
        needsDisplay_ = false;
        return nullptr;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    // Puts the bounds' origin at the surface's top left corner, so DrawRect can work in bounds
    // coordinates. It follows the scale and is therefore in points.
    cairo_translate(cr, -bounds_.X, -bounds_.Y);
    {
        // The inner scope ends the GraphicsContext before the cairo context it was given is
        // destroyed.
        GraphicsContext g(cr);
        DisplayInto(g);
    }
    cairo_destroy(cr);
    // Whether a view has content is known only after drawing, so an unused surface is thrown away
    // here and backing_ stays null.
    if (!drawsContent_) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // Cairo requires a flush before the pixels of a surface are accessed directly.
    cairo_surface_flush(s);
    backing_ = s;
    backingSize_ = bounds_.GetSize();
    return backing_;
}

// Returns the current size, so SizeToFit has an effect only where a subclass overrides this.
Size View::SizeThatFits(Size) const { return bounds_.GetSize(); }

void View::SizeToFit() {
    const Size s = SizeThatFits(bounds_.GetSize());
    const Rect f = Frame();
    SetFrame({f.X, f.Y, s.Width, s.Height});
}

void View::SetNeedsLayout() { needsLayout_ = true; Changed(); }

void View::LayoutIfNeeded() {
    if (needsLayout_) {
        // Cleared before the call, so a SetNeedsLayout made inside LayoutSubviews is kept for the
        // next pass.
        needsLayout_ = false;
        LayoutSubviews();
    }
    // Layout code may add or remove subviews; an index checked on each turn and an owning copy
    // survive that, where an iterator might not.
    for (size_t i = 0; i < subviews_.size(); ++i) {
        auto keep = subviews_[i];
        keep->LayoutIfNeeded();
    }
}

// Goes through the root, so the result is meaningful only when both views share one tree. A null
// view stands for root coordinates.
Point View::ConvertPointToView(Point p, const View* view) const { return FromRoot(view, ToRoot(this, p)); }
Point View::ConvertPointFromView(Point p, const View* view) const { return FromRoot(this, ToRoot(view, p)); }

namespace {
template <typename Convert>
Rect ConvertCorners(const Rect& r, Convert convert) {
    // Under a rotation any corner can become an extreme, so all four are converted and the box
    // around them is returned.
    const Point p[4] = {convert(Point{r.MinX(), r.MinY()}), convert(Point{r.MaxX(), r.MinY()}),
                        convert(Point{r.MinX(), r.MaxY()}), convert(Point{r.MaxX(), r.MaxY()})};
    float x0 = p[0].X, x1 = p[0].X, y0 = p[0].Y, y1 = p[0].Y;
    for (const Point& q : p) x0 = std::min(x0, q.X), x1 = std::max(x1, q.X), y0 = std::min(y0, q.Y), y1 = std::max(y1, q.Y);
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

Rect View::ConvertRectToView(const Rect& r, const View* view) const {
    return ConvertCorners(r, [&](Point p) { return ConvertPointToView(p, view); });
}

Rect View::ConvertRectFromView(const Rect& r, const View* view) const {
    return ConvertCorners(r, [&](Point p) { return ConvertPointFromView(p, view); });
}

bool View::PointInside(Point p, const Event*) const { return bounds_.Contains(p); }

// Tries subviews from last to first because the last one is in front. A point outside this view
// ends the search, so parts of subviews beyond its bounds cannot be hit unless PointInside is
// overridden.
View* View::HitTest(Point p, const Event* event) {
    if (hidden_ || !userInteraction_ || alpha_ <= 0.01f) return nullptr;
    if (!PointInside(p, event)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        std::shared_ptr<View> s = *it;
        if (View* hit = s->HitTest(FromSuper(*s, p), event)) return hit;
    }
    return this;
}

// Touches climb the responder chain by default; an override that does not call the base version
// stops them there.
void View::TouchesBegan(const std::vector<Touch>& t, const Event& e) {
    if (View* next = NextResponder()) next->TouchesBegan(t, e);
}
void View::TouchesMoved(const std::vector<Touch>& t, const Event& e) {
    if (View* next = NextResponder()) next->TouchesMoved(t, e);
}
void View::TouchesEnded(const std::vector<Touch>& t, const Event& e) {
    if (View* next = NextResponder()) next->TouchesEnded(t, e);
}
void View::TouchesCancelled(const std::vector<Touch>& t, const Event& e) {
    if (View* next = NextResponder()) next->TouchesCancelled(t, e);
}

bool View::BecomeFirstResponder() {
    Window* w = GetWindow();
    if (!w || !CanBecomeFirstResponder()) return false;
    if (w->firstResponder_ == this) return true;
    // The call is virtual, so a text field can consult its delegate and refuse, in which case
    // nothing changes.
    if (w->firstResponder_ && !w->firstResponder_->ResignFirstResponder()) return false;
    w->SetFirstResponder(this);
    return true;
}

bool View::ResignFirstResponder() {
    Window* w = GetWindow();
    if (w && w->firstResponder_ == this) w->SetFirstResponder(nullptr);
    return true;
}

bool View::IsFirstResponder() const {
    Window* w = GetWindow();
    return w && w->firstResponder_ == this;
}

// Having nothing to end counts as success. This view itself is included, since IsDescendantOf
// starts with the view it is called on.
bool View::EndEditing() {
    Window* w = GetWindow();
    if (!w || !w->firstResponder_ || !w->firstResponder_->IsDescendantOf(this)) return true;
    return w->firstResponder_->ResignFirstResponder();
}

// Gives the animated value if there is one, otherwise the stored one. The setters start new
// animations from it, so a change made midway continues from what is on screen.
Rect View::PresentationBounds() const {
    float v[4];
    if (Animation::Presentation(this, Animation::Property::Bounds, v, 4)) return {v[0], v[1], v[2], v[3]};
    return bounds_;
}

Point View::PresentationCenter() const {
    float v[2];
    if (Animation::Presentation(this, Animation::Property::Center, v, 2)) return {v[0], v[1]};
    return center_;
}

AffineTransform View::PresentationTransform() const {
    float v[6];
    if (Animation::Presentation(this, Animation::Property::Transform, v, 6)) return {v[0], v[1], v[2], v[3], v[4], v[5]};
    return transform_;
}

float View::PresentationAlpha() const {
    float v;
    if (Animation::Presentation(this, Animation::Property::Alpha, &v, 1)) return v;
    return alpha_;
}

std::optional<Color> View::PresentationBackgroundColor() const {
    float v[4];
    if (Animation::Presentation(this, Animation::Property::Background, v, 4)) return Color{v[0], v[1], v[2], v[3]};
    return background_;
}

std::string View::Description() const {
    char buffer[160];
    const Rect f = Frame();
    // snprintf cuts a longer description to 159 characters and still terminates it.
    std::snprintf(buffer, sizeof buffer, "<%s: %p; frame = (%g %g; %g %g); tag = %d>", ClassName(),
                  static_cast<const void*>(this), f.X, f.Y, f.Width, f.Height, tag_);
    return buffer;
}

}  // namespace Platform::UI
