/*
 * Registers itself as the game's graphics service and, in StartGame, builds the window, view
 * controller and game view in that order. The device comes later, when the view calls
 * CreateDevice, and its display size and orientation are passed on to the touch panel. What
 * StartGame learns about the screen goes into static members, which CreateDevice then reads, so
 * StartGame has to come first. At the end of a frame, EndDraw swaps the view's buffers.
 */
#include "framework/host/GraphicsDeviceManager.h"

#include "framework/core/Exceptions.h"
#include "framework/host/CorbelTouchGameView.h"
#include "framework/host/CorbelTouchGameViewController.h"
#include "framework/host/Game.h"
#include "framework/input/TouchPanel.h"
#include "platform/host/Window.h"

namespace Corbel::Framework {

Platform::Window* GraphicsDeviceManager::MainWindow = nullptr;
FrameRect GraphicsDeviceManager::ApplicationFrame;
float GraphicsDeviceManager::ApplicationFrameCenterX = 0;
float GraphicsDeviceManager::ApplicationFrameCenterY = 0;
bool GraphicsDeviceManager::IsPortrait = false;
bool GraphicsDeviceManager::UseSmoothRotation = false;
int GraphicsDeviceManager::OSMajorVersion = 0;
CorbelTouchGameView* GraphicsDeviceManager::CurrentGameView = nullptr;
CorbelTouchGameViewController* GraphicsDeviceManager::CurrentViewController = nullptr;

GraphicsDeviceManager::GraphicsDeviceManager(Game* game) : game_(game) {
    if (!game) throw ArgumentNullException("game");
    // Checked before anything is registered, so a refused second manager leaves the first one's
    // entries and the game's pointer untouched.
    if (game->Services().GetService<Graphics::IGraphicsDeviceService>())
        throw InvalidOperationException("A graphics device manager is already registered for this game.");
    IsFullScreen = true;
    // The container keeps a void pointer, which loses the type. With several base classes the
    // address differs per base, so this must be cast to the very interface it is registered under.
    game->Services().AddService(std::type_index(typeid(IGraphicsDeviceManager)), static_cast<IGraphicsDeviceManager*>(this),
                                this);
    game->Services().AddService(std::type_index(typeid(Graphics::IGraphicsDeviceService)),
                                static_cast<Graphics::IGraphicsDeviceService*>(this), this);
    game->SetDeviceManager(this);
}

GraphicsDeviceManager::~GraphicsDeviceManager() {
    // The statics may already belong to a manager started later, so they are cleared only if they
    // still point at this one's objects.
    if (CurrentGameView == gameView_ && gameView_) CurrentGameView = nullptr;
    if (CurrentViewController == controller_.get() && controller_) CurrentViewController = nullptr;
    if (MainWindow == window_.get() && window_) MainWindow = nullptr;
    if (game_ && game_->DeviceManager() == this) game_->SetDeviceManager(nullptr);
}

void GraphicsDeviceManager::ApplyChanges() {
    // Compares addresses as the service interface, the form in which the constructor registered
    // this object.
    if (game_->Services().GetService<Graphics::IGraphicsDeviceService>() != static_cast<Graphics::IGraphicsDeviceService*>(this))
        throw InvalidOperationException("This graphics device manager is not the game's registered one.");
    currentOrientations_ = SupportedOrientations;
    // With no explicit choice, the preferred size decides. The default 320 by 480 is taller than
    // wide and gives portrait; 480 by 320, or a square, gives both landscape directions.
    if (currentOrientations_ == DisplayOrientation::Default)
        currentOrientations_ = PreferredBackBufferHeight > PreferredBackBufferWidth
                                   ? DisplayOrientation::Portrait
                                   : DisplayOrientation::LandscapeLeft | DisplayOrientation::LandscapeRight;
}

void GraphicsDeviceManager::ToggleFullScreen() {
    IsFullScreen = !IsFullScreen;
    ApplyChanges();
}

void GraphicsDeviceManager::StartGame(const FrameRect& frame, WindowReadyHandler windowReady,
                                      WillRotateHandler willRotate, DidRotateHandler didRotate, int osMajorVersion,
                                      bool smoothRotation, bool) {
    // Comes first so that an unregistered manager throws before any window exists, and the
    // orientations are settled before the controller is built.
    ApplyChanges();
    window_ = std::make_unique<Platform::Window>(Platform::Screen::MainBounds());
    MainWindow = window_.get();
    ApplicationFrame = frame;
    // A frame at 0, 20 of size 320 by 460 has its centre at 160, 250.
    ApplicationFrameCenterX = frame.X + frame.Width / 2;
    ApplicationFrameCenterY = frame.Y + frame.Height / 2;
    OSMajorVersion = osMajorVersion;
    UseSmoothRotation = smoothRotation;
    // A square frame counts as landscape.
    IsPortrait = frame.Width < frame.Height;

    Platform::RectF screen = Platform::Screen::MainBounds();
    // Portrait keeps the caller's frame, while landscape takes the whole screen.
    FrameRect controllerFrame = IsPortrait ? frame : FrameRect{screen.X, screen.Y, screen.Width, screen.Height};
    // Smooth rotation wins over the system version. Without it, version 5 gets the OS5 controller
    // and version 6 or later the OS6 one. Just the smooth controller receives didRotate; the other
    // two drop it.
    if (smoothRotation)
        controller_ = std::make_unique<CorbelViewControllerSmooth>(game_, this, controllerFrame, std::move(willRotate),
                                                                   std::move(didRotate));
    else if (osMajorVersion < 6)
        controller_ = std::make_unique<CorbelViewControllerOS5>(game_, this, controllerFrame, std::move(willRotate));
    else
        controller_ = std::make_unique<CorbelViewControllerOS6>(game_, this, controllerFrame, std::move(willRotate));

    auto* view = dynamic_cast<CorbelTouchGameView*>(controller_->GetView());
    if (!view) throw InvalidCastException("The view controller's view is not the game view.");
    gameView_ = view;
    // Published before the view starts running, so code reached from there can already find them.
    CurrentViewController = controller_.get();
    CurrentGameView = view;

    view->StartRunning();

    // With smooth rotation the window works through the controller; otherwise it gets the bare
    // view as a subview.
    if (smoothRotation) window_->SetRootViewController(controller_.get());
    else window_->AddSubview(view);
    // Optional; the callback gets the window before it is shown, and giving one also switches the
    // view to single touch.
    if (windowReady) {
        windowReady(window_.get(), view);
        CurrentGameView->SetSingleTouchMode(true);
    }
    window_->MakeKeyAndVisible();
}

void GraphicsDeviceManager::CreateDevice(CorbelTouchGameView* view) {
    Point backing = view->BackingSize();
    Point points = view->PointSize();
    device_ = std::make_unique<Graphics::GraphicsDevice>(std::make_unique<DisplayOrientationManager>(
        0, backing.X, backing.Y, points.X, points.Y, IsPortrait, UseSmoothRotation));
    // The touch panel learns the display's logical size and orientation now and after every change.
    auto publish = [](int width, int height, DisplayOrientation orientation) {
        using Input::Touch::TouchPanel;
        TouchPanel::DisplayWidth = width;
        TouchPanel::DisplayHeight = height;
        TouchPanel::DisplayOrientation = orientation;
    };
    // Subscribing covers later changes only. The device already has its first parameters by now,
    // so they are published by hand below.
    device_->DisplayApplied.Add(publish);
    const auto& parameters = device_->PresentationParameters();
    publish(parameters.BackBufferWidth, parameters.BackBufferHeight, parameters.DisplayOrientation);
    // Raised last, so handlers find both the device and the touch panel ready.
    DeviceCreated.Raise(this, EventArgs::Empty);
}

void GraphicsDeviceManager::CreateDevice() { throw NotSupportedException("Graphics devices are created by the game view."); }

void GraphicsDeviceManager::EndDraw() {
    // Does nothing before StartGame has made a view.
    if (gameView_) gameView_->SwapBuffers();
}

void GraphicsDeviceManager::Dispose(bool disposing) {
    if (!disposing) return;
    // The object stays allocated, and GraphicsDevice() returns null once it reports itself
    // disposed.
    if (device_) device_->Dispose();
    Disposed.Raise(this, EventArgs::Empty);
}

}  // namespace Corbel::Framework
