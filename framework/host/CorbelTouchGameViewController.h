/*
 * Splits rotation handling between an abstract base, which creates the game view and keeps the
 * handlers, frame and orientation mask, and subclasses that answer the platform's rotation
 * callbacks. Game::LoadContent calls RefreshOrientation to bring a controller in line with the
 * orientation already in force.
 */
#pragma once
// The view controllers that own the game view and handle interface rotation: the older controllers turn the
// GL content themselves; the smooth one lets the platform turn the view.
#include "framework/host/HostCallbacks.h"
#include "platform/host/ViewController.h"

namespace Corbel::Framework {

class Game;
class GraphicsDeviceManager;
class CorbelTouchGameView;

// Interface orientation to orientation index: upside down 1, landscape right 2, landscape left 3, else 0.
int ToOrientationIndex(int interfaceOrientation);

class CorbelTouchGameViewController : public Platform::ViewController {
public:
    CorbelTouchGameViewController(Game* game, GraphicsDeviceManager* manager, const FrameRect& frame,
                                  WillRotateHandler willRotate);

    // Puts the view's geometry right after a rotation; empty where the platform does this itself.
    virtual void ApplyLayout() = 0;
    virtual void RefreshOrientation() = 0;

    int GetSupportedInterfaceOrientations() const override { return orientationMask_; }
    void LoadView() override;
    CorbelTouchGameView* GameView();

protected:
    void SetOrientationIndexFromInterface();

    // Not owned; both pointers are handed on to the view in LoadView.
    Game* game_;
    GraphicsDeviceManager* manager_;
    // May be empty, so it is tested before each call.
    WillRotateHandler willRotate_;
    FrameRect frame_;
    int orientationMask_;
};

class CorbelViewControllerOS5 : public CorbelTouchGameViewController {
public:
    using CorbelTouchGameViewController::CorbelTouchGameViewController;

    bool ShouldAutorotateToInterfaceOrientation(int orientation) override;
    void WillRotateToInterfaceOrientation(int to, double duration) override;
    void WillAnimateRotationToInterfaceOrientation(int to, double duration) override;
    void DidRotateFromInterfaceOrientation(int from) override;
    void ApplyLayout() override;
    void RefreshOrientation() override {}
};

// Differs from its base only in replaying the current orientation on refresh, where the base does
// nothing.
class CorbelViewControllerOS6 : public CorbelViewControllerOS5 {
public:
    using CorbelViewControllerOS5::CorbelViewControllerOS5;
    void RefreshOrientation() override;
};

class CorbelViewControllerSmooth : public CorbelTouchGameViewController {
public:
    CorbelViewControllerSmooth(Game* game, GraphicsDeviceManager* manager, const FrameRect& frame,
                               WillRotateHandler willRotate, DidRotateHandler didRotate);

    // Accepts any orientation and, unlike the older controllers, does not run the will-rotate
    // handler from here.
    bool ShouldAutorotateToInterfaceOrientation(int) override { return true; }
    void WillRotateToInterfaceOrientation(int to, double duration) override;
    void DidRotateFromInterfaceOrientation(int from) override;
    void ApplyLayout() override {}
    void RefreshOrientation() override;

private:
    DidRotateHandler didRotate_;
};

}  // namespace Corbel::Framework
