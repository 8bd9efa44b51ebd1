/*
 * Draws two kinds of centred picture. A sprite element needs LoadContent before it shows anything
 * and draws into a batch its caller has begun; the overlay loads its picture as it is constructed
 * and opens and closes a batch of its own.
 */
#include "game/UI/SmallWidgets.h"

#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"

namespace Quenby::Display {

SpriteElement::SpriteElement(std::string name, Corbel::Framework::Vector2 at) : TextureName(std::move(name)), Position(at) {}

void SpriteElement::LoadContent(Content::ContentCache& cache) {
    if (!TextureName.empty()) Texture = cache.Load<Corbel::Framework::Graphics::Texture2D>(TextureName, Content::CachePriority::Screen);
}

void SpriteElement::Draw(SpriteBatch& batch, float alpha) {
    if (!Texture) return;
    const bool whole = SourceRectangle.Width == 0 || SourceRectangle.Height == 0;
    const Corbel::Framework::Vector2 origin(float(Texture->Width() / 2.0), float(Texture->Height() / 2.0));
    batch.Draw(Texture, Position, whole ? std::nullopt : std::optional(SourceRectangle), Colour * alpha, 0.0f, origin, Scale,
               Corbel::Framework::SpriteEffects::None, 0.0f);
}

}  // namespace Quenby::Display

namespace ZellCore::UI {

OverlayDrawer::OverlayDrawer(Quenby::Content::ContentCache& cache)
    : rectangle(0, 0, Quenby::Display::Screen::Width, Quenby::Display::Screen::Height),
      centre(float(Quenby::Display::Screen::Width) / 2.0f, float(Quenby::Display::Screen::Height) / 2.0f) {
    // Inflate works on both sides, so the page starts at -150, -150 and is 300 units wider and
    // taller than the screen.
    rectangle.Inflate(150, 150);
    texture = cache.Load<Corbel::Framework::Graphics::Texture2D>(TextureName, Quenby::Content::CachePriority::Screen);
    origin = Corbel::Framework::Vector2(float(texture->Width() / 2.0), float(texture->Height() / 2.0));
}

void OverlayDrawer::Draw(Corbel::Framework::Graphics::SpriteBatch& batch) {
    if (!Shown) return;
    // The caller's batch must be closed here, since this pass begins its own.
    batch.Begin();
    if (Quenby::Content::ContentCache::Pixel)
        batch.Draw(Quenby::Content::ContentCache::Pixel, rectangle, Corbel::Framework::Color::White);
    batch.Draw(texture, centre, std::nullopt, Corbel::Framework::Color::White, 0.0f, origin, 1.0f,
               Corbel::Framework::SpriteEffects::None, 0.0f);
    batch.End();
    if (!AutoHide) DrawnOnce = true;
}

void OverlayDrawer::Update() {
    // With AutoHide the first update after Shown is set hides the overlay, so a draw has to come
    // before it.
    if (Shown && AutoHide) Shown = false;
}

}  // namespace ZellCore::UI
