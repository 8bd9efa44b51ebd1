#pragma once
// Views of the host's windowing stand-in: a frame in points, touches in the view's own coordinates.
#include <cstdint>
#include <vector>

namespace Platform {

struct RectF {
    float X = 0, Y = 0, Width = 0, Height = 0;
    friend bool operator==(const RectF&, const RectF&) = default;
};

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

// One finger. Positions are screen points as the user sees them (the interface orientation's frame).
struct Touch {
    uintptr_t Handle = 0;  // stable for the touch's lifetime
    TouchPhase Phase = TouchPhase::Began;
    float X = 0, Y = 0;
    double Time = -1.0;  // when the host took the event, in seconds on HostClock; negative when unknown
};

class ViewController;

class View {
public:
    explicit View(RectF frame) : frame_(frame), bounds_{0, 0, frame.Width, frame.Height} {}
    virtual ~View() = default;

    RectF Frame() const { return frame_; }
    RectF Bounds() const { return bounds_; }
    virtual void SetBounds(RectF bounds);
    virtual void SetCenter(float x, float y) { centerX_ = x, centerY_ = y; }
    // Quarter turns of the view's transform; 0 is the identity.
    virtual void SetTransform(int quarterTurns) { quarterTurns_ = quarterTurns; }
    int Transform() const { return quarterTurns_; }

    bool MultipleTouchEnabled = false;
    // Set for a window's root view: the platform turns it with the interface.
    bool RotatesWithInterface = false;
    ViewController* Controller = nullptr;

    // The touch's position in this view's coordinates, in points.
    void LocationInView(const Touch& touch, float& x, float& y) const;

    // Each gets every touch of the event (the changed ones carry the event's phase).
    virtual void TouchesBegan(const std::vector<Touch>&) {}
    virtual void TouchesMoved(const std::vector<Touch>&) {}
    virtual void TouchesEnded(const std::vector<Touch>&) {}
    virtual void TouchesCancelled(const std::vector<Touch>&) {}
    virtual void LayoutSubviews() {}

private:
    RectF frame_;
    RectF bounds_;
    float centerX_ = 0, centerY_ = 0;
    int quarterTurns_ = 0;
};

// Screen points in the interface orientation to portrait screen points, for a view that does not turn.
void InterfaceToPortrait(int interfaceOrientation, float screenWidth, float screenHeight, float ix, float iy,
                         float& px, float& py);

}  // namespace Platform
