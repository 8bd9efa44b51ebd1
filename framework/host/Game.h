/*
 * Ties together what a running game needs: a frame timer, a component collection, a service
 * container, a content manager and a window. A subclass supplies behaviour by overriding the
 * virtual hooks. The default Update and Draw hand the step on to the components, and the
 * notification hooks raise the matching event. The device manager is linked by a raw pointer that
 * the manager itself sets and clears, so the game never owns it.
 */
#pragma once
// The base class of every game on the framework. The game view drives it from its frame timer.
#include <functional>
#include <memory>

#include "framework/host/Disposable.h"
#include "framework/host/FrameTimer.h"
#include "framework/host/GameComponentCollection.h"
#include "framework/host/GameServiceContainer.h"
#include "framework/host/GameTime.h"
#include "framework/host/GameWindow.h"
#include "framework/host/HostCallbacks.h"

namespace Corbel::Framework {

namespace Graphics { class GraphicsDevice; }
namespace Content { class ContentManager; }
class GraphicsDeviceManager;

class Game : public IDisposable {
public:
    Game();
    // Copying is barred because components and the device manager hold raw pointers to the game
    // and would still point at the original.
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game() override;

    // True while the game view is stopped because a modal system view is shown.
    static bool ViewPausedByModal;

    EventHandler Disposed;
    EventHandler Activated;
    EventHandler Deactivated;
    EventHandler Exiting;
    Event<void()> TimingChanged;
    EventHandler EnteringForeground;
    EventHandler EnteredBackground;

    // Goes through the virtual overload, so a subclass cleans up by overriding Dispose(bool). Such
    // an override hides this one for calls through the subclass's own type, but calls through Game
    // or IDisposable still reach it.
    void Dispose() override { Dispose(true); }

    void Run(const FrameRect& frame, WillRotateHandler willRotate, DidRotateHandler didRotate, int osMajorVersion,
             bool smoothRotation, bool phone);
    void Run(const FrameRect& frame, int osMajorVersion, bool smoothRotation, bool phone);
    void Run(const FrameRect& frame, WindowReadyHandler windowReady, int osMajorVersion, bool smoothRotation, bool phone);
    void Run(const FrameRect& frame, WindowReadyHandler windowReady, WillRotateHandler willRotate,
             DidRotateHandler didRotate, int osMajorVersion, bool smoothRotation, bool phone);

    void Exit();

    bool IsActive() const { return isActive_; }
    void SetIsActive(bool value);

    Graphics::GraphicsDevice* GraphicsDevice() const;
    // Null until a GraphicsDeviceManager is constructed with this game, and null again once that
    // manager is destroyed.
    GraphicsDeviceManager* DeviceManager() const { return deviceManager_; }
    // Called by the device manager's constructor.
    void SetDeviceManager(GraphicsDeviceManager* manager) { deviceManager_ = manager; }

    // The timing values live in the timer and are not mirrored here. A change made through Timer()
    // therefore shows up here at once, but bypasses the setters of this class.
    bool IsFixedTimeStep() const { return timer_.IsFixedTimeStep; }
    void SetIsFixedTimeStep(bool value);
    TimeSpan TargetElapsedTime() const { return timer_.TargetElapsedTime(); }
    void SetTargetElapsedTime(TimeSpan value);
    void ResetElapsedTime() { timer_.ResetElapsedTime(); }
    FrameTimer& Timer() { return timer_; }

    // Sets a flag and nothing more, so several calls before the flag is consumed count as one.
    void SuppressDraw() { skipNextDraw_ = true; }
    void DrawFrame(const GameTime& gameTime);
    void InitializeGame();
    void EnterBackground();
    void EnterForeground();

    GameServiceContainer& Services() { return services_; }
    GameComponentCollection& Components() { return components_; }
    // The caller gets a plain pointer without a share of ownership. It can go stale when
    // SetContent drops the last reference to the old manager.
    Content::ContentManager* Content() const { return content_.get(); }
    void SetContent(std::shared_ptr<Content::ContentManager> content) { content_ = std::move(content); }
    // Dereferences the pointer unchecked, so a window must be held. SetWindow destroys the
    // previous window and with it the handlers subscribed to its events, so references must be
    // fetched again afterwards.
    GameWindow& Window() { return *window_; }
    void SetWindow(std::unique_ptr<GameWindow> window) { window_ = std::move(window); }

    // The event is raised here in the base version, so an override that does not call it silences
    // the subscribers. The same goes for the other hooks that raise events.
    virtual void OnEnteredBackground(void* sender, const EventArgs& args) { EnteredBackground.Raise(sender, args); }
    virtual void OnEnteringForeground(void* sender, const EventArgs& args) { EnteringForeground.Raise(sender, args); }
    virtual void EndDraw();
    virtual void Draw(const GameTime& gameTime) { components_.Draw(gameTime); }
    virtual bool BeginDraw() { return true; }
    // An override must call this version for the components to be updated; calling it first or
    // last decides whether they run before or after the game's own logic. Draw works the same way.
    virtual void Update(const GameTime& gameTime) { components_.Update(gameTime); }
    virtual void EndRun() {}
    virtual void BeginRun() {}
    virtual void Initialize();
    virtual void UnloadContent() {}
    virtual void LoadContent();
    virtual void OnExiting(void* sender, const EventArgs& args) { Exiting.Raise(sender, args); }
    virtual void OnActivated(void* sender, const EventArgs& args) { Activated.Raise(sender, args); }
    virtual void OnDeactivated(void* sender, const EventArgs& args) { Deactivated.Raise(sender, args); }

protected:
    virtual void Dispose(bool disposing);

private:
    // Members are destroyed in reverse order, so the components go before the service container
    // and can still reach it from their destructors.
    GameServiceContainer services_;
    GameComponentCollection components_;
    GraphicsDeviceManager* deviceManager_ = nullptr;
    FrameTimer timer_;
    std::shared_ptr<Content::ContentManager> content_;
    std::unique_ptr<GameWindow> window_;
    bool isActive_ = true;
    bool skipNextDraw_ = false;
    bool disposed_ = false;
};

}  // namespace Corbel::Framework
