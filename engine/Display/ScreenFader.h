#pragma once
// Covers the screen with a colour that fades in or out along a smootherstep curve.
#include "framework/math/Color.h"
#include "framework/math/Rectangle.h"

namespace Corbel::Framework::Graphics {
class SpriteBatch;
}

namespace Quenby::Display {

class ScreenFader {
public:
    ScreenFader();

    // Reveal: alpha 1 -> 0. Ignored while a fade runs.
    void FadeIn(float duration);
    // Cover: alpha 0 -> 1 in the colour. Ignored while a fade runs.
    void FadeOut(float duration, Corbel::Framework::Color colour);
    void Update(float seconds);
    // Advances the fade state and draws the cover; the caller owns Begin and End.
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch);
    // The state step of Draw, without drawing. Returns whether the cover is visible.
    bool Advance();

    float Alpha() const { return alpha_; }
    bool TimerRunning() const { return timerRunning_; }
    void SetTimerRunning(bool value) { timerRunning_ = value; }
    bool FadeOutFinished() const { return fadeOutFinished_; }
    void SetFadeOutFinished(bool value) { fadeOutFinished_ = value; }
    Corbel::Framework::Color Colour() const { return colour_; }
    void SetColour(Corbel::Framework::Color value) { colour_ = value; }

private:
    Corbel::Framework::Rectangle area_;
    float alpha_ = 0.0f;
    bool fadingIn_ = false;
    bool fadingOut_ = false;
    float elapsed_ = 0.0f;
    float duration_ = 0.0f;
    bool timerRunning_ = false;
    bool fadeOutFinished_ = false;
    Corbel::Framework::Color colour_;
};

}  // namespace Quenby::Display
