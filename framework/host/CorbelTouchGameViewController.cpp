/*
 * Handles interface rotation for the game view. The older controllers freeze the view's geometry
 * when a rotation starts, set the device's orientation index during the animation, then unfreeze,
 * lay out and redraw at the end. The smooth controller only passes the start and end to its
 * handlers. RefreshOrientation lets the game replay the current orientation outside a rotation.
 */
#include "framework/host/CorbelTouchGameViewController.h"

#include <cstdio>

#include "framework/graphics/GraphicsDevice.h"
#include "framework/host/CorbelTouchGameView.h"
#include "framework/host/GraphicsDeviceManager.h"
#include "platform/host/Window.h"

namespace Corbel::Framework {
namespace {
const char* OrientationName(int o) {
    switch (o) {
    case 1: return "Portrait";
    case 2: return "PortraitUpsideDown";
    case 3: return "LandscapeRight";
    case 4: return "LandscapeLeft";
    default: return "Unknown";
    }
}
}  // namespace

int ToOrientationIndex(int o) {
    switch (o) {
    case Platform::OrientationPortraitUpsideDown: return 1;
    case Platform::OrientationLandscapeRight: return 2;
    case Platform::OrientationLandscapeLeft: return 3;
    default: return 0;
    }
}

// The mask has one bit per orientation value: 6 is bits 1 and 2, the two portrait values, and 24
// is bits 3 and 4, the two landscape ones. It is fixed here, so IsPortrait must be settled before
// a controller is built.
CorbelTouchGameViewController::CorbelTouchGameViewController(Game* game, GraphicsDeviceManager* manager,
                                                             const FrameRect& frame, WillRotateHandler willRotate)
    : game_(game),
      manager_(manager),
      willRotate_(std::move(willRotate)),
      frame_(frame),
      orientationMask_(GraphicsDeviceManager::IsPortrait ? 6 : 24) {}

void CorbelTouchGameViewController::LoadView() {
    SetView(std::make_unique<CorbelTouchGameView>(game_, manager_, frame_));
}

// The unchecked cast relies on LoadView having installed the view.
CorbelTouchGameView* CorbelTouchGameViewController::GameView() { return static_cast<CorbelTouchGameView*>(GetView()); }

void CorbelTouchGameViewController::SetOrientationIndexFromInterface() {
    if (manager_ && manager_->GraphicsDevice())
        manager_->GraphicsDevice()->OrientationManager().SetOrientationIndex(ToOrientationIndex(InterfaceOrientation()));
}

// More than a query: an allowed orientation also runs the will-rotate handler with a duration of
// zero. Unknown orientations are refused without calling it.
bool CorbelViewControllerOS5::ShouldAutorotateToInterfaceOrientation(int o) {
    DisplayOrientation current = manager_ ? manager_->CurrentOrientations() : DisplayOrientation::Default;
    bool allowed = false;
    switch (o) {
    case Platform::OrientationPortrait: allowed = HasFlag(current, DisplayOrientation::Portrait); break;
    case Platform::OrientationPortraitUpsideDown:
        allowed = HasFlag(current, DisplayOrientation::Portrait) && Platform::Application::Shared().UserInterfaceIdiom() == 1;
        break;
    // The landscape names cross over: the interface's right is allowed by the display's left flag,
    // and the other way round below.
    case Platform::OrientationLandscapeRight: allowed = HasFlag(current, DisplayOrientation::LandscapeLeft); break;
    case Platform::OrientationLandscapeLeft: allowed = HasFlag(current, DisplayOrientation::LandscapeRight); break;
    default: return false;
    }
    if (allowed && willRotate_) willRotate_(o, 0.0);
    return allowed;
}

void CorbelViewControllerOS5::WillRotateToInterfaceOrientation(int to, double duration) {
    std::fprintf(stderr, "Rotating to %s over %.2f s\n", OrientationName(to), duration);
    GameView()->Rotating = true;
}

void CorbelViewControllerOS5::WillAnimateRotationToInterfaceOrientation(int, double) { SetOrientationIndexFromInterface(); }

// Rotating has to be cleared before ApplyLayout, because the view ignores changes of bounds,
// centre and transform while it is set. The redraw comes last so that it shows the new layout.
void CorbelViewControllerOS5::DidRotateFromInterfaceOrientation(int from) {
    std::fprintf(stderr, "Rotated from %s\n", OrientationName(from));
    GameView()->Rotating = false;
    ApplyLayout();
    GameView()->RedrawNow();
}

// Resets the view's transform, since the orientation index makes the device turn the content
// instead. Portrait takes the application frame and its centre; landscape takes the full screen
// bounds.
void CorbelViewControllerOS5::ApplyLayout() {
    CorbelTouchGameView* view = GameView();
    view->SetTransform(0);
    if (GraphicsDeviceManager::IsPortrait) {
        const FrameRect& f = GraphicsDeviceManager::ApplicationFrame;
        view->SetBounds({f.X, f.Y, f.Width, f.Height});
        view->SetCenter(GraphicsDeviceManager::ApplicationFrameCenterX, GraphicsDeviceManager::ApplicationFrameCenterY);
    } else {
        view->SetBounds(Platform::Screen::MainBounds());
    }
    SetOrientationIndexFromInterface();
}

// Called for its side effect: the will-rotate handler runs if the current orientation is allowed,
// and the answer is dropped. The index is set either way.
void CorbelViewControllerOS6::RefreshOrientation() {
    ShouldAutorotateToInterfaceOrientation(InterfaceOrientation());
    SetOrientationIndexFromInterface();
}

CorbelViewControllerSmooth::CorbelViewControllerSmooth(Game* game, GraphicsDeviceManager* manager,
                                                       const FrameRect& frame, WillRotateHandler willRotate,
                                                       DidRotateHandler didRotate)
    : CorbelTouchGameViewController(game, manager, frame, std::move(willRotate)), didRotate_(std::move(didRotate)) {}

// Rotating is left alone here, so the platform stays free to change the view's geometry during the
// turn.
void CorbelViewControllerSmooth::WillRotateToInterfaceOrientation(int to, double duration) {
    if (willRotate_) willRotate_(to, duration);
}

void CorbelViewControllerSmooth::DidRotateFromInterfaceOrientation(int from) {
    if (didRotate_) didRotate_(from);
}

// Reports the current orientation as a rotation that takes no time.
void CorbelViewControllerSmooth::RefreshOrientation() {
    if (willRotate_) willRotate_(InterfaceOrientation(), 0.0);
}

}  // namespace Corbel::Framework
