#pragma once
// The timed gauge the racer shows while a timed effect lasts: a bar that empties over the duration inside
// a frame, fading in while it runs and out afterwards; it stops itself 0.1 s after the duration. The bar's
// fill is kept within 0..1 of the frame (a duration of 0 shows an empty bar).
#include <memory>

#include "engine/Components/Activatable.h"
#include "engine/Content/ContentCache.h"
#include "framework/math/Color.h"
#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"

namespace Corbel::Framework::Graphics {
class SpriteBatch;
class Texture2D;
}  // namespace Corbel::Framework::Graphics
namespace Quenby::Utilities {
class GameClock;
}

namespace ZellCore::UI {

class RaceHudGauge : public Quenby::Components::Activatable {
public:
    using Vector2 = Corbel::Framework::Vector2;
    static constexpr const char* FrameTexture = "HUD/gauge_frame";
    static constexpr const char* FillTexture = "HUD/gauge_fill";

    RaceHudGauge();
    void LoadContent(Quenby::Content::ContentCache& cache);
    void Start(float duration, Corbel::Framework::Color barColour);
    void Stop() { Deactivate(); }
    void Update(const Quenby::Utilities::GameClock& clock);
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch, Vector2 position);

    // The part of the bar still full, 0..1.
    float Fill() const;
    float Alpha() const { return alpha; }
    float Timer() const { return timer; }
    // The frame and the bar's rectangle for a position.
    Corbel::Framework::Rectangle FrameAt(Vector2 position) const;
    Corbel::Framework::Rectangle BarAt(Vector2 position) const;

private:
    std::shared_ptr<Corbel::Framework::Graphics::Texture2D> frameTexture;
    std::shared_ptr<Corbel::Framework::Graphics::Texture2D> fillTexture;
    Corbel::Framework::Color barColour{255, 255, 255, 255};
    float alpha = 0.0f;
    Vector2 frameOrigin{0.0f, 0.0f};
    int margin = 10;
    Corbel::Framework::Rectangle frame{0, 0, 110, 40};
    float timer = 0.0f;
    float duration = 0.0f;
};

}  // namespace ZellCore::UI
