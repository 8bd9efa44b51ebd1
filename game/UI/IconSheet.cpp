/*
 * Draws the rating icons with a moving light stripe and turns a finishing time into a rating. All
 * state is static, so every icon drawn in a frame shares one stripe phase. LoadContent comes
 * first, Update moves the stripe once per frame, and DrawIcon reads the result. The rating half is
 * separate: SetLevelTime derives four limits, which the two lookups then read until the next
 * level's time is set.
 */
#include "game/UI/IconSheet.h"

#include <cmath>

#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/MathUtil.h"
#include "engine/Utilities/RandomHelper.h"
#include "framework/core/Exceptions.h"
#include "services/Content/OptionalContent.h"

namespace ZellCore::UI {

namespace {
// The product in double of the float time and the float factor, rounded to hundredths (half to even).
float RoundedLimit(float time, float factor) {
    return float(std::nearbyint(double(time) * double(factor) * 100.0) / 100.0);
}

Quenby::Display::QBAsset& Icon(std::array<Quenby::Display::QBAsset, 4>& icons, int number) {
    if (number < 1 || number > 4) throw Corbel::Framework::IndexOutOfRangeException("rating icons are 1 to 4");
    return icons[size_t(number - 1)];
}
}  // namespace

void IconSheet::LoadContent(Quenby::Content::ContentCache& cache) {
    for (size_t i = 0; i < icons.size(); ++i) {
        // A fresh asset drops the alpha, position and rotation that earlier DrawIcon calls left in
        // it.
        icons[i] = Quenby::Display::QBAsset();
        OptionalContent::SetTexture(icons[i], cache, IconTextures[i]);
    }
    shine = Quenby::Display::QBAsset();
    OptionalContent::SetTexture(shine, cache, ShineTexture);
    // The stripe takes the first icon's origin so that both line up when drawn, which is why the
    // icons load before it.
    shine.Origin = icons[0].Origin;
    stripeWidth = 20;
    sweepDuration = 1.0f;
    nextSweepDelay = Quenby::Utilities::RandomHelper::NextFloat(5.0f, 15.0f);
}

void IconSheet::Update(const Quenby::Utilities::GameClock& clock) {
    shineTime += clock.ElapsedSeconds();
    const float amount = Quenby::Utilities::MathUtil::SmootherStep(0.0f, float(icons[0].Width() + stripeWidth),
                                                                   shineTime / sweepDuration);
    // Converting NaN or infinity to int is undefined, so such an amount puts the stripe at 0.
    shinePosition = std::isfinite(amount) ? int(amount) : 0;
    shine.SourceRectangle = Corbel::Framework::Rectangle(shinePosition - stripeWidth, 0, stripeWidth, icons[0].Height());
    if (nextSweepDelay < shineTime) {
        shineTime = 0.0f;
        nextSweepDelay = Quenby::Utilities::RandomHelper::NextFloat(10.0f, 15.0f);
    }
}

void IconSheet::DrawIcon(int number, SpriteBatch& batch, Vector2 position, float alpha, float scale, float rotation) {
    Quenby::Display::QBAsset& icon = Icon(icons, number);
    icon.Alpha = alpha;
    icon.Position = position;
    icon.Rotation = rotation;
    icon.Draw(batch, scale);
    shine.Alpha = alpha;
    shine.Rotation = rotation;
    // The offset equals the source rectangle's X, so the shine picture stays fixed over the icon
    // and only a window moves: at position 30, columns 10 to 29 are drawn 10 pixels right, times
    // the scale.
    shine.Draw(batch, position + Vector2(float(shinePosition - stripeWidth), 0.0f) * scale, scale);
}

void IconSheet::DrawIcon(int number, SpriteBatch& batch, Vector2 position, float scale) {
    DrawIcon(number, batch, position, 1.0f, scale, 0.0f);
}

void IconSheet::DrawIcon(int number, SpriteBatch& batch, Vector2 position, float alpha, float scale) {
    DrawIcon(number, batch, position, alpha, scale, 0.0f);
}

void IconSheet::SetLevelTime(float time) {
    time4 = RoundedLimit(time, 1.0f);
    time3 = RoundedLimit(time, 1.03f);
    time2 = RoundedLimit(time, 1.06f);
    time1 = RoundedLimit(time, 1.15f);
}

// Checks the tightest limit first. A level time of 20 gives limits 20.00, 20.60, 21.20 and 23.00,
// so 20.9 rates 2.
int IconSheet::GetRatingForTime(float time) {
    const double t = time;
    if (t <= double(time4)) return 4;
    if (t <= double(time3)) return 3;
    if (t <= double(time2)) return 2;
    if (t <= double(time1)) return 1;
    return 0;
}

float IconSheet::GetTimeForRating(int rating) {
    switch (rating) {
    case 4: return time4;
    case 3: return time3;
    case 2: return time2;
    case 1: return time1;
    default: return 0.0f;
    }
}

}  // namespace ZellCore::UI
