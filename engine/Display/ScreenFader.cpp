/*
 * Runs a fade as a small state machine: FadeIn or FadeOut arms it, Update adds time, and Draw
 * calls Advance to turn that time into an alpha. The state therefore moves on only when Advance or
 * Draw is called, not in Update.
 */
#include "engine/Display/ScreenFader.h"

#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Utilities/MathUtil.h"
#include "framework/graphics/SpriteBatch.h"

namespace Quenby::Display {

using Quenby::Utilities::MathUtil;

// The size is copied here, so a later SetResolution does not resize the cover.
ScreenFader::ScreenFader() : area_(0, 0, Screen::Width, Screen::Height), colour_(Corbel::Framework::Color::White) {}

// Leaves timerRunning_ as it is: FadeOut leaves it on, otherwise the caller must switch it on for
// time to pass.
void ScreenFader::FadeIn(float duration) {
    if (fadingIn_ || fadingOut_) return;
    elapsed_ = 0.0f;
    duration_ = duration;
    fadingIn_ = true;
    fadeOutFinished_ = false;
}

void ScreenFader::FadeOut(float duration, Corbel::Framework::Color colour) {
    if (fadingIn_ || fadingOut_) return;
    elapsed_ = 0.0f;
    duration_ = duration;
    fadingOut_ = true;
    timerRunning_ = true;
    colour_ = colour;
}

void ScreenFader::Update(float seconds) {
    if (timerRunning_) elapsed_ = float(double(elapsed_) + double(seconds));
}

bool ScreenFader::Advance() {
    // A fade of no length is complete at once.
    float t = duration_ > 0.0f ? float(double(elapsed_) / double(duration_)) : 1.0f;
    if (fadingIn_) {
        alpha_ = MathUtil::SmootherStep(1.0f, 0.0f, t);
        if (alpha_ == 0.0f) {
            fadingIn_ = false;
            timerRunning_ = false;
        }
    }
    if (fadingOut_) {
        alpha_ = MathUtil::SmootherStep(0.0f, 1.0f, t);
        if (alpha_ == 1.0f) {
            fadeOutFinished_ = true;
            fadingOut_ = false;
        }
    }
    return alpha_ > 0.05f;
}

void ScreenFader::Draw(Corbel::Framework::Graphics::SpriteBatch& batch) {
    // Advance stands first so that the fade progresses even without a pixel texture.
    if (Advance() && Content::ContentCache::Pixel) batch.Draw(Content::ContentCache::Pixel, area_, colour_ * alpha_);
}

}  // namespace Quenby::Display
