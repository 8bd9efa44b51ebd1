#pragma once
// The animated "owned" badge of a shop row: the badge is revealed from left to right, then a shine runs
// over it. Both use the same eased curve (6t^5 - 15t^4 + 10t^3, t clamped to 0..1). A new badge starts
// fully shown; Restart plays the reveal again.
#include <string>

#include "engine/Display/QBAsset.h"

namespace ZellCore::Shop {

class BadgeReveal {
public:
    using Vector2 = Corbel::Framework::Vector2;

    BadgeReveal(std::string firstTexture, std::string shineTexture, float revealSeconds, float shineSeconds,
                float shineDelay, int shineWidth);

    void LoadContent(Quenby::Content::ContentCache& cache);
    // Advances the animation and stands the badge (its centre) at the position.
    void Update(float elapsedSeconds, Vector2 position);
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch) const;
    void Restart();

    // a (1 - s) + b s with s the eased t.
    static float Ease(float a, float b, float t);

    float Elapsed() const { return elapsed; }
    int RevealedWidth() const { return revealedWidth; }
    int ShineEnd() const { return shineEnd; }
    int ShineWidth() const { return shineWidth; }
    Vector2 Position() const { return first.Position; }

private:
    Quenby::Display::QBAsset first;
    Quenby::Display::QBAsset shine;
    std::string firstTexture;
    std::string shineTexture;
    float elapsed;
    float revealSeconds;
    float shineSeconds;
    float shineDelay;
    int revealedWidth = 0;
    int shineEnd = 0;
    int shineWidth;
};

class OwnedBadge {
public:
    using Vector2 = Corbel::Framework::Vector2;

    OwnedBadge();

    void LoadContent(Quenby::Content::ContentCache& cache) { reveal.LoadContent(cache); }
    // Stands the badge at its place on a row at rowPosition whose background is rowHeight tall.
    void Update(float elapsedSeconds, Vector2 rowPosition, float rowHeight);
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch) const { reveal.Draw(batch); }
    void Restart() { reveal.Restart(); }
    // The badge's place on a row, by device.
    static Vector2 PlaceOnRow(Vector2 rowPosition, float rowHeight);

    const BadgeReveal& Reveal() const { return reveal; }

private:
    BadgeReveal reveal;
};

}  // namespace ZellCore::Shop
