#pragma once
// The fuel dial: a needle that swings from empty to full over half a turn. Below half fuel the dial
// reddens toward empty and shakes, harder as the fuel drops; above it the colour comes back gradually.
#include "engine/Display/QBAsset.h"

namespace ZellCore::UI {

class HudDial {
public:
    using Vector2 = Corbel::Framework::Vector2;
    static constexpr const char* DialTexture = "HUD/fueldial";
    static constexpr const char* NeedleTexture = "HUD/fuelneedle";
    static constexpr float EmptyRotation = 4.712389f;  // 3π/2

    HudDial();
    void Reset();
    void LoadContent(Quenby::Content::ContentCache& cache);
    // The racer's fuel and fuel capacity.
    void Update(float fuel, float capacity);
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch);

    const Quenby::Display::QBAsset& Dial() const { return dial; }
    const Quenby::Display::QBAsset& Needle() const { return needle; }
    Corbel::Framework::Color Tint() const { return tint; }
    Vector2 ShakeTarget() const { return shakeTarget; }
    int ShakeFrames() const { return shakeFrames; }

private:
    Quenby::Display::QBAsset dial;
    Quenby::Display::QBAsset needle;
    Corbel::Framework::Color tint{255, 255, 255, 255};
    float targetAngle = 0.0f;
    Vector2 position;
    Vector2 offset{0.0f, 0.0f};
    Vector2 shakeTarget{0.0f, 0.0f};
    int shakeFrames = 0;
};

}  // namespace ZellCore::UI
