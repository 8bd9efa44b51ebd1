#pragma once
// The engine's game base: device detection, back buffer, the engine's per-game objects, and its
// share of every update (clock, input snapshot, music fade, toasts) and draw (toasts above all).
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/host/Game.h"

namespace Corbel::Framework {
class GraphicsDeviceManager;
namespace Graphics {
class SpriteBatch;
}
}  // namespace Corbel::Framework

namespace Quenby {

namespace Utilities {
class GameClock;
}
namespace Content {
class ContentCache;
}
namespace Input {
class InputState;
}
namespace Diagnostics {
class FrameRateCounter;
}

class QBGame : public Corbel::Framework::Game {
public:
    QBGame();
    ~QBGame() override;

    // The random generator's seed on the virtual clock.
    static constexpr uint64_t VirtualClockSeed = 20130601;

    // Chooses the back buffer and the display scale; called once after construction, once
    // SupportedOrientations of Graphics is set.
    void SetupBackBuffer();

    // The game's input class, installed once by the game before Initialize; CreateInputState makes it.
    using InputFactory = std::function<std::unique_ptr<Input::InputState>()>;
    static void SetInputFactory(InputFactory factory) { inputFactory_ = std::move(factory); }

    std::unique_ptr<::Corbel::Framework::GraphicsDeviceManager> Graphics;
    std::unique_ptr<::Corbel::Framework::Graphics::SpriteBatch> SpriteBatch;
    std::unique_ptr<Utilities::GameClock> Clock;
    std::unique_ptr<Content::ContentCache> ContentCache;
    std::unique_ptr<Input::InputState> Input;
    std::unique_ptr<Diagnostics::FrameRateCounter> FrameRateCounter;

    void OnEnteredBackground(void* sender, const ::Corbel::Framework::EventArgs& args) override;
    void OnEnteringForeground(void* sender, const ::Corbel::Framework::EventArgs& args) override;
    void EndDraw() override;
    void Draw(const ::Corbel::Framework::GameTime& gameTime) override;
    void Update(const ::Corbel::Framework::GameTime& gameTime) override;
    void Initialize() override;
    void UnloadContent() override;

protected:
    // The installed input class; the engine's own input state until a game installs one.
    virtual std::unique_ptr<Input::InputState> CreateInputState();
    // The toast queue's share: prepared in Initialize, advanced every update, drawn in the engine's pass.
    virtual void InitializeToasts(Content::ContentCache& cache);
    virtual void UpdateToasts(const Utilities::GameClock& clock);
    virtual void DrawToasts(::Corbel::Framework::Graphics::SpriteBatch& batch);

private:
    // Saves the store where the process may end next; a failure is logged, not thrown.
    static void SaveStore(const char* moment);

    ::Corbel::Framework::EventToken exitingToken_ = 0;
    static inline InputFactory inputFactory_;
};

}  // namespace Quenby
