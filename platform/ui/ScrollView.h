#pragma once
// A scroll view: its bounds' origin is the content offset; a finger dragging over it scrolls it within
// its content size (no bouncing, no deceleration: it stops where the finger leaves it). The delegate hears
// of scrolling and dragging.
#include "platform/ui/View.h"

namespace Platform::UI {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void ScrollViewDidScroll(ScrollView&) {}
    virtual void ScrollViewWillBeginDragging(ScrollView&) {}
    // Always without deceleration here.
    virtual void ScrollViewDidEndDragging(ScrollView&, bool willDecelerate) {}
    virtual void ScrollViewDidEndDecelerating(ScrollView&) {}
};

// The platform's numbers.
enum class ScrollIndicatorStyle : int { Default = 0, Black = 1, White = 2 };

class ScrollView : public View {
public:
    explicit ScrollView(Rect frame = {});

    Point ContentOffset() const { return Bounds().Origin(); }
    virtual void SetContentOffset(Point offset, bool animated = false);
    Size ContentSize() const { return contentSize_; }
    void SetContentSize(Size size);
    bool IsScrollEnabled() const { return scrollEnabled_; }
    void SetScrollEnabled(bool on) { scrollEnabled_ = on; }
    ScrollIndicatorStyle IndicatorStyle() const { return indicatorStyle_; }
    void SetIndicatorStyle(ScrollIndicatorStyle s) { indicatorStyle_ = s; }
    // Shows the indicators for a moment (one second on the run loop's clock).
    void FlashScrollIndicators();
    bool ShowsIndicators() const { return indicatorsShown_; }
    bool IsDragging() const { return dragging_; }
    bool IsTracking() const { return tracking_; }

    ScrollViewDelegate* ScrollDelegate() const { return scrollDelegate_; }
    void SetScrollDelegate(ScrollViewDelegate* d) { scrollDelegate_ = d; }

    // The furthest offset the content size allows.
    Point MaxContentOffset() const;

    void TouchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void TouchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void TouchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void TouchesCancelled(const std::vector<Touch>& touches, const Event& event) override;
    const char* ClassName() const override { return "UIScrollView"; }

    // A move of more than this many points from the touch-down starts a drag.
    static constexpr float DragThreshold = 8;

protected:
    // Subclasses hear of touches that stayed taps or turned into drags.
    virtual void DidScroll() {}
    virtual void DrawScrollIndicators(GraphicsContext& g);
    void DrawRect(GraphicsContext& g, const Rect& rect) override;

private:
    Size contentSize_;
    bool scrollEnabled_ = true;
    ScrollIndicatorStyle indicatorStyle_ = ScrollIndicatorStyle::Default;
    bool indicatorsShown_ = false;
    uint64_t indicatorTimer_ = 0;
    bool tracking_ = false;
    bool dragging_ = false;
    Point touchStart_;
    Point offsetStart_;
    ScrollViewDelegate* scrollDelegate_ = nullptr;
};

}  // namespace Platform::UI
