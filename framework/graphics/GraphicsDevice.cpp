/*
 * Ties the viewport, presentation parameters and projection to the orientation manager it owns. A
 * change in the manager raises its event, which runs ApplyOrientation; that refills the
 * parameters, resets the viewport and then raises DisplayApplied. Callers work in logical units,
 * and the manager converts to pixels just before OpenGL is called.
 */
#include "framework/graphics/GraphicsDevice.h"

#include <GLES/gl.h>

#include "framework/core/Exceptions.h"

namespace Corbel::Framework::Graphics {

GraphicsDevice::GraphicsDevice(std::unique_ptr<DisplayOrientationManager> orientationManager)
    : orientation_(std::move(orientationManager)) {
    if (!orientation_) throw ArgumentNullException("orientationManager");
    orientationToken_ = orientation_->OrientationChanged.Add([this] { ApplyOrientation(); });
    // The manager raised its first event during its own construction, before this subscription, so
    // the initial state is pulled here.
    ApplyOrientation();
}

// The handler captures this, so it is removed while the manager, a member, is still alive.
GraphicsDevice::~GraphicsDevice() { orientation_->OrientationChanged.Remove(orientationToken_); }

std::unique_ptr<GraphicsDevice> GraphicsDevice::Create(int backingWidth, int backingHeight, int pointWidth,
                                                       int pointHeight, int orientationIndex,
                                                       bool portraitApplication, bool smoothRotation) {
    return std::make_unique<GraphicsDevice>(std::make_unique<DisplayOrientationManager>(
        orientationIndex, backingWidth, backingHeight, pointWidth, pointHeight, portraitApplication, smoothRotation));
}

void GraphicsDevice::ApplyOrientation() {
    Point logical = orientation_->LogicalSize();
    presentation_.BackBufferWidth = logical.X;
    presentation_.BackBufferHeight = logical.Y;
    presentation_.IsFullScreen = true;
    presentation_.OrientationIndex = orientation_->OrientationIndex();
    switch (presentation_.OrientationIndex) {
    case 0:
    case 1: presentation_.DisplayOrientation = DisplayOrientation::Portrait; break;
    case 2: presentation_.DisplayOrientation = DisplayOrientation::LandscapeLeft; break;
    case 3: presentation_.DisplayOrientation = DisplayOrientation::LandscapeRight; break;
    default: presentation_.DisplayOrientation = DisplayOrientation::Default; break;
    }
    // The viewport returns to the full back buffer on an orientation change, replacing a custom
    // one, and is in place before listeners run.
    SetViewport(Graphics::Viewport(0, 0, presentation_.BackBufferWidth, presentation_.BackBufferHeight));
    DisplayApplied.Raise(presentation_.BackBufferWidth, presentation_.BackBufferHeight, presentation_.DisplayOrientation);
}

void GraphicsDevice::SetViewport(const Graphics::Viewport& viewport) {
    viewport_ = viewport;
    // The logical rectangle is stored as given; the turned pixel rectangle goes to OpenGL alone.
    Rectangle pixels = orientation_->TransformViewport(viewport.Bounds());
    glViewport(pixels.X, pixels.Y, pixels.Width, pixels.Height);
}

void GraphicsDevice::ApplyProjection() {
    orientation_->ApplyProjection();
    // glOrthof multiplies onto the matrix just loaded, so vertices are projected first and turned
    // afterwards. Swapping the calls would discard the orthographic part.
    glOrthof(0.0f, float(viewport_.Width), float(viewport_.Height), 0.0f, -1.0f, 1.0f);
}

void GraphicsDevice::Clear(Color color) {
    Vector4 c = color.ToVector4();
    glClearColor(c.X, c.Y, c.Z, c.W);
    // glClear is not limited by the viewport, so a smaller viewport does not confine the clearing.
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace Corbel::Framework::Graphics
