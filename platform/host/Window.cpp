/*
 * Keeps one process-wide key window and turns the interface between orientations. A turn goes
 * through RotateInterface, which picks the controller that hears it, asks Allows, then notifies
 * the controller, updates the shared orientation and resizes the root view and the host window.
 * RotateToNext and MakeKeyAndVisible both rely on it. The current orientation lives in
 * Application, while the window's own bounds stay portrait as given at construction.
 */
#include "platform/host/Window.h"

#include <cmath>

#include "platform/host/Application.h"
#include "platform/host/DeviceFacts.h"
#include "platform/host/HostDisplay.h"

#include <SDL2/SDL.h>

namespace Platform {
namespace {
// Not owned. A window that is destroyed while it is the key one clears this, so KeyWindow does not
// return a dangling pointer.
Window* g_keyWindow = nullptr;

bool IsLandscape(int o) { return o == OrientationLandscapeLeft || o == OrientationLandscapeRight; }
}  // namespace

RectF Screen::MainBounds() {
    const auto& f = DeviceFacts::Current();
    return {0, 0, float(f.ScreenWidthPoints), float(f.ScreenHeightPoints)};
}

float Screen::MainScale() { return DeviceFacts::Current().ScreenScale; }

Window::Window(RectF bounds) : bounds_(bounds) {}

Window::~Window() {
    if (g_keyWindow == this) g_keyWindow = nullptr;
}

Window* Window::KeyWindow() { return g_keyWindow; }

void Window::SetRootViewController(ViewController* controller) {
    root_ = controller;
    if (root_ && root_->GetView()) root_->GetView()->RotatesWithInterface = true;
}

void Window::AddSubview(View* view) {
    if (view) subviews_.push_back(view);
}

ViewController* Window::RotationController() const {
    if (root_) return root_;
    // Without a root controller, the first subview's controller hears the rotations.
    for (View* v : subviews_)
        if (v->Controller) return v->Controller;
    return nullptr;
}

// The application and the controller must both accept. Without a delegate the application side
// takes portrait only. The root controller answers with a mask, another controller is asked per
// orientation.
bool Window::Allows(ViewController* c, int o) const {
    if (o < OrientationPortrait || o > OrientationLandscapeLeft) return false;
    ApplicationDelegate* d = Application::Shared().Delegate();
    int appMask = d ? d->SupportedInterfaceOrientations() : OrientationMask(OrientationPortrait);
    if ((appMask & OrientationMask(o)) == 0) return false;
    if (c == root_) return (c->GetSupportedInterfaceOrientations() & OrientationMask(o)) != 0;
    return c->ShouldAutorotateToInterfaceOrientation(o);
}

void Window::SizeHostWindow() const {
    if (HostDisplay::IsHeadless()) return;
    float scale = Screen::MainScale();
    bool landscape = IsLandscape(Application::Shared().StatusBarOrientation);
    // Landscape swaps the portrait sides: 320 x 480 points at scale 2 make a 960 x 640 window.
    float w = landscape ? bounds_.Height : bounds_.Width, h = landscape ? bounds_.Width : bounds_.Height;
    HostDisplay::ResizeWindow(int(std::lround(w * scale)), int(std::lround(h * scale)));
}

bool Window::RotateInterface(int to) {
    auto& app = Application::Shared();
    int from = app.StatusBarOrientation;
    if (to == from) return false;
    ViewController* c = RotationController();
    if (!c || !Allows(c, to)) return false;
    // Sent while InterfaceOrientation still gives the old value; the two later calls see the new
    // orientation and sizes.
    c->WillRotateToInterfaceOrientation(to, RotationDuration);
    app.StatusBarOrientation = to;
    if (c == root_) {
        // The root view turns with the interface: its bounds take the turned screen size.
        View* v = c->GetView();
        // Only a change between portrait and landscape swaps the sides, 320 x 480 to 480 x 320; a
        // half turn keeps them.
        bool swap = IsLandscape(to) != IsLandscape(from);
        RectF b = v->Bounds();
        if (swap) v->SetBounds({0, 0, b.Height, b.Width});
    }
    SizeHostWindow();
    c->WillAnimateRotationToInterfaceOrientation(to, RotationDuration);
    c->DidRotateFromInterfaceOrientation(from);
    return true;
}

bool Window::RotateToNext() {
    int o = Application::Shared().StatusBarOrientation;
    int next = o == OrientationLandscapeRight   ? OrientationLandscapeLeft
               : o == OrientationLandscapeLeft  ? OrientationLandscapeRight
               : o == OrientationPortrait       ? OrientationPortraitUpsideDown
                                                : OrientationPortrait;
    return RotateInterface(next);
}

void Window::MakeKeyAndVisible() {
    g_keyWindow = this;
    visible_ = true;
    // Start in the first orientation the application and its controller accept.
    for (int o : {OrientationLandscapeRight, OrientationLandscapeLeft, OrientationPortrait, OrientationPortraitUpsideDown}) {
        ViewController* c = RotationController();
        // RotateInterface returns false for the orientation already in force, so an accepted
        // current one must end the search here, or the loop would turn away from it.
        if (o == Application::Shared().StatusBarOrientation && c && Allows(c, o)) break;
        if (RotateInterface(o)) break;
    }
    // The loop can end without a turn, and then nothing has sized the host window yet.
    SizeHostWindow();
    if (SDL_Window* w = HostDisplay::Window()) SDL_ShowWindow(w);
}

}  // namespace Platform
