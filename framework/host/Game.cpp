/*
 * Ties the game's lifetime, timing and drawing together. Run hands the start to the device
 * manager; the view then calls InitializeGame, and DrawFrame for each frame. Application events
 * arrive as activation changes, background and foreground moves, and Exit, which ends in Dispose.
 */
#include "framework/host/Game.h"

#include "framework/audio/AudioSessionManager.h"
#include "framework/content/ContentLoaders.h"
#include "framework/content/ContentManager.h"
#include "framework/core/Exceptions.h"
#include "framework/host/CorbelTouchGameView.h"
#include "framework/host/CorbelTouchGameViewController.h"
#include "framework/host/GraphicsDeviceManager.h"
#include "platform/host/Application.h"
#include "platform/host/Window.h"

namespace Corbel::Framework {

// Set and cleared by the view around a modal view; EnterBackground and EnterForeground read it.
bool Game::ViewPausedByModal = false;

// The game starts out active, so a first SetIsActive(true) changes nothing and raises no event.
Game::Game() {
    isActive_ = true;
    Content::ContentLoaders::RegisterAll();
    Audio::AudioSessionManager::Setup();
    Platform::Application::Shared().StatusBarHidden = true;
    window_ = std::make_unique<GameWindow>();
    Platform::RectF screen = Platform::Screen::MainBounds();
    window_->SetClientBoundsSilently(Rectangle(int(screen.X), int(screen.Y), int(screen.Width), int(screen.Height)));
    content_ = std::make_shared<Content::ContentManager>(&services_);
}

Game::~Game() = default;

void Game::Run(const FrameRect& frame, WillRotateHandler willRotate, DidRotateHandler didRotate, int osMajorVersion,
               bool smoothRotation, bool phone) {
    Run(frame, nullptr, std::move(willRotate), std::move(didRotate), osMajorVersion, smoothRotation, phone);
}

void Game::Run(const FrameRect& frame, int osMajorVersion, bool smoothRotation, bool phone) {
    Run(frame, nullptr, nullptr, nullptr, osMajorVersion, smoothRotation, phone);
}

void Game::Run(const FrameRect& frame, WindowReadyHandler windowReady, int osMajorVersion, bool smoothRotation, bool phone) {
    Run(frame, std::move(windowReady), nullptr, nullptr, osMajorVersion, smoothRotation, phone);
}

void Game::Run(const FrameRect& frame, WindowReadyHandler windowReady, WillRotateHandler willRotate,
               DidRotateHandler didRotate, int osMajorVersion, bool smoothRotation, bool phone) {
    // The other overloads end up here with empty handlers for what they leave out, so this check
    // covers them all.
    if (!deviceManager_) throw InvalidOperationException("No graphics device manager.");
    deviceManager_->StartGame(frame, std::move(windowReady), std::move(willRotate), std::move(didRotate), osMajorVersion,
                              smoothRotation, phone);
}

void Game::Exit() {
    OnExiting(this, EventArgs::Empty);
    EndRun();
    Dispose();
}

void Game::SetIsActive(bool value) {
    // Repeated reports of the same state are swallowed, so the two events alternate.
    if (isActive_ == value) return;
    isActive_ = value;
    if (value) OnActivated(this, EventArgs::Empty);
    else OnDeactivated(this, EventArgs::Empty);
}

Graphics::GraphicsDevice* Game::GraphicsDevice() const {
    if (!deviceManager_) throw InvalidOperationException("No graphics device manager.");
    return deviceManager_->GraphicsDevice();
}

void Game::SetIsFixedTimeStep(bool value) {
    timer_.IsFixedTimeStep = value;
    TimingChanged.Raise();
}

// The timer throws on a step of zero or less, in which case the old step stays and no event is
// raised.
void Game::SetTargetElapsedTime(TimeSpan value) {
    timer_.SetTargetElapsedTime(value);
    TimingChanged.Raise();
}

void Game::DrawFrame(const GameTime& gameTime) {
    // A requested skip costs exactly one frame, as the flag is cleared on use.
    if (skipNextDraw_) {
        skipNextDraw_ = false;
        return;
    }
    // When BeginDraw refuses, EndDraw is left out too, so the device manager is not asked to
    // finish a frame that never began.
    if (BeginDraw()) {
        Draw(gameTime);
        EndDraw();
    }
}

void Game::EndDraw() {
    if (deviceManager_) deviceManager_->EndDraw();
}

// Components are initialized before content is loaded. Without a device the content step is left
// out.
void Game::Initialize() {
    components_.Initialize();
    if (deviceManager_ && deviceManager_->GraphicsDevice()) LoadContent();
}

void Game::LoadContent() {
    if (auto* c = GraphicsDeviceManager::CurrentViewController) c->RefreshOrientation();
}

void Game::InitializeGame() {
    Initialize();
    BeginRun();
}

// The view is paused before the event is raised, and resumed before the matching one in
// EnterForeground. A pause made for a modal view is left for the view itself to end.
void Game::EnterBackground() {
    if (!ViewPausedByModal && GraphicsDeviceManager::CurrentGameView) GraphicsDeviceManager::CurrentGameView->Pause();
    OnEnteredBackground(this, EventArgs::Empty);
}

void Game::EnterForeground() {
    if (!ViewPausedByModal && GraphicsDeviceManager::CurrentGameView) GraphicsDeviceManager::CurrentGameView->Resume();
    OnEnteringForeground(this, EventArgs::Empty);
}

void Game::Dispose(bool disposing) {
    // The flag is set before anything is disposed, so a nested or repeated call returns at once.
    if (!disposing || disposed_) return;
    disposed_ = true;
    // The copy shares ownership, so a component that removes itself or others while being disposed
    // neither upsets the loop nor frees an object still to be visited.
    std::vector<std::shared_ptr<IGameComponent>> components(components_.begin(), components_.end());
    for (auto& c : components)
        if (auto* d = dynamic_cast<IDisposable*>(c.get())) d->Dispose();
    for (IDisposable* d : services_.DisposableProviders()) d->Dispose();
    // Content goes after the components and services, and Disposed is raised once all of it is
    // done.
    UnloadContent();
    Disposed.Raise(this, EventArgs::Empty);
}

}  // namespace Corbel::Framework
