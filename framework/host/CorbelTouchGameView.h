#pragma once
// The OpenGL ES game view: runs the frame loop on its timer and hands touches to the touch panel.
#include <functional>

#include "framework/host/GameTime.h"
#include "framework/host/HostCallbacks.h"
#include "framework/math/Point.h"
#include "platform/host/GLView.h"

namespace Corbel::Framework {

class Game;
class GraphicsDeviceManager;

class CorbelTouchGameView : public Platform::GLView {
public:
    CorbelTouchGameView(Game* game, GraphicsDeviceManager* manager, const FrameRect& frame);
    ~CorbelTouchGameView() override;

    void StartRunning();
    void RunAtGameRate();
    void Pause();
    void Resume();
    void PauseForModalView();
    void PauseGame();
    void ResumeAfterModalView();
    void ResumeGame();
    void RedrawNow();

    Point BackingSize() const { return backingSize_; }
    Point PointSize() const;
    bool IsPaused() const { return paused_; }

    bool SingleTouchMode() const { return singleTouchMode_; }
    void SetSingleTouchMode(bool on) { singleTouchMode_ = on; }
    void EnableSingleTouchMode() { singleTouchMode_ = true; }
    void DisableSingleTouchMode() { singleTouchMode_ = false; }

    // Set between will-rotate and did-rotate of the older controllers; bounds, centre and transform are then fixed.
    bool Rotating = false;
    void SetBounds(Platform::RectF bounds) override;
    void SetCenter(float x, float y) override;
    void SetTransform(int quarterTurns) override;

    void TouchesBegan(const std::vector<Platform::Touch>& touches) override { ProcessTouches(touches); }
    void TouchesMoved(const std::vector<Platform::Touch>& touches) override { ProcessTouches(touches); }
    void TouchesEnded(const std::vector<Platform::Touch>& touches) override { ProcessTouches(touches); }
    void TouchesCancelled(const std::vector<Platform::Touch>& touches) override { ProcessTouches(touches); }
    void HandleTouch(const Platform::Touch& touch);

    // Where touches go, in logical units: the touch panel, unless a test puts a recorder here.
    struct TouchTarget {
        std::function<void()> Lock, Unlock;
        // time: when the host took the touch's event (TouchLocation::NoTime when it did not say).
        std::function<void(int id, int x, int y, double time)> Pressed, Moved;
        std::function<void(int id, int x, int y, bool cancelled, double time)> Released;
    };
    static TouchTarget Touches;

    const GameTime& UpdateTime() const { return updateTime_; }
    const GameTime& DrawTime() const { return drawTime_; }

    // Seconds to a time span rounded to whole milliseconds, halves to even.
    static TimeSpan ToMilliseconds(double seconds);

protected:
    void ConfigureLayer() override;
    void CreateFrameBuffer() override;
    void DestroyFrameBuffer() override;
    void OnLoad() override;
    void OnUpdateFrame(double seconds) override;
    void OnRenderFrame(double seconds) override;

private:
    void ProcessTouches(const std::vector<Platform::Touch>& touches);
    void RunUpdate(TimeSpan step);

    Game* game_;
    GraphicsDeviceManager* manager_;
    GameTime drawTime_;
    GameTime updateTime_;
    FrameRect frame_;
    bool firstRun_ = false;
    Point backingSize_;
    bool paused_ = false;
    int trackedTouch_ = -1;
    bool singleTouchMode_ = false;
};

}  // namespace Corbel::Framework
