/*
 * Draws the view tree through Cairo and carries touches and keys to the views in it. RenderView
 * paints a view and then recurses into its subviews, reading presentation values so that a running
 * animation shows. RouteTouch picks a view when a touch begins and keeps it in held_, so later
 * phases find it by handle and not by position. Keys and text act on firstResponder_ only while it
 * is a TextField. The one top window sits in TopSlot and is made by the first call to TopShared.
 */
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/host/DeviceFacts.h"
#include "platform/host/HostClock.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/TextField.h"

namespace Platform::UI {

namespace {

// Never destroyed: views going away at exit would reach animations and the run loop after them.
std::shared_ptr<Window>& TopSlot() {
    static auto* top = new std::shared_ptr<Window>();
    return *top;
}

// The characters of the script's key names on a US keyboard: without and with shift.
bool CharacterForKey(const std::string& name, bool shift, std::string& out) {
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
        out = std::string(1, shift ? name[0] : char(name[0] - 'A' + 'a'));
        return true;
    }
    // The digit is the index into the shifted row: "D2" with shift gives shifted[2], which is "@".
    if (name.size() == 2 && name[0] == 'D' && name[1] >= '0' && name[1] <= '9') {
        static const char shifted[] = ")!@#$%^&*(";
        out = std::string(1, shift ? shifted[name[1] - '0'] : name[1]);
        return true;
    }
    // Shift makes no difference here: "NumPad7" gives "7" either way.
    if (name.size() == 7 && name.rfind("NumPad", 0) == 0 && name[6] >= '0' && name[6] <= '9') {
        out = std::string(1, name[6]);
        return true;
    }
    static const std::map<std::string, std::pair<const char*, const char*>> others = {
        {"Space", {" ", " "}},          {"OemPeriod", {".", ">"}},    {"OemComma", {",", "<"}},
        {"OemMinus", {"-", "_"}},       {"OemPlus", {"=", "+"}},      {"OemQuestion", {"/", "?"}},
        {"OemSemicolon", {";", ":"}},   {"OemQuotes", {"'", "\""}},   {"OemTilde", {"`", "~"}},
        {"OemOpenBrackets", {"[", "{"}}, {"OemCloseBrackets", {"]", "}"}}, {"OemPipe", {"\\", "|"}},
        {"Decimal", {".", "."}},        {"Add", {"+", "+"}},          {"Subtract", {"-", "-"}},
        {"Multiply", {"*", "*"}},       {"Divide", {"/", "/"}},
    };
    auto found = others.find(name);
    // An unknown name leaves out untouched, and KeyByName then reports the key as not taken.
    if (found == others.end()) return false;
    out = shift ? found->second.second : found->second.first;
    return true;
}

void RenderView(cairo_t* cr, View& v, float scale) {
    if (v.IsHidden()) return;
    const float alpha = v.PresentationAlpha();
    if (alpha <= 0.0f) return;
    const Rect b = v.PresentationBounds();
    const Point c = v.PresentationCenter();
    const AffineTransform t = v.PresentationTransform();
    cairo_save(cr);
    // The transform turns and scales about the view's centre, so the origin goes there first and
    // moves back by half the size afterwards. With centre (100, 50), size 40 x 20 and no
    // transform, the top left corner lands at (80, 40).
    cairo_translate(cr, c.X, c.Y);
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.A, t.B, t.C, t.D, t.Tx, t.Ty);
    cairo_transform(cr, &m);
    cairo_translate(cr, -b.Width / 2, -b.Height / 2);
    const bool group = alpha < 1.0f;
    // A translucent view is painted with its whole subtree into a group and blended once. Applying
    // alpha to each part instead would let overlapping subviews show through one another.
    if (group) cairo_push_group(cr);
    if (v.ClipsToBounds()) {
        cairo_rectangle(cr, 0, 0, b.Width, b.Height);
        cairo_clip(cr);
    }
    if (auto bg = v.PresentationBackgroundColor(); bg && bg->A > 0) {
        cairo_set_source_rgba(cr, bg->R, bg->G, bg->B, bg->A);
        cairo_rectangle(cr, 0, 0, b.Width, b.Height);
        cairo_fill(cr);
    }
    if (cairo_surface_t* content = v.BackingSurface(scale)) {
        const int pw = cairo_image_surface_get_width(content), ph = cairo_image_surface_get_height(content);
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, b.Width, b.Height);
        cairo_clip(cr);
        const Rect model = v.Bounds();
        // The picture was drawn at the model size; a size in flight stretches it.
        const double sx = model.Width > 0 ? b.Width / model.Width : 1, sy = model.Height > 0 ? b.Height / model.Height : 1;
        // The picture has scale pixels to a point. At scale 2, a model width of 100 animated to
        // 150 gives 1.5 / 2 = 0.75, so the 200 pixels cover 150 points. A zero model size keeps
        // the factor at 1 instead of dividing by zero.
        cairo_scale(cr, sx / scale, sy / scale);
        cairo_set_source_surface(cr, content, 0, 0);
        (void)pw, (void)ph;
        cairo_paint(cr);
        cairo_restore(cr);
    }
    // Subviews are placed in bounds coordinates, so the bounds origin acts as the scroll offset: a
    // Y of 30 moves them up by 30. The background and the view's own picture are painted before
    // this and stay put.
    cairo_translate(cr, -b.X, -b.Y);
    // A copy: drawing may change the tree (a drawing pass that adds a label).
    std::vector<std::shared_ptr<View>> subviews = v.Subviews();
    // Later subviews paint over earlier ones.
    for (auto& s : subviews) RenderView(cr, *s, scale);
    if (group) {
        // Popping the group also restores the graphics state from before the push, which drops the
        // clip and the scroll offset set inside it.
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

bool Shows(const View& v) {
    if (v.IsHidden() || v.PresentationAlpha() <= 0.0f) return false;
    return true;
}

}  // namespace

