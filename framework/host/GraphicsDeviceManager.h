/*
 * Declares the manager that stands between a game and its display. It is reached in two ways:
 * through the game's services by interface, or through the static members that describe the
 * display last started. The window, controller and device are owned here, while the game and view
 * are plain pointers. Window, controller and view are null until StartGame, and the device is null
 * until the view asks for it.
 */
#pragma once
// Builds the window, the view controller and the game view, and owns the graphics device.
#include <memory>

#include "framework/graphics/DisplayOrientation.h"
#include "framework/graphics/GraphicsDevice.h"
#include "framework/graphics/IGraphicsDeviceService.h"
#include "framework/host/Disposable.h"
#include "framework/host/HostCallbacks.h"

namespace Platform { class Window; }

namespace Corbel::Framework {

class Game;
class CorbelTouchGameView;
class CorbelTouchGameViewController;

class IGraphicsDeviceManager {
public:
    virtual ~IGraphicsDeviceManager() = default;
    virtual bool BeginDraw() = 0;
    virtual void EndDraw() = 0;
    virtual void CreateDevice() = 0;
};

class GraphicsDeviceManager : public IGraphicsDeviceManager, public Graphics::IGraphicsDeviceService, public IDisposable {
public:
    static constexpr int DefaultBackBufferWidth = 320;
    static constexpr int DefaultBackBufferHeight = 480;

    explicit GraphicsDeviceManager(Game* game);
    ~GraphicsDeviceManager() override;

    // Written by StartGame.
    static Platform::Window* MainWindow;
    // One set for the whole process, so a second StartGame, even on another manager, overwrites
    // these.
    static FrameRect ApplicationFrame;
    static float ApplicationFrameCenterX, ApplicationFrameCenterY;
    static bool IsPortrait;
    static bool UseSmoothRotation;
    static int OSMajorVersion;
    static CorbelTouchGameView* CurrentGameView;
    static CorbelTouchGameViewController* CurrentViewController;

    EventHandler Disposed;
    EventHandler DeviceCreated;
    EventHandler DeviceDisposing;
    EventHandler DeviceReset;
    EventHandler DeviceResetting;

    void StartGame(const FrameRect& frame, WindowReadyHandler windowReady, WillRotateHandler willRotate,
                   DidRotateHandler didRotate, int osMajorVersion, bool smoothRotation, bool phone);
    // Called with the running view, whose sizes shape the device. StartGame must have set the
    // rotation statics by then.
    void CreateDevice(CorbelTouchGameView* view);
    // Changes to the preferred size or supported orientations have no effect on
    // CurrentOrientations until this is called.
    void ApplyChanges();
    void ToggleFullScreen();

    bool BeginDraw() override { return true; }
    void EndDraw() override;
    // Devices come only from the game view.
    void CreateDevice() override;

    // A disposed device is reported as null, so callers need one check for both a device not yet
    // created and one already disposed.
    Graphics::GraphicsDevice* GraphicsDevice() const override { return device_ && !device_->IsDisposed() ? device_.get() : nullptr; }
    DisplayOrientation CurrentOrientations() const { return currentOrientations_; }
    CorbelTouchGameView* GameView() const { return gameView_; }
    CorbelTouchGameViewController* ViewController() const { return controller_.get(); }
    Platform::Window* Window() const { return window_.get(); }

    // The constructor turns this on, so a new manager starts in full screen despite the initial
    // value.
    bool IsFullScreen = false;
    // Within this class the preferred size serves only to pick an orientation when
    // SupportedOrientations is left at Default; the real size comes from the view.
    int PreferredBackBufferWidth = DefaultBackBufferWidth;
    int PreferredBackBufferHeight = DefaultBackBufferHeight;
    DisplayOrientation SupportedOrientations = DisplayOrientation::Default;

    void Dispose() override { Dispose(true); }

protected:
    virtual void Dispose(bool disposing);

private:
    Game* game_;
    // Members are destroyed from the bottom up: the device first, then the controller, and the
    // window that shows its view last.
    std::unique_ptr<Platform::Window> window_;
    std::unique_ptr<CorbelTouchGameViewController> controller_;
    // Taken from the controller and not deleted here.
    CorbelTouchGameView* gameView_ = nullptr;
    // Kept until the manager goes, so holders of the device never dangle; disposal only marks it.
    std::unique_ptr<Graphics::GraphicsDevice> device_;
    DisplayOrientation currentOrientations_ = DisplayOrientation::Default;
};

}  // namespace Corbel::Framework
