/*
 * Gives the shop's pages their common header and their way of leaving. Sizes are divided by the
 * display scale and places across the screen are mostly shares of its width, so one layout serves
 * different screens. The constructor places the parts, Enter loads their pictures before the
 * level, and Update feeds the header before the physics and layers move. A derived page supplies
 * OnBack and calls Go to change screens.
 */
#include "game/Display/DeviceScale.h"
#include "game/Screens/Shop/ShopPage.h"

#include "content/ContentNames.h"
#include "content/ShopNames.h"
#include "engine/Display/GlyphFont.h"
#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/GameClock.h"
#include "framework/graphics/SpriteBatch.h"
#include "services/Progress/PlayerProgress.h"
#include "game/ScreenNames.h"
#include "game/Screens/Frontend/MenuAudio.h"

namespace ZellCore::Shop {

namespace {
namespace N = ContentNames;
using Corbel::Framework::Color;
using Corbel::Framework::Vector2;
using Quenby::Content::CachePriority;
using Display = Quenby::Display::Screen;
using Quenby::Platform::DeviceInfo;

using ZellCore::Display::DisplayScale;

// The header's bar picture, the back button's bar at its left and the balance's at its right: drawn whole
// where the screen is no wider than it, else each half against its own edge of the screen, so that neither
// bar ends short of the edge on a wider screen.
void DrawHeaderBar(Corbel::Framework::Graphics::SpriteBatch& batch, const Quenby::Display::QBAsset& bar) {
    const int width = bar.Width(), spare = Display::Width - width;
    if (spare <= 0) {
        bar.Draw(batch);
        return;
    }
    // A copy is cut and shifted, so the page's own bar keeps its rectangle and origin for the next
    // frame.
    Quenby::Display::QBAsset half = bar;
    half.SourceRectangle = Corbel::Framework::Rectangle(0, 0, width / 2, bar.Height());
    half.Draw(batch, bar.Position - Vector2(float(spare) / 2.0f, 0.0f));
    // The right part takes width - width / 2, so an odd width loses no column: 1001 splits into
    // 500 and 501.
    half.SourceRectangle = Corbel::Framework::Rectangle(width / 2, 0, width - width / 2, bar.Height());
    // The origin counts from the left of the source rectangle, so the part cut off is subtracted.
    // Take a bar 1000 wide, unscaled, with origin 500, at 600 on a screen 1200 wide: the left half
    // covers 0 to 500, and the right half, with origin 0 at 700, covers 700 to 1200.
    half.Origin.X = bar.Origin.X - float(width / 2);
    half.Draw(batch, bar.Position + Vector2(float(spare) / 2.0f, 0.0f));
}
}  // namespace

IconButton::IconButton(Quenby::UI::WidgetCallback callback, float fx, float fy, std::string textureName, std::string iconName)
    : RectWidget(std::move(callback), fx, fy, std::move(textureName)), iconTexture(std::move(iconName)) {}

void IconButton::SetTexture(Quenby::Content::ContentCache& cache) {
    RectWidget::SetTexture(cache);
    icon.SetTexture(cache, iconTexture, CachePriority::Screen);
}

void IconButton::Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) {
    Widget::Draw(batch, effects, alpha);
    // The icon has no place of its own; it takes the button's at each draw and so follows a button
    // that moves. Multiplying by alpha fades the two together.
    icon.Position = Position;
    icon.Color = (pressed ? PressedTint : Color::White) * alpha;
    icon.Draw(batch);
}

// The fraction is dropped, not rounded: a scale of 2 gives 62, and 1.6 gives 77 from 77.5.
int ShopPage::HeaderHeight() { return Quenby::Utilities::TruncateToInt(124.0 / DisplayScale()); }

Corbel::Framework::Rectangle ShopPage::ListArea() {
    const int header = HeaderHeight();
    return Corbel::Framework::Rectangle(0, header, Display::Width, Display::Height - header);
}

