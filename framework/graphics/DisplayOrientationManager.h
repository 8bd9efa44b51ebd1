#pragma once
// Turns the orientation index and the render-buffer and view sizes into the logical screen size, the
// drawing projection, exact viewport and touch transforms, and the content scale.
#include "framework/core/Event.h"
#include "framework/graphics/Fraction.h"
#include "framework/math/Matrix.h"
#include "framework/math/Point.h"
#include "framework/math/Rectangle.h"

namespace Corbel::Framework {

class DisplayOrientationManager {
public:
    // Index: 0 portrait, 1 portrait upside down, 2 landscape right, 3 landscape left.
    DisplayOrientationManager(int orientationIndex, int backingWidth, int backingHeight, int pointWidth,
                              int pointHeight, bool portraitApplication, bool smoothRotation);

    Event<void()> OrientationChanged;

    int OrientationIndex() const { return orientationIndex_; }
    void SetOrientationIndex(int index);
    Point BackingSize() const { return backing_; }
    void SetBackingSize(int width, int height);
    Point PointSize() const { return points_; }
    void SetPointSize(int width, int height);
    bool PortraitApplication() const { return portraitApplication_; }
    bool SmoothRotation() const { return smoothRotation_; }

    const Matrix& Projection() const { return projection_; }
    const FractionTransform& ViewportTransform() const { return viewportTransform_; }
    const FractionTransform& TouchTransform() const { return touchTransform_; }

    int ContentScale() const { return contentScale_; }
    void SetContentScale(int scale) { contentScale_ = scale; }
    Point LogicalSize() const { return logical_; }
    void SetLogicalSize(Point size) { logical_ = size; }

    // Loads the projection into the OpenGL projection matrix.
    void ApplyProjection() const;
    Point TransformTouch(int x, int y) const;
    // Logical rectangle to render-buffer pixels (OpenGL window coordinates).
    Rectangle TransformViewport(const Rectangle& r) const;

private:
    void Recompute();

    int orientationIndex_;
    Point backing_;
    Point points_;
    bool portraitApplication_;
    bool smoothRotation_;
    Matrix projection_ = Matrix::Identity;
    FractionTransform viewportTransform_;
    FractionTransform touchTransform_;
    int contentScale_ = 1;
    Point logical_;
};

}  // namespace Corbel::Framework
