#pragma once
// The item counter: three slots that fill as items are collected, shown for 2 s after each new item, and
// pulsing for 2 s when the third arrives.
#include <memory>

#include "engine/Display/QBAsset.h"

namespace Quenby::Utilities {
class GameClock;
}

namespace ZellCore::UI {

class HudPulseSprite {
public:
    using Vector2 = Corbel::Framework::Vector2;
    static constexpr const char* FullTexture = "HUD/item_full";
    static constexpr const char* EmptyTexture = "HUD/item_empty";
    static constexpr int Slots = 3;
    static constexpr float Spacing = 1.05f;

    HudPulseSprite();
    void Reset();
    void LoadContent(Quenby::Content::ContentCache& cache);
    void Update(const Quenby::Utilities::GameClock& clock, int count);
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch);

    int Shown() const { return shown; }
    float Alpha() const { return alpha; }
    float Scale() const { return scale; }
    bool Pulsing() const { return pulsing; }
    Vector2 Position() const { return position; }
    // Where slot i is drawn.
    Vector2 SlotPosition(int i) const;

private:
    std::shared_ptr<Corbel::Framework::Graphics::Texture2D> fullIcon;
    std::shared_ptr<Corbel::Framework::Graphics::Texture2D> emptyIcon;
    int shown = 0;
    float alpha = 0.0f;
    float timer = 100.0f;
    Vector2 position;
    Vector2 origin{0.0f, 0.0f};
    bool pulsing = false;
    float scale = 1.0f;
};

}  // namespace ZellCore::UI
