#pragma once
// The retained view tree of the UI stand-in. A view has a frame in its superview (derived from its centre,
// bounds and transform, as on the platform), a tag, subviews in back-to-front order, an autoresizing mask,
// a background colour, alpha, hidden, opaque and user-interaction flags, and optional drawing of its own.
// Drawing is retained: a view that draws (overrides DrawRect, or has a Draw callback) is drawn once into a
// backing picture, and again only after SetNeedsDisplay (or a resize, with ContentMode::Redraw). The tree
// under the top window (Window.h) is composited over the game by the host.
//
// Ownership: a superview owns its subviews (shared: an owner may keep a reference too); the superview
// pointer is a back-reference. Views are made with std::make_shared (timers and touches hold them weakly).
// Everything runs on the main thread.
//
// What it does not do: no layers of their own, no masks or shadows, no gesture recognisers, no
// accessibility.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <cairo.h>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace Platform::UI {

class GraphicsContext;
class View;
class Window;

// The platform's autoresizing flags.
enum Autoresizing : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1,
    FlexibleWidth = 2,
    FlexibleRightMargin = 4,
    FlexibleTopMargin = 8,
    FlexibleHeight = 16,
    FlexibleBottomMargin = 32,
};

// The platform's numbers; Redraw (3) draws again after a resize, the others stretch or place the picture.
enum class ContentMode : int { ScaleToFill = 0, ScaleAspectFit = 1, ScaleAspectFill = 2, Redraw = 3, Center = 4, TopLeft = 9 };

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

// One finger on the UI: its place in the top window's coordinates and the view it began on.
struct Touch {
    uintptr_t Handle = 0;
    TouchPhase Phase = TouchPhase::Began;
    Point WindowLocation;
    Point PreviousWindowLocation;
    int TapCount = 1;
    int64_t TimestampTicks = 0;
    View* TargetView = nullptr;

    // The place in the view's coordinates (the window's with nullptr).
    Point LocationInView(const View* view) const;
    Point PreviousLocationInView(const View* view) const;
};

// The touches of one event: every touch now on the screen, the changed ones carrying the event's phase.
struct Event {
    std::vector<Touch> AllTouches;
    int64_t TimestampTicks = 0;
    // The touches that began on the view.
    std::vector<Touch> TouchesForView(const View* view) const;
};

class View : public std::enable_shared_from_this<View> {
public:
    explicit View(Rect frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry. The frame is the bounding box of the bounds under the transform about the centre; setting
    // it with a non-identity transform is undefined on the platform and here keeps the transform and sets
    // the centre and the bounds' size from the rectangle.
    Rect Frame() const;
    virtual void SetFrame(const Rect& frame);
    Rect Bounds() const { return bounds_; }
    virtual void SetBounds(const Rect& bounds);
    Point Center() const { return center_; }
    virtual void SetCenter(Point center);
    AffineTransform Transform() const { return transform_; }
    virtual void SetTransform(const AffineTransform& t);

    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    // This view when its tag matches, else the first match in its subviews, depth first.
    View* ViewWithTag(int tag);

    // Hierarchy.
    View* Superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& Subviews() const { return subviews_; }
    // Adding a view takes it from its old superview first; it goes to the front.
    void AddSubview(const std::shared_ptr<View>& view);
    void InsertSubview(const std::shared_ptr<View>& view, size_t index);
    void InsertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void InsertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void RemoveFromSuperview();
    void BringSubviewToFront(const View* view);
    void SendSubviewToBack(const View* view);
    bool IsDescendantOf(const View* view) const;
    // The window the view is in, or nullptr.
    Window* GetWindow() const;
    std::shared_ptr<View> SharedFromThis() { return shared_from_this(); }

    // Resizing of subviews when the bounds' size changes.
    unsigned AutoresizingMask() const { return autoresizingMask_; }
    void SetAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool AutoresizesSubviews() const { return autoresizesSubviews_; }
    void SetAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }

