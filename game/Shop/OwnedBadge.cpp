/*
 * Animates a badge picture that is uncovered from the left while a narrow shine strip crosses it.
 * Update turns the elapsed time into two pixel counts, the revealed width and the strip's right
 * end, and Draw cuts its source rectangles from them. LoadContent must come first, since the
 * widths come from the textures, and nothing shows until the first Update.
 */
#include "game/Shop/OwnedBadge.h"

#include <algorithm>

#include "content/ShopNames.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "framework/graphics/SpriteBatch.h"

namespace ZellCore::Shop {

using Quenby::Platform::DeviceInfo;
using Quenby::Utilities::TruncateToInt;

BadgeReveal::BadgeReveal(std::string firstName, std::string shineName, float reveal, float shineDuration, float delay,
                         int width)
    : firstTexture(std::move(firstName)),
      shineTexture(std::move(shineName)),
      elapsed(reveal + shineDuration + delay),
      revealSeconds(reveal),
      shineSeconds(shineDuration),
      shineDelay(delay),
      shineWidth(width) {}

void BadgeReveal::LoadContent(Quenby::Content::ContentCache& cache) {
    first.SetTexture(cache, firstTexture, Quenby::Content::CachePriority::Screen);
    shine.SetTexture(cache, shineTexture, Quenby::Content::CachePriority::Screen);
    // Drawn from the left edge, so a part of the picture stays where the whole one would be.
    first.Origin = Vector2(0.0f, float(first.Height() / 2.0));
    shine.Origin = first.Origin;
}

// At t = 0.25 s is about 0.104, and at 0.5 it is 0.5. The clamp holds a before the start and b
// after the end, so elapsed may go on growing.
float BadgeReveal::Ease(float a, float b, float t) {
    const double c = std::clamp(double(t), 0.0, 1.0);
    const double s = c * c * c * (c * (c * 6.0 - 15.0) + 10.0);
    return float(a * (1.0 - s) + b * s);
}

void BadgeReveal::Update(float elapsedSeconds, Vector2 position) {
    elapsed = float(double(elapsed) + elapsedSeconds);
    const int width = first.Width();
    // A reveal of zero seconds shows the whole picture at once and avoids the division.
    revealedWidth = revealSeconds == 0.0f ? width : TruncateToInt(Ease(0.0f, float(width), elapsed / revealSeconds));
    // The strip runs shineWidth past the picture so that it leaves completely. For a width of 100,
    // a strip of 20, a delay of 0.5 and a duration of 1, elapsed 1.0 gives 60, a window from 40 to
    // 60; the final 120 leaves an empty window.
    shineEnd = TruncateToInt(Ease(0.0f, float(width + shineWidth), (elapsed - shineDelay) / shineSeconds));
    first.Position = Vector2(float(double(position.X) - width / 2.0), position.Y);
    shine.Position = first.Position;
}

void BadgeReveal::Draw(Corbel::Framework::Graphics::SpriteBatch& batch) const {
    if (!first.Texture) return;
    const int height = first.Height();
    if (revealedWidth > 0)
        batch.Draw(first.Texture, first.Position, Corbel::Framework::Rectangle(0, 0, revealedWidth, height),
                   first.Color * first.Alpha, 0.0f, first.Origin, first.Scale, first.Effects, 0.0f);
    if (!shine.Texture) return;
    // The strip's window, cut to the picture.
    const int left = std::max(0, shineEnd - shineWidth);
    // These limits keep the strip inside its texture and off the part not yet revealed.
    const int right = std::min({shineEnd, shine.Width(), revealedWidth});
    if (right <= left) return;
    batch.Draw(shine.Texture, shine.Position + Vector2(float(left), 0.0f), Corbel::Framework::Rectangle(left, 0, right - left, height),
               shine.Color * shine.Alpha, 0.0f, shine.Origin, shine.Scale, shine.Effects, 0.0f);
}

// A revealed width of 0 hides the shine too, so shineEnd needs no reset.
void BadgeReveal::Restart() {
    elapsed = 0.0f;
    revealedWidth = 0;
}

OwnedBadge::OwnedBadge() : reveal(ShopNames::BadgeImage, ShopNames::BadgeShine, 1.0f, 1.0f, 0.5f, 20) {}

OwnedBadge::Vector2 OwnedBadge::PlaceOnRow(Vector2 row, float rowHeight) {
    const double scale = DeviceInfo::DisplayScale > 0.0f ? DeviceInfo::DisplayScale : 1.0;
    double dx = 185.0;
    if (DeviceInfo::Family == DeviceInfo::FamilyTablet)
        dx = 210.0;
    else if (DeviceInfo::ModelIndex == 5 || DeviceInfo::ModelIndex == 10)
        dx = 222.0;
    // At scale 2, a row at (400, 300) that is 200 tall and has dx 185 puts the badge at (492.5,
    // 240).
    return Vector2(float(row.X + dx / scale), float(double(row.Y) - rowHeight / 2.0 + 80.0 / scale));
}

void OwnedBadge::Update(float elapsedSeconds, Vector2 rowPosition, float rowHeight) {
    reveal.Update(elapsedSeconds, PlaceOnRow(rowPosition, rowHeight));
}

}  // namespace ZellCore::Shop
