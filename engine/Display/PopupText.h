/*
 * Models a popup as open data with one motion step, and a list that owns popups by value. A caller
 * adds popups, runs Update once per frame and then picks one of the draws. Update removes expired
 * popups and shifts later ones down, so an index for Get holds only until the next Update or
 * Clear.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"
#include "framework/graphics/Texture2D.h"
#include "framework/math/Color.h"
#include "framework/math/Vector2.h"

namespace Quenby::Utilities {
class GameClock;
}

namespace Quenby::Display {

// Selects how a popup moves, fades and scales over its life. The two rising motions differ in size
// and fade, Swell grows before it drifts off, and Pop appears oversized, holds and shrinks away.
enum class PopupMotion { RiseByValue = 0, Rise = 1, Swell = 2, Pop = 3 };

// A short-lived floating text or sprite.
class PopupText {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Texture2D = Corbel::Framework::Graphics::Texture2D;

    // The text a sprite popup carries.
    static constexpr const char* SpritePlaceholder = "*";

    PopupText(std::string text, Vector2 position, Corbel::Framework::Color color, float lifetime, PopupMotion motion);
    PopupText(std::shared_ptr<Texture2D> texture, Vector2 position, Corbel::Framework::Color color, float lifetime, float scale,
              PopupMotion motion);
    PopupText(std::string text, Vector2 position, Corbel::Framework::Color color, float lifetime, int value, PopupMotion motion);

    void Initialize(std::string text, Vector2 position, Corbel::Framework::Color color, float lifetime, float scale,
                    PopupMotion motion);

    // One update of the motion for the life fraction t.
    void ApplyMotion(float t, Vector2 drift);

    std::string Text;
    std::shared_ptr<Texture2D> Texture;
    // Read by RiseByValue alone, as the measure of the text's size.
    int Value = 0;
    Vector2 Position{0.0f, 0.0f};
    // Sum of the motion steps so far, kept apart from Position so that the starting point stays
    // known.
    Vector2 Offset{0.0f, 0.0f};
    Vector2 Origin{0.0f, 0.0f};
    Corbel::Framework::Color Color{255, 255, 255, 255};
    float Alpha = 1.0f;
    // Starts at 0, so a popup has no visible size until a motion step sets it.
    float Scale = 0.0f;
    float BaseScale = 0.0f;
    // Counted in seconds, like Lifetime, since Update adds the clock's elapsed seconds.
    float Age = 0.0f;
    float Lifetime = 0.0f;
    PopupMotion Motion = PopupMotion::RiseByValue;
};

// Owns floating texts, ages and moves them each frame and draws them.
class PopupTextList {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Color = Corbel::Framework::Color;
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using SpriteFont = Corbel::Framework::Graphics::SpriteFont;

    PopupTextList() = default;

    // Growing the vector can move its elements, so a reference obtained from Get must not be kept
    // across an Add.
    void Add(PopupText popup) { popups.push_back(std::move(popup)); }
    void Add(std::string text, Vector2 position, Color color, float lifetime, PopupMotion motion) {
        Add(PopupText(std::move(text), position, color, lifetime, motion));
    }
    void Clear() { popups.clear(); }
    int Count() const { return static_cast<int>(popups.size()); }
    // An index out of range throws std::out_of_range; a negative one converts to a huge size and
    // throws too.
    const PopupText& Get(int index) const { return popups.at(static_cast<std::size_t>(index)); }

    void Update(const Utilities::GameClock& clock, Vector2 drift);
    void Draw(SpriteBatch& batch) const;
    void DrawWithFont(SpriteBatch& batch, SpriteFont& font, Color color, Vector2 offset) const;
    void DrawWithFont(SpriteBatch& batch, SpriteFont& font) const;

private:
    std::vector<PopupText> popups;
};

}  // namespace Quenby::Display