Window::Window(Rect frame) : View(frame) { SetOpaque(false); }

Window::~Window() = default;

Window& Window::Top() { return *TopShared(); }

std::shared_ptr<Window> Window::TopShared() {
    auto& top = TopSlot();
    if (!top) {
        const auto& f = DeviceFacts::Current();
        top = std::make_shared<Window>(Rect{0, 0, float(f.ScreenWidthPoints), float(f.ScreenHeightPoints)});
        // The slot is already filled here, so a call to Top from within Install would get this
        // window and not make a second one. After ResetTop, the next call makes a new window and
        // installs again.
        Compositor::Install();
    }
    return top;
}

Window* Window::TopIfMade() { return TopSlot().get(); }

void Window::ResetTop() { TopSlot().reset(); }

void Window::ForgetView(View* view) {
    // firstResponder_ is a plain pointer and must not outlive its view.
    if (firstResponder_ && firstResponder_->IsDescendantOf(view)) {
        View* responder = firstResponder_;
        responder->ResignFirstResponder();
        // Resigning may itself change the first responder, so the pointer is cleared only if it
        // still names the old one.
        if (firstResponder_ == responder) firstResponder_ = nullptr;
    }
}

bool Window::HoldsTouch(uintptr_t handle) const {
    return std::any_of(held_.begin(), held_.end(), [handle](const Held& h) { return h.Handle == handle; });
}