ShopPage::ShopPage(GraphicsDevice* device, int screen, std::string title, const std::optional<std::string>& argument)
    : OverlayScreen(device, N::ShopScene), listArea(ListArea()), titleTexture(std::move(title)), ownScreen(screen) {
    if (argument) Quenby::Storage::KeyValueStore::Set(ReturnKey, *argument);
    // Fixed distances are divided by the scale. At scale 2 the header is 62 high and the back
    // button sits at (50, 31).
    const float scale = DisplayScale();
    const float w = float(Display::Width);
    const float headerHeight = float(HeaderHeight());
    topBar.Position = Vector2(w * 0.5f, headerHeight / 2.0f);
    titleImage.Position = Vector2(w * 0.5f, 105.0f / scale);
    if (DeviceInfo::ModelIndex == 5 || DeviceInfo::ModelIndex == 10) titleImage.Scale = Vector2(1.2f, 1.0f);
    coinIcon.Position = Vector2(w * 0.75f, headerHeight / 2.0f);
    // OnBack is pure virtual here, but the callback runs only from the header's input handling,
    // after the derived page has been constructed.
    header.Add(std::make_shared<Quenby::UI::RectWidget>([this](std::any) { OnBack(); },
                                                        Vector2(100.0f / scale, headerHeight / 2.0f), N::ButtonBack));
}

void ShopPage::Enter(ContentCache& content) {
    header.LoadContent(content);
    topBar.SetTexture(content, ShopNames::TopBar, CachePriority::Screen);
    titleImage.SetTexture(content, titleTexture, CachePriority::Screen);
    coinIcon.SetTexture(content, N::CoinIcon, CachePriority::Screen);
    Screens::PlayMenuSong(N::SongShop);
    OverlayScreen::Enter(content);
}

void ShopPage::Update(GameClock& clock, InputState& input) {
    // While the editor is active the back button does not react and the coin stands still, but the
    // base update must still run because it drives the editor. A pause alone stops neither button
    // nor coin.
    if (!EditorActive()) {
        header.HandleInput(clock, input);
        // The step follows elapsed time, so the speed does not depend on the frame rate: 7 per
        // second is about 0.117 in a frame of 1/60 second.
        coinIcon.Rotation = float(double(coinIcon.Rotation) + 7.0 * clock.ElapsedSeconds());
    }
    OverlayScreen::Update(clock, input);
}

void ShopPage::DrawHud(SpriteBatch& batch) {
    // The title goes first, so the bar covers it where they overlap; the back button comes last
    // and lies on the bar.
    titleImage.Draw(batch);
    DrawHeaderBar(batch, topBar);
    coinIcon.Draw(batch);
    // The balance at its size, smaller where it would run past the screen's edge: any the store holds fits.
    using Quenby::Display::GlyphFont;
    const std::string balance = std::to_string(PlayerProgress::GetCoins());
    const Vector2 at = coinIcon.Position + Vector2(float(Display::Width * 0.04), 0.0f);
    // The text starts at 0.79 of the width and may run to 0.98. On a screen 1000 wide that leaves
    // 190, so a balance measuring 250 is drawn at 0.75 * 190 / 250 = 0.57 and just fits.
    const float room = float(Display::Width * (1.0 - BalanceMargin)) - at.X, width = GlyphFont::MeasureString(balance, BalanceScale).X;
    GlyphFont::DrawString(batch, balance, at, Color::White, width > room && width > 0.0f ? BalanceScale * room / width : BalanceScale, 0);
    header.Draw(batch);
}

void ShopPage::Go(int screen, const char* sound) {
    Screens::PlayMenuSound(sound, 0.7f);
    // RequestScreen would overwrite the argument, so the name and the flag are set separately.
    SetNextScreen(std::string(ScreenNames::Name(screen)));
    SetRequested(true);
}

}  // namespace ZellCore::Shop
