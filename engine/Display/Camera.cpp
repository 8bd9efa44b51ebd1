/*
 * Moves position, zoom and rotation a fraction toward their goals on each Update, then rebuilds
 * the transform and visible rectangle of every registered depth. The getters return those stored
 * results, so a moved camera or a new depth shows up after the next Update. depths and views grow
 * together, starting with depth 1.
 */
#include "engine/Display/Camera.h"

#include <cmath>
#include <iostream>

#include "engine/Display/Screen.h"
#include "engine/Utilities/FloatToInt.h"

namespace Quenby::Display {

using Utilities::TruncateToInt;

int Camera::ParallaxAxes = 0;

Camera::Camera(float zoomValue) : zoom(zoomValue), baseZoom(zoomValue) {
    depths.push_back(1.0f);
    views.push_back(DepthView{1.0f, Matrix::Identity, Rectangle(0, 0, 0, 0)});
}

void Camera::Update(Utilities::GameClock*, Input::InputState*) {
    position = Vector2::Lerp(position, target, PositionEase);
    zoom = static_cast<float>(zoom + (static_cast<double>(baseZoom) * ZoomMultiplier - zoom) * 0.01);
    rotation = static_cast<float>(rotation + (static_cast<double>(targetRotation) - rotation) * 0.1);

    const Vector2 center = Screen::Center;
    // zoom must not be 0. A screen centre of 400 at zoom 2 gives a half view of 200, so 400 world
    // units are visible across.
    const Vector2 halfView = center / zoom;
    const Vector2 viewSize = halfView * 2.0f;

    Offset = Vector2::Lerp(Offset, OffsetTarget * OffsetScale, OffsetEase);

    const Matrix scale = Matrix::CreateScale(zoom);
    const Matrix toCenter = Matrix::CreateTranslation(center.X, center.Y, 0.0f);
    for (DepthView& view : views) {
        Vector2 p = position;
        if (ParallaxAxes == 0 || ParallaxAxes == 2) {
            // Dividing by the depth slows far layers: position 300 without offset is 300 at depth
            // 1 and 150 at depth 2.
            p.X = static_cast<float>((static_cast<double>(position.X) + Offset.X) / view.depth);
        }
        if (ParallaxAxes == 1 || ParallaxAxes == 2) {
            p.Y = static_cast<float>((static_cast<double>(position.Y) + Offset.Y) / view.depth);
        }
        view.visible = Rectangle(TruncateToInt(static_cast<double>(p.X) - halfView.X),
                                 TruncateToInt(static_cast<double>(p.Y) - halfView.Y),
                                 TruncateToInt(viewSize.X), TruncateToInt(viewSize.Y));
        // The order matters: p is moved to the origin, scaled there, then put at the screen
        // centre, so zooming keeps p in the middle.
        view.transform = Matrix::CreateTranslation(-p.X, -p.Y, 0.0f) * scale * toCenter;
    }
}

void Camera::JumpTo(Vector2 p) {
    target = p;
    position = p;
}

void Camera::MoveTo(Vector2 p) { target = p; }

void Camera::SetPosition(Vector2 p) {
    target = p;
    position = p;
}

void Camera::AddDepths(const std::vector<float>& depthList) {
    for (float d : depthList) {
        if (FindDepth(d) != nullptr) {
            continue;
        }
        if (d == 0.0f || !std::isfinite(d)) {
            std::cerr << "Camera: parallax depth " << d << " skipped (the view divides by it)\n";
            continue;
        }
        views.push_back(DepthView{d, Matrix::Identity, Rectangle(0, 0, 0, 0)});
        depths.push_back(d);
    }
}

// The pointer is valid only until AddDepths grows views.
const Camera::DepthView* Camera::FindDepth(float depth) const {
    for (const DepthView& view : views) {
        if (view.depth == depth) {
            return &view;
        }
    }
    return nullptr;
}

// An unregistered depth gives an empty rectangle here and the identity in GetTransform, not an
// error.
Corbel::Framework::Rectangle Camera::GetVisibleRectangle(float depth) const {
    const DepthView* view = FindDepth(depth);
    return view != nullptr ? view->visible : Rectangle(0, 0, 0, 0);
}

Corbel::Framework::Matrix Camera::GetTransform(float depth) const {
    const DepthView* view = FindDepth(depth);
    return view != nullptr ? view->transform : Matrix::Identity;
}

void Camera::SetZoomMultiplier(float m) {
    // Jumps to the value Update eases toward: base zoom 2 with m 1.5 gives 3 at once.
    zoom = baseZoom * m;
    ZoomMultiplier = m;
}

}  // namespace Quenby::Display
