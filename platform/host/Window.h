#pragma once
// The window: a root view controller or plain subviews; turns the interface when asked.
#include <vector>

#include "platform/host/View.h"
#include "platform/host/ViewController.h"

namespace Platform {

// The main screen: bounds in points (portrait) and scale, from the device facts.
struct Screen {
    static RectF MainBounds();
    static float MainScale();
};

class Window {
public:
    explicit Window(RectF bounds);
    ~Window();

    RectF Bounds() const { return bounds_; }
    void SetRootViewController(ViewController* controller);
    ViewController* RootViewController() const { return root_; }
    void AddSubview(View* view);
    void MakeKeyAndVisible();
    bool IsVisible() const { return visible_; }

    static Window* KeyWindow();

    // Turns the interface to the orientation when the application and the controller allow it.
    // Returns whether it turned.
    bool RotateInterface(int orientation);
    // The rotate key: the other orientation of the same kind (landscape right <-> left, portrait <-> upside down).
    bool RotateToNext();

    static constexpr double RotationDuration = 0.3;

private:
    ViewController* RotationController() const;
    bool Allows(ViewController* controller, int orientation) const;
    void SizeHostWindow() const;

    RectF bounds_;
    ViewController* root_ = nullptr;
    std::vector<View*> subviews_;
    bool visible_ = false;
};

}  // namespace Platform
