/*
 * Derives the projection, logical size, viewport and touch transforms and content scale from the
 * orientation index and the two sizes. The constructor and the setters defined here store their
 * input and run Recompute, which rebuilds the derived values together and then raises
 * OrientationChanged. The transform methods and ApplyProjection read the stored results and
 * compute nothing anew.
 */
#include "framework/graphics/DisplayOrientationManager.h"

#include <GLES/gl.h>

#include <algorithm>
#include <numbers>

namespace Corbel::Framework {

DisplayOrientationManager::DisplayOrientationManager(int orientationIndex, int backingWidth, int backingHeight,
                                                     int pointWidth, int pointHeight, bool portraitApplication,
                                                     bool smoothRotation)
    : orientationIndex_(orientationIndex),
      backing_(backingWidth, backingHeight),
      points_(pointWidth, pointHeight),
      portraitApplication_(portraitApplication),
      smoothRotation_(smoothRotation) {
    // This raises the event before anyone can have subscribed, so an owner has to read the initial
    // values itself.
    Recompute();
}

// An unchanged index returns without an event, whereas the size setters recompute and raise even
// for equal sizes.
void DisplayOrientationManager::SetOrientationIndex(int index) {
    if (index == orientationIndex_) return;
    orientationIndex_ = index;
    Recompute();
}

void DisplayOrientationManager::SetBackingSize(int width, int height) {
    backing_ = Point(width, height);
    Recompute();
}

void DisplayOrientationManager::SetPointSize(int width, int height) {
    points_ = Point(width, height);
    Recompute();
}

void DisplayOrientationManager::Recompute() {
    // Both start as the identity, which index 0 and smooth rotation rely on.
    FractionTransform viewportRotation, touchRotation;
    const int pw = points_.X, ph = points_.Y;
    if (!smoothRotation_) {
        switch (orientationIndex_) {
        case 0:
            projection_ = Matrix::Identity;
            logical_ = Point(pw, ph);
            break;
        case 1:
            projection_ = Matrix::CreateRotationZ(float(std::numbers::pi));
            viewportRotation = FractionTransform::CreateRotation(-1, 0);
            touchRotation = FractionTransform::CreateRotation(-1, 0);
            logical_ = Point(pw, ph);
            break;
        // A quarter turn swaps the axes: a 320x480 view has a logical size of 480x320.
        case 2:
            projection_ = Matrix::CreateRotationZ(float(3 * std::numbers::pi / 2));
            viewportRotation = FractionTransform::CreateRotation(0, -1);
            touchRotation = FractionTransform::CreateRotation(0, 1);
            logical_ = Point(ph, pw);
            break;
        case 3:
            projection_ = Matrix::CreateRotationZ(float(std::numbers::pi / 2));
            viewportRotation = FractionTransform::CreateRotation(0, 1);
            touchRotation = FractionTransform::CreateRotation(0, -1);
            logical_ = Point(ph, pw);
            break;
        default:
            break;  // projection and logical size stay as they were
        }
    } else {
        // With smooth rotation nothing is turned here; the logical size follows the application's
        // layout and ignores the index.
        projection_ = Matrix::Identity;
        logical_ = portraitApplication_ ? Point(pw, ph) : Point(ph, pw);
    }

    // Logical units go to [-1, 1], are turned, then become pixels with y pointing up. For index 2,
    // logical 480x320 and a 640x960 buffer, (0, 0) becomes (-1, 1), then (1, 1), then (640, 960).
    viewportTransform_ = FractionTransform::Multiply(
        FractionTransform::Multiply(FractionTransform::CreateOrthographic(0, logical_.X, logical_.Y, 0), viewportRotation),
        FractionTransform::CreateOrthographicInverse(0, backing_.X, 0, backing_.Y));
    // Touches run the other way, from view points to logical units, hence the opposite sine for
    // quarter turns. For index 2 and a 320x480 view, (0, 0) gives (0, 320).
    touchTransform_ = FractionTransform::Multiply(
        FractionTransform::Multiply(FractionTransform::CreateOrthographic(0, pw, ph, 0), touchRotation),
        FractionTransform::CreateOrthographicInverse(0, logical_.X, logical_.Y, 0));

    // The larger axis ratio decides, and exactly 1.5 still gives 1. This overwrites a value set
    // through SetContentScale.
    float ratio = std::max(float(backing_.X) / float(pw), float(backing_.Y) / float(ph));
    contentScale_ = ratio > 1.5f ? 2 : 1;

    // Raised last because listeners read the values computed above.
    OrientationChanged.Raise();
}

void DisplayOrientationManager::ApplyProjection() const {
    const Matrix& m = projection_;
    // Row vectors with translation in the fourth row: the same memory order as OpenGL's column-major form.
    const GLfloat values[16] = {m.M11, m.M12, m.M13, m.M14, m.M21, m.M22, m.M23, m.M24,
                                m.M31, m.M32, m.M33, m.M34, m.M41, m.M42, m.M43, m.M44};
    // The matrix mode is left at GL_PROJECTION, so a caller can multiply further onto the loaded
    // matrix.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(values);
}

Point DisplayOrientationManager::TransformTouch(int x, int y) const {
    Point p;
    touchTransform_.Transform(x, y, p.X, p.Y);
    return p;
}

Rectangle DisplayOrientationManager::TransformViewport(const Rectangle& r) const {
    int x1, y1, x2, y2;
    viewportTransform_.Transform(r.X, r.Y, x1, y1);
    // Turns and the y flip can exchange the corners, so they are sorted to keep the size from
    // going negative.
    viewportTransform_.Transform(r.X + r.Width, r.Y + r.Height, x2, y2);
    return Rectangle(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) - std::min(x1, x2),
                     std::max(y1, y2) - std::min(y1, y2));
}

}  // namespace Corbel::Framework