bool Window::RouteTouch(uintptr_t handle, TouchPhase phase, Point p) {
    const int64_t now = HostClock::NowTicks();
    auto found = std::find_if(held_.begin(), held_.end(), [handle](const Held& h) { return h.Handle == handle; });
    if (phase == TouchPhase::Began) {
        if (found != held_.end()) {
            // A touch that began again without ending: the old one is cancelled first.
            RouteTouch(handle, TouchPhase::Cancelled, found->Last.WindowLocation);
        }
        Event probe;
        probe.TimestampTicks = now;
        View* hit = HitTest(p, &probe);
        if (!hit || hit == this) return false;  // the window itself is not a view that takes touches
        Touch t;
        t.Handle = handle;
        t.Phase = TouchPhase::Began;
        t.WindowLocation = t.PreviousWindowLocation = p;
        t.TimestampTicks = now;
        t.TargetView = hit;
        // The target is held weakly: a touch does not keep its view alive. Adding the entry before
        // AllTouches is built puts the new touch in that list too.
        held_.push_back({handle, hit->weak_from_this(), t});
        Event e;
        e.TimestampTicks = now;
        for (const Held& h : held_) e.AllTouches.push_back(h.Last);
        // The handler may take the view out of the tree, so this reference keeps it alive until
        // the call returns.
        std::shared_ptr<View> keep = hit->shared_from_this();
        hit->TouchesBegan({t}, e);
        return true;
    }
    if (found == held_.end()) return false;
    Touch t = found->Last;
    // The last known place becomes the previous one: a touch held at (10, 10) that moves to (10,
    // 25) reports both, and the handler can take the difference.
    t.PreviousWindowLocation = t.WindowLocation;
    t.WindowLocation = p;
    t.Phase = phase;
    t.TimestampTicks = now;
    found->Last = t;
    std::shared_ptr<View> target = found->Target.lock();
    Event e;
    e.TimestampTicks = now;
    for (const Held& h : held_) e.AllTouches.push_back(h.Last);
    // AllTouches is filled before this, so it still lists the touch that is ending. The entry goes
    // before the handler runs, so a nested call no longer finds it.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) held_.erase(found);
    // The view is gone, but the touch still counts as taken; otherwise the game would receive the
    // rest of a touch it never saw begin.
    if (!target) return true;
    t.TargetView = target.get();
    switch (phase) {
    case TouchPhase::Moved:
    case TouchPhase::Stationary: target->TouchesMoved({t}, e); break;
    case TouchPhase::Ended: target->TouchesEnded({t}, e); break;
    default: target->TouchesCancelled({t}, e); break;
    }
    return true;
}

void Window::CancelTouches() {
    // RouteTouch erases from held_ as it cancels, so the loop walks a copy. A handle that a
    // handler has already ended is simply not found.
    std::vector<Held> held = held_;
    for (const Held& h : held) RouteTouch(h.Handle, TouchPhase::Cancelled, h.Last.WindowLocation);
}

bool Window::InsertText(const std::string& text) {
    // The cast gives null both for no responder and for one that is not a text field.
    auto* field = dynamic_cast<TextField*>(firstResponder_);
    if (!field) return false;
    field->InsertText(text);
    return true;
}

bool Window::KeyByName(const std::string& name, bool down) {
    if (name == "LeftShift" || name == "RightShift") {
        // Shift is tracked even without a text field, so a shift already held counts once a field
        // becomes first responder.
        shiftDown_ = down;
        return dynamic_cast<TextField*>(firstResponder_) != nullptr;
    }
    auto* field = dynamic_cast<TextField*>(firstResponder_);
    if (!field) return false;
    // Text goes in on the press; the release is taken but changes nothing.
    if (!down) return true;
    std::shared_ptr<View> keep = field->shared_from_this();
    if (name == "Back") {
        field->DeleteBackward();
        return true;
    }
    if (name == "Enter") {
        field->PressReturn();
        return true;
    }
    std::string ch;
    if (CharacterForKey(name, shiftDown_, ch)) {
        field->InsertText(ch);
        return true;
    }
    // Function, arrow and other keys are not the text field's.
    return false;
}

bool Window::ShowsAnything() const {
    if (!Shows(*this)) return false;
    if (BackgroundColor() && BackgroundColor()->A > 0) return true;
    // Only direct subviews are looked at: a shown subview counts even if it is empty.
    return std::any_of(Subviews().begin(), Subviews().end(), [](const std::shared_ptr<View>& s) { return Shows(*s); });
}

void Window::Render(cairo_t* cr, float scale) {
    // Layout runs first so that the views are drawn at their current places. The window must be
    // owned by a shared_ptr, since shared_from_this throws without one.
    LayoutIfNeeded();
    // The window draws at its place: its own origin is the screen's.
    std::shared_ptr<View> keep = shared_from_this();
    RenderView(cr, *this, scale);
}

}  // namespace Platform::UI