    // Appearance. No background colour (nullopt) draws nothing behind the view's content.
    std::optional<Color> BackgroundColor() const { return background_; }
    virtual void SetBackgroundColor(std::optional<Color> c);
    float Alpha() const { return alpha_; }
    virtual void SetAlpha(float alpha);
    bool IsHidden() const { return hidden_; }
    virtual void SetHidden(bool hidden);
    bool IsOpaque() const { return opaque_; }
    void SetOpaque(bool opaque) { opaque_ = opaque; }
    bool ClipsToBounds() const { return clipsToBounds_; }
    void SetClipsToBounds(bool on);
    ContentMode GetContentMode() const { return contentMode_; }
    void SetContentMode(ContentMode mode) { contentMode_ = mode; }
    bool IsUserInteractionEnabled() const { return userInteraction_; }
    void SetUserInteractionEnabled(bool on) { userInteraction_ = on; }
    bool IsMultipleTouchEnabled() const { return multipleTouch_; }
    void SetMultipleTouchEnabled(bool on) { multipleTouch_ = on; }

    // Drawing. DrawRect draws the view's own content in bounds coordinates into the current context;
    // the Draw callback, when set, is called after it.
    void SetNeedsDisplay();
    bool NeedsDisplay() const { return needsDisplay_; }
    std::function<void(View& view, GraphicsContext& g, const Rect& rect)> Draw;
    // Draws the view's content now into the context (the compositor does it; tests may too).
    void DisplayInto(GraphicsContext& g);

    // Layout.
    virtual Size SizeThatFits(Size size) const;
    void SizeToFit();
    void SetNeedsLayout();
    void LayoutIfNeeded();
    virtual void LayoutSubviews() {}

    // Coordinates between this view and another in the same window (nullptr: the window).
    Point ConvertPointToView(Point p, const View* view) const;
    Point ConvertPointFromView(Point p, const View* view) const;
    Rect ConvertRectToView(const Rect& r, const View* view) const;
    Rect ConvertRectFromView(const Rect& r, const View* view) const;

    // Touches. HitTest finds the frontmost descendant (or this view) that takes a touch at the point, in
    // this view's coordinates: hidden views, views at alpha 0.01 or less and views with user interaction
    // off take none, nor do their subviews.
    virtual View* HitTest(Point p, const Event* event);
    virtual bool PointInside(Point p, const Event* event) const;
    // The next responder: the superview (touches a view does not handle go on to it).
    virtual View* NextResponder() const { return superview_; }
    virtual void TouchesBegan(const std::vector<Touch>& touches, const Event& event);
    virtual void TouchesMoved(const std::vector<Touch>& touches, const Event& event);
    virtual void TouchesEnded(const std::vector<Touch>& touches, const Event& event);
    virtual void TouchesCancelled(const std::vector<Touch>& touches, const Event& event);

    // First responder (text fields take the keyboard while they are).
    virtual bool CanBecomeFirstResponder() const { return false; }
    virtual bool BecomeFirstResponder();
    virtual bool ResignFirstResponder();
    bool IsFirstResponder() const;
    // Resigns the first responder inside this view.
    bool EndEditing();

    // For the compositor and animations: the value shown at the current time (animations in flight).
    Rect PresentationBounds() const;
    Point PresentationCenter() const;
    AffineTransform PresentationTransform() const;
    float PresentationAlpha() const;
    std::optional<Color> PresentationBackgroundColor() const;

    // The picture of the content, drawn when needed (nullptr when the view draws nothing).
    cairo_surface_t* BackingSurface(float scale);

    // A class name for descriptions and logs.
    virtual const char* ClassName() const { return "UIView"; }
    std::string Description() const;

protected:
    virtual void DrawRect(GraphicsContext& g, const Rect& rect);
    // Called when something shown changed (redraws of the composite, not of the backing picture).
    void Changed();
    // A subclass hook after the view joined or left a window.
    virtual void DidMoveToWindow() {}
    virtual void DidMoveToSuperview() {}

private:
    friend class Animation;
    friend class Window;
    void ResizeSubviews(Size oldSize);
    void SetSuperview(View* superview);
    void NotifyMovedToWindow();

    Rect bounds_;
    Point center_;
    AffineTransform transform_;
    int tag_ = 0;
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    unsigned autoresizingMask_ = AutoresizingNone;
    bool autoresizesSubviews_ = true;
    std::optional<Color> background_;
    float alpha_ = 1.0f;
    bool hidden_ = false;
    bool opaque_ = true;
    bool clipsToBounds_ = false;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    bool userInteraction_ = true;
    bool multipleTouch_ = false;
    bool needsDisplay_ = true;
    bool needsLayout_ = true;
    bool drawsContent_ = true;  // until a drawing pass shows it draws nothing
    cairo_surface_t* backing_ = nullptr;
    float backingScale_ = 0;
    Size backingSize_;
};

}  // namespace Platform::UI
