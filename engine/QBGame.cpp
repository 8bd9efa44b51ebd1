/*
 * Builds the engine's per-game objects and runs them around the framework's game loop. The
 * constructor prepares what needs no content: device facts, random seed and key-value store.
 * Initialize then creates the clock, input, content cache and audio, which Update and Draw use on
 * every frame. The store is saved both on exit and on entering the background.
 */
#include "engine/QBGame.h"

#include <cstdio>

#include "engine/Audio/AudioManager.h"
#include "engine/Content/ContentCache.h"
#include "engine/Diagnostics/FrameRateCounter.h"
#include "engine/Display/BackBuffer.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/UI/ToastQueue.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/RandomHelper.h"
#include "framework/content/ContentManager.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/host/GraphicsDeviceManager.h"
#include "platform/host/HostClock.h"

namespace Quenby {

QBGame::QBGame() {
    Platform::DeviceInfo::Detect();
    Graphics = std::make_unique<::Corbel::Framework::GraphicsDeviceManager>(this);
    // On the virtual clock (headless) a run is repeatable: its dates are fixed, and so is its random sequence.
    if (::Platform::HostClock::IsVirtual())
        Utilities::RandomHelper::Initialize(VirtualClockSeed);
    else
        Utilities::RandomHelper::Initialize();
    Storage::KeyValueStore::Initialize();
    // Nothing earned since the last screen change is lost when the application is closed.
    exitingToken_ = Exiting.Add([](void*, const ::Corbel::Framework::EventArgs&) { SaveStore("exit"); });
}

QBGame::~QBGame() {
    // The token removes the handler registered in the constructor.
    Exiting.Remove(exitingToken_);
    // The queue keeps a pointer to this game's content cache and toasts loaded from it.
    if (ContentCache) ZellCore::UI::ToastQueue::Initialize(nullptr);
}

void QBGame::SetupBackBuffer() {
    // Choose comes first; the full-screen flag and size are read from Screen only afterwards.
    Display::BackBuffer::Choose(int(Graphics->SupportedOrientations));
    Graphics->IsFullScreen = Display::Screen::IsFullScreen;
    Graphics->PreferredBackBufferWidth = Display::Screen::Width;
    Graphics->PreferredBackBufferHeight = Display::Screen::Height;
}

// Falls back to a plain InputState when no factory is installed. Initialize calls this once, so a
// factory set later has no effect on this game.
std::unique_ptr<Input::InputState> QBGame::CreateInputState() {
    if (inputFactory_) return inputFactory_();
    return std::make_unique<Input::InputState>(nullptr);
}

// The order matters: the frame rate counter takes the raw clock pointer, the cache is built with
// the root directory set just before it, and audio and toasts load through the cache. The base
// call comes last, when all of these exist.
void QBGame::Initialize() {
    Clock = std::make_unique<Utilities::GameClock>();
    Input = CreateInputState();
    // Without a graphics device there is no sprite batch, and Draw then skips the toasts.
    if (GraphicsDevice()) SpriteBatch = std::make_unique<::Corbel::Framework::Graphics::SpriteBatch>(GraphicsDevice());
    Content()->SetRootDirectory(Content::ContentCache::RootName);
    ContentCache = std::make_unique<Content::ContentCache>(&Services(), Content()->RootDirectory());
    FrameRateCounter = std::make_unique<Diagnostics::FrameRateCounter>(Clock.get());
    Audio::AudioManager::Init();
    Audio::AudioManager::LoadContent(*ContentCache);
    InitializeToasts(*ContentCache);
    Game::Initialize();
}

void QBGame::InitializeToasts(Content::ContentCache& cache) { ZellCore::UI::ToastQueue::Initialize(&cache); }

void QBGame::UpdateToasts(const Utilities::GameClock& clock) { ZellCore::UI::ToastQueue::Update(clock); }

void QBGame::DrawToasts(::Corbel::Framework::Graphics::SpriteBatch& batch) { ZellCore::UI::ToastQueue::Draw(batch); }

void QBGame::Update(const ::Corbel::Framework::GameTime& gameTime) {
    // The clock advances first because input and toasts are given it for this frame. It and the
    // toasts also run while the game is inactive; input and audio wait until it is active again.
    Clock->Update(gameTime);
    if (IsActive()) {
        Input->Update(*Clock);
        Audio::AudioManager::Update();
    }
    UpdateToasts(*Clock);
    Game::Update(gameTime);
}

void QBGame::Draw(const ::Corbel::Framework::GameTime& gameTime) {
    // The base draws first so that the toasts, in a batch of their own, land on top.
    Game::Draw(gameTime);
    if (!SpriteBatch) return;
    SpriteBatch->Begin();
    DrawToasts(*SpriteBatch);
    SpriteBatch->End();
}

void QBGame::EndDraw() { Game::EndDraw(); }

void QBGame::UnloadContent() {
    if (ContentCache) ContentCache->UnloadAll();
}

void QBGame::OnEnteredBackground(void*, const ::Corbel::Framework::EventArgs&) {
    Audio::AudioManager::StopMusic();
    // The process may be ended while in the background without an exit event, so the store is
    // saved here too.
    SaveStore("background");
}

void QBGame::OnEnteringForeground(void*, const ::Corbel::Framework::EventArgs&) { Audio::AudioManager::ResumeMusic(); }

// The text completes the log line: "exit" is reported as "saving on exit failed".
void QBGame::SaveStore(const char* moment) { Storage::KeyValueStore::SaveOrLog(std::string("on ") + moment); }

}  // namespace Quenby
