/*
 * Holds the view code that needs the application or the controller: layout on resize, mapping
 * touches from interface to portrait coordinates, and creating a controller's view on first use.
 */
#include "platform/host/View.h"

#include "platform/host/Application.h"
#include "platform/host/ViewController.h"

namespace Platform {

void View::SetBounds(RectF bounds) {
    // A change of origin alone does not lay out the subviews.
    bool resized = bounds.Width != bounds_.Width || bounds.Height != bounds_.Height;
    bounds_ = bounds;
    if (resized) LayoutSubviews();
}

// Here w and h are the portrait size. With 320 x 480, the point (100, 50) becomes (270, 100) in
// landscape right and (50, 380) in landscape left.
void InterfaceToPortrait(int o, float w, float h, float ix, float iy, float& px, float& py) {
    switch (o) {
    case OrientationPortraitUpsideDown: px = w - ix, py = h - iy; break;
    case OrientationLandscapeRight: px = w - iy, py = ix; break;
    case OrientationLandscapeLeft: px = iy, py = h - ix; break;
    default: px = ix, py = iy; break;
    }
}

void View::LocationInView(const Touch& touch, float& x, float& y) const {
    if (RotatesWithInterface) {
        x = touch.X, y = touch.Y;
        return;
    }
    // A view that stays portrait sees the screen's portrait coordinates.
    float w = frame_.Width, h = frame_.Height;
    InterfaceToPortrait(Application::Shared().StatusBarOrientation, w, h, touch.X, touch.Y, x, y);
}

View* ViewController::GetView() {
    if (!view_) LoadView();
    return view_.get();
}

void ViewController::SetView(std::unique_ptr<View> view) {
    view_ = std::move(view);
    if (view_) view_->Controller = this;
}

}  // namespace Platform
