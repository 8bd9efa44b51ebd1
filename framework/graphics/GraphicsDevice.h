#pragma once
// The viewport in logical units, the 2-D projection and clearing, over the display-orientation manager.
#include <memory>

#include "framework/core/Event.h"
#include "framework/graphics/DisplayOrientationManager.h"
#include "framework/graphics/PresentationParameters.h"
#include "framework/graphics/Viewport.h"
#include "framework/math/Color.h"

namespace Corbel::Framework::Graphics {

class GraphicsDevice {
public:
    explicit GraphicsDevice(std::unique_ptr<DisplayOrientationManager> orientationManager);
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;
    ~GraphicsDevice();

    // A device on the current GL context without a game view: render buffer pixels, view points and an
    // orientation index (0..3). Tests and tools draw through it.
    static std::unique_ptr<GraphicsDevice> Create(int backingWidth, int backingHeight, int pointWidth, int pointHeight,
                                                  int orientationIndex = 0, bool portraitApplication = true,
                                                  bool smoothRotation = false);

    const Graphics::Viewport& Viewport() const { return viewport_; }
    // Stores the logical rectangle and sets the OpenGL viewport to its pixels.
    void SetViewport(const Graphics::Viewport& viewport);

    // The orientation's projection, then a top-left-origin orthographic projection over the viewport.
    void ApplyProjection();
    void Clear(Color color);
    // Refills the presentation parameters and the viewport from the orientation manager.
    void ApplyOrientation();

    const Graphics::PresentationParameters& PresentationParameters() const { return presentation_; }
    DisplayOrientationManager& OrientationManager() { return *orientation_; }
    const DisplayOrientationManager& OrientationManager() const { return *orientation_; }

    // Raised by ApplyOrientation with the back buffer size and display orientation, for the touch panel.
    Event<void(int width, int height, DisplayOrientation orientation)> DisplayApplied;

    bool IsDisposed() const { return disposed_; }
    void Dispose() { disposed_ = true; }

private:
    Graphics::PresentationParameters presentation_;
    std::unique_ptr<DisplayOrientationManager> orientation_;
    Graphics::Viewport viewport_;
    EventToken orientationToken_ = 0;
    bool disposed_ = false;
};

}  // namespace Corbel::Framework::Graphics
