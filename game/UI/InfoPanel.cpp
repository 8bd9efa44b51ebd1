/*
 * Lays out and draws the two-player cards, each for the local player or the opponent. Draw fixes
 * the order of the frame, one of two virtual text methods chosen by isLocal, and then the virtual
 * decoration; derived cards call their base's version first and add their own parts. The figures
 * come from the static Figures, shared by all cards, and the local record from PlayerProgress.
 * LoadContent must run before pictures or names can appear. The bounds methods repeat the
 * positions, origins and scales used for drawing, so a change to one side needs the same change on
 * the other.
 */
#include "game/Display/DeviceScale.h"
#include "game/UI/InfoPanel.h"
#include "game/UI/DrawnArea.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/ContentNames.h"
#include "engine/Content/ContentCache.h"
#include "engine/Display/GlyphFont.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/TextHelper.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"
#include "framework/graphics/Texture2D.h"
#include "game/Multiplayer/SeriesRules.h"
#include "services/Progress/PlayerProgress.h"

namespace ZellCore::UI {

namespace {
using Corbel::Framework::Color;
using Quenby::Content::CachePriority;
using Quenby::Display::GlyphFont;
using Quenby::Platform::DeviceInfo;

bool Tablet() { return DeviceInfo::Family == DeviceInfo::FamilyTablet; }
using ZellCore::Display::DisplayScale;
}  // namespace

// With a display scale of 2, the offset (-130, -80) becomes (-65, -40).
InfoPanel::Vector2 InfoPanel::Scaled(float x, float y) { return Vector2(x / DisplayScale(), y / DisplayScale()); }

// The name and bar heights have separate tablet and phone values and do not go through Scaled: the
// bar lies 25 below the name on a tablet and 12 below it on a phone.
InfoPanel::InfoPanel(Vector2 panelCentre, bool local)
    : isLocal(local),
      centre(panelCentre),
      namePosition(panelCentre - Vector2(0.0f, Tablet() ? 140.0f : 72.0f)),
      barPosition(panelCentre - Vector2(0.0f, Tablet() ? 115.0f : 60.0f)) {}

InfoPanel::InfoPanel(float x, float y, bool local) : InfoPanel(Vector2(x, y), local) {}

// With an origin pointer, stores the picture's middle there, keeping half pixels: a width of 101
// gives 50.5. Pictures placed by their upper left corner pass nullptr and are drawn with a zero
// origin instead.
std::shared_ptr<InfoPanel::Texture2D> InfoPanel::LoadCentred(Quenby::Content::ContentCache& cache, const std::string& name,
                                                              Vector2* origin) {
    auto texture = cache.Load<Texture2D>(name, CachePriority::Screen);
    if (origin) *origin = Vector2(float(texture->Width() / 2.0), float(texture->Height() / 2.0));
    return texture;
}

void InfoPanel::LoadContent(Quenby::Content::ContentCache& cache) {
    frame = LoadCentred(cache, FrameTexture, &frameOrigin);
    bar = LoadCentred(cache, BarTexture, &barOrigin);
    font = cache.Load<Corbel::Framework::Graphics::SpriteFont>(NameFont);
}

Corbel::Framework::Rectangle InfoPanel::FrameBounds() const {
    if (!frame) return Corbel::Framework::Rectangle(0, 0, 0, 0);
    const Vector2 corner = centre - frameOrigin;
    // Floor moves a half pixel left or up, also for negative coordinates, where a plain cast would
    // move it towards zero: centre 200 and width 101 give 149.5, so 149.
    return Corbel::Framework::Rectangle(int(std::floor(corner.X)), int(std::floor(corner.Y)), frame->Width(), frame->Height());
}

// The origin is the point of the picture that lands on the given position, and scaling keeps it
// there. A null texture draws nothing, so a card drawn before its content is loaded only lacks its
// pictures.
void InfoPanel::DrawAt(SpriteBatch& batch, const std::shared_ptr<Texture2D>& texture, Vector2 at, Vector2 origin, float scale) {
    if (texture)
        batch.Draw(texture, at, std::nullopt, Color::White, 0.0f, origin, scale, Corbel::Framework::SpriteEffects::None, 0.0f);
}

// Not virtual, so the order is the same for every card; a new kind of card changes the text and
// decoration methods instead.
void InfoPanel::Draw(SpriteBatch& batch) {
    DrawAt(batch, frame, centre, frameOrigin);
    if (isLocal)
        DrawLocalText(batch);
    else
        DrawOpponentText(batch);
    DrawDecoration(batch);
}

void InfoPanel::DrawName(SpriteBatch& batch, const std::string& name) {
    // The alignment 1 must match the one in NameBounds, or the reported rectangle leaves the drawn
    // name.
    if (font) Quenby::Utilities::TextHelper::DrawString(batch, *font, name, namePosition, Color::Black, 1);
}

// Calling an empty std::function throws, so an unset LocalName gives an empty name.
std::string InfoPanel::ShownName() const { return isLocal ? (LocalName ? LocalName() : std::string()) : Figures.OpponentName; }

Corbel::Framework::Rectangle InfoPanel::NameBounds() const {
    if (!font) return Corbel::Framework::Rectangle(0, 0, 0, 0);
    const std::string name = ShownName();
    const Vector2 size = font->MeasureString(name);
    const Vector2 corner = namePosition - Quenby::Utilities::TextHelper::AlignOffset(size, 1);
    // The size is rounded up so that a fraction of a pixel in the measured text is not cut from
    // the rectangle.
    return Corbel::Framework::Rectangle(int(std::floor(corner.X)), int(std::floor(corner.Y)), int(std::ceil(size.X)),
                                        int(std::ceil(size.Y)));
}

void InfoPanel::DrawLocalText(SpriteBatch& batch) { DrawName(batch, ShownName()); }
void InfoPanel::DrawOpponentText(SpriteBatch& batch) { DrawName(batch, ShownName()); }
void InfoPanel::DrawDecoration(SpriteBatch& batch) { DrawAt(batch, bar, barPosition, barOrigin); }

MainInfoPanel::MainInfoPanel(Vector2 panelCentre, bool local)
    : InfoPanel(panelCentre, local),
      ratingIconPosition(panelCentre + Scaled(-130.0f, -80.0f)),
      winsIconPosition(panelCentre + Scaled(-130.0f, -35.0f)),
      lossesIconPosition(panelCentre + Scaled(-130.0f, 10.0f)) {}

// The base loads the frame, the bar and the font, which the inherited drawing needs.
void MainInfoPanel::LoadContent(Quenby::Content::ContentCache& cache) {
    InfoPanel::LoadContent(cache);
    ratingIcon = LoadCentred(cache, RatingIcon, nullptr);
    winsIcon = LoadCentred(cache, WinsIcon, nullptr);
    lossesIcon = LoadCentred(cache, LossesIcon, nullptr);
}

void MainInfoPanel::DrawDecoration(SpriteBatch& batch) {
    InfoPanel::DrawDecoration(batch);
    DrawAt(batch, ratingIcon, ratingIconPosition, Vector2(0.0f, 0.0f));
    DrawAt(batch, winsIcon, winsIconPosition, Vector2(0.0f, 0.0f));
    DrawAt(batch, lossesIcon, lossesIconPosition, Vector2(0.0f, 0.0f));
}

// The zero origin repeats the one DrawDecoration passes, as the icons are placed by their upper
// left corners.
std::array<Quenby::Utilities::RectangleF, 3> MainInfoPanel::IconBounds() const {
    const Vector2 corner(0.0f, 0.0f);
    return {DrawnArea(ratingIcon.get(), ratingIconPosition, corner), DrawnArea(winsIcon.get(), winsIconPosition, corner),
            DrawnArea(lossesIcon.get(), lossesIconPosition, corner)};
}

// Each value stands 265 right of its icon's corner and 10 below it: the icons' rows are at -80,
// -35 and 10, the values' at -70, -25 and 20. Moving a row means changing both sets.
std::array<InfoPanel::Vector2, 3> MainInfoPanel::RecordOffsets() {
    return {Scaled(135.0f, -70.0f), Scaled(135.0f, -25.0f), Scaled(135.0f, 20.0f)};
}

// The order rating, wins, losses must be that of RecordOffsets, since value and place are paired
// by index.
void MainInfoPanel::DrawRecord(SpriteBatch& batch, int rating, int wins, int losses) {
    const auto at = RecordOffsets();
    const int values[3] = {rating, wins, losses};
    for (int i = 0; i < 3; ++i) GlyphFont::DrawString(batch, values[i], centre + at[size_t(i)], Color::White, RecordScale, RecordAlignment);
}

// The local record is read from the stored progress at each draw, while the opponent's comes from
// Figures.
void MainInfoPanel::DrawLocalText(SpriteBatch& batch) {
    InfoPanel::DrawLocalText(batch);
    DrawRecord(batch, PlayerProgress::VersusRating, PlayerProgress::VersusWins, PlayerProgress::VersusLosses);
}

void MainInfoPanel::DrawOpponentText(SpriteBatch& batch) {
    InfoPanel::DrawOpponentText(batch);
    DrawRecord(batch, Figures.OpponentRating, Figures.OpponentWins, Figures.OpponentLosses);
}

// The second bar is kept as an offset from the first, not from the centre: on a tablet -115 + 180
// puts it 65 below the centre, on a phone -60 + 95 puts it 35 below.
VersusNoticePanel::VersusNoticePanel(Vector2 panelCentre, bool local)
    : MainInfoPanel(panelCentre, local),
      secondBarOffset(0.0f, Tablet() ? 180.0f : 95.0f),
      picturePosition(panelCentre + Scaled(5.0f, 120.0f)) {}

void VersusNoticePanel::LoadContent(Quenby::Content::ContentCache& cache) {
    MainInfoPanel::LoadContent(cache);
    worldPictures[0] = LoadCentred(cache, GeneralPicture, &worldPictureOrigins[0]);
    // The file number equals the array index, so a world number selects its own picture directly;
    // index 0 is taken by the general one.
    for (size_t i = 1; i < worldPictures.size(); ++i)
        worldPictures[i] = LoadCentred(cache, ContentNames::WorldPicturePrefix + std::to_string(i), &worldPictureOrigins[i]);
}

void VersusNoticePanel::DrawDecoration(SpriteBatch& batch) {
    MainInfoPanel::DrawDecoration(batch);
    DrawAt(batch, bar, barPosition + secondBarOffset, barOrigin);
}

void VersusNoticePanel::DrawChoice(SpriteBatch& batch, int world) {
    // The world is brought into 0 to 4 before it indexes the arrays: 3 stays 3, while 7 or -1
    // becomes 0. Without this a value from the other device could read outside them.
    const size_t i = size_t(PictureIndex(world));
    DrawAt(batch, worldPictures[i], picturePosition, worldPictureOrigins[i], PictureScale);
}

Quenby::Utilities::RectangleF VersusNoticePanel::PictureBounds(int world) const {
    const size_t i = size_t(PictureIndex(world));
    return DrawnArea(worldPictures[i].get(), picturePosition, worldPictureOrigins[i], PictureScale);
}

Quenby::Utilities::RectangleF VersusNoticePanel::SecondBarBounds() const {
    return DrawnArea(bar.get(), barPosition + secondBarOffset, barOrigin);
}

void VersusNoticePanel::DrawLocalText(SpriteBatch& batch) {
    MainInfoPanel::DrawLocalText(batch);
    // X is the world of the choice; the level in Y is not shown.
    DrawChoice(batch, Figures.LocalChoice.X);
}

void VersusNoticePanel::DrawOpponentText(SpriteBatch& batch) {
    MainInfoPanel::DrawOpponentText(batch);
    DrawChoice(batch, Figures.OpponentChoice.X);
}

// Inside the frame's dark box (106 above the centre to 80 below it): the time's row, the divider, and the
// round's plate, or the waiting line in its place, in white as the box's figures are; the prize below the box.
VersusStatusPanel::VersusStatusPanel(Vector2 panelCentre, bool local)
    : InfoPanel(panelCentre, local),
      coinIcon(panelCentre + Scaled(-60.0f, 125.0f)),
      secondBarPosition(panelCentre + Scaled(0.0f, -20.0f)),
      timeIconPosition(panelCentre + Scaled(-135.0f, -85.0f)),
      badgePosition(panelCentre + Scaled(0.0f, 30.0f)) {}

// The two badges keep separate origins, so each is centred on the same spot even if their sizes
// differ.
void VersusStatusPanel::LoadContent(Quenby::Content::ContentCache& cache) {
    InfoPanel::LoadContent(cache);
    timeIcon = LoadCentred(cache, TimeIcon, nullptr);
    winBadge = LoadCentred(cache, WinBadge, &winBadgeOrigin);
    loseBadge = LoadCentred(cache, LoseBadge, &loseBadgeOrigin);
    coinIcon.SetTexture(cache, PrizeCoin, CachePriority::Screen);
}

void VersusStatusPanel::DrawDecoration(SpriteBatch& batch) {
    InfoPanel::DrawDecoration(batch);
    DrawAt(batch, bar, secondBarPosition, barOrigin);
    DrawAt(batch, timeIcon, timeIconPosition, Vector2(0.0f, 0.0f));
}

// Shows the last round's result once this card is marked ready; until then only the waiting line
// appears, without time or prize. The flag belongs to the single card, so one player's result can
// show while the other's is still awaited.
void VersusStatusPanel::DrawRound(SpriteBatch& batch, bool won, float time) {
    if (!ready) {
        if (font)
            Quenby::Utilities::TextHelper::DrawString(batch, *font, WaitingText, badgePosition, Color::White, 1);
        return;
    }
    if (won) {
        DrawAt(batch, winBadge, badgePosition, winBadgeOrigin);
        coinIcon.Draw(batch);
        // The amount is the constant RoundPrize, placed from the coin's own position, so it
        // follows if the coin is moved.
        GlyphFont::DrawString(batch, RoundPrize, coinIcon.Position + Scaled(100.0f, 0.0f), Color::White, 1.0f, 0);
    } else {
        DrawAt(batch, loseBadge, badgePosition, loseBadgeOrigin);
    }
    // The time is shown for a lost round as well as a won one, with two decimals: 83.456 reads
    // 83.46. snprintf cuts longer text to 31 characters, so a huge value cannot overrun the
    // buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(time));
    GlyphFont::DrawString(batch, text, timeIconPosition + Scaled(280.0f, 25.0f), Color::White, 0.9f, 2);
}

// Does not look at the ready flag: it tells where the plate would be, even while the waiting line
// is drawn there.
Quenby::Utilities::RectangleF VersusStatusPanel::BadgeBounds(bool won) const {
    return won ? DrawnArea(winBadge.get(), badgePosition, winBadgeOrigin) : DrawnArea(loseBadge.get(), badgePosition, loseBadgeOrigin);
}

// Uses the text, position and alignment of the waiting branch in DrawRound, whether or not the
// card is ready.
Corbel::Framework::Rectangle VersusStatusPanel::WaitingBounds() const {
    if (!font) return Corbel::Framework::Rectangle(0, 0, 0, 0);
    const Vector2 size = font->MeasureString(WaitingText);
    const Vector2 corner = badgePosition - Quenby::Utilities::TextHelper::AlignOffset(size, 1);
    return Corbel::Framework::Rectangle(int(std::floor(corner.X)), int(std::floor(corner.Y)), int(std::ceil(size.X)),
                                        int(std::ceil(size.Y)));
}

namespace {
// The last round played is at index roundsPlayed - 1: after 2 rounds, won[1] decides. A count of 0
// or above 3 gives false without touching the array.
bool WonRound(const std::array<bool, 3>& won, int roundsPlayed) {
    const int last = roundsPlayed - 1;
    return last >= 0 && last < 3 && won[size_t(last)];
}
}  // namespace

void VersusStatusPanel::DrawLocalText(SpriteBatch& batch) {
    InfoPanel::DrawLocalText(batch);
    DrawRound(batch, WonRound(Figures.LocalWon, Figures.RoundsPlayed), Figures.LocalTime);
}

void VersusStatusPanel::DrawOpponentText(SpriteBatch& batch) {
    InfoPanel::DrawOpponentText(batch);
    DrawRound(batch, WonRound(Figures.OpponentWon, Figures.RoundsPlayed), Figures.OpponentTime);
}

// Inside the frame's dark box (106 above the centre to 80 below it): the three rounds' rows, the divider,
// and the verdict's plate a little smaller than the round card's; the coins below the box.
VersusScorePanel::VersusScorePanel(Vector2 panelCentre, bool local)
    : InfoPanel(panelCentre, local),
      secondBarPosition(panelCentre + Scaled(0.0f, 6.0f)),
      rowsOrigin(panelCentre - Scaled(125.0f, 102.0f)),
      rowStep(Scaled(180.0f, 34.0f)),
      imagePosition(panelCentre + Scaled(0.0f, 45.0f)),
      coinPosition(panelCentre + Scaled(-60.0f, 125.0f)) {
    // The four verdict pictures share one place and scale, because at most one of them is drawn at
    // a time.
    for (auto* image : {&winnerImage, &loserImage, &drawImage, &leftImage}) {
        image->Position = imagePosition;
        image->Scale = Vector2(VerdictScale, VerdictScale);
    }
    coinIcon.Position = coinPosition;
}

void VersusScorePanel::LoadContent(Quenby::Content::ContentCache& cache) {
    InfoPanel::LoadContent(cache);
    // Files are numbered from 1 and the array from 0, so round 1's label is roundLabels[0].
    for (size_t i = 0; i < roundLabels.size(); ++i)
        roundLabels[i] = LoadCentred(cache, RoundLabelPrefix + std::to_string(i + 1), nullptr);
    // Index 0 is lost and 1 is won; DrawSeries picks the mark by that rule.
    roundMarks[0] = LoadCentred(cache, RoundLost, nullptr);
    roundMarks[1] = LoadCentred(cache, RoundWon, nullptr);
    winnerImage.SetTexture(cache, WinnerImage, CachePriority::Persistent);
    loserImage.SetTexture(cache, LoserImage, CachePriority::Persistent);
    drawImage.SetTexture(cache, DrawImage, CachePriority::Persistent);
    leftImage.SetTexture(cache, LeftImage, CachePriority::Persistent);
    coinIcon.SetTexture(cache, VersusStatusPanel::PrizeCoin, CachePriority::Persistent);
}

void VersusScorePanel::DrawDecoration(SpriteBatch& batch) {
    InfoPanel::DrawDecoration(batch);
    DrawAt(batch, bar, secondBarPosition, barOrigin);
    // There are only three labels, so the count is held to 0 to 3 before it is used as an index
    // limit. The rows start 102 above the centre and step by 34: -102, -68 and -34 before display
    // scaling.
    const int rounds = std::clamp(Figures.RoundsPlayed, 0, 3);
    for (int i = 0; i < rounds; ++i)
        DrawAt(batch, roundLabels[size_t(i)], rowsOrigin + Vector2(0.0f, float(i) * rowStep.Y), Vector2(0.0f, 0.0f));
}

// Judges the series from this card's side by swapping the win counts for the opponent. At 2 to 1
// the local card shows Won and the opponent's Lost. The order matters: a departed opponent's card
// shows Left whatever the score, so that test comes before the tie and the wins. If the opponent
// left while ahead, the local card falls through to None instead of Lost.
VersusScorePanel::Verdict VersusScorePanel::ShownVerdict() const {
    if (!Figures.SeriesSettled) return Verdict::None;
    const int wins = isLocal ? Figures.LocalRoundWins : Figures.OpponentRoundWins;
    const int otherWins = isLocal ? Figures.OpponentRoundWins : Figures.LocalRoundWins;
    if (Figures.OpponentLeft && !isLocal) return Verdict::Left;
    if (Multiplayer::SeriesRules::IsSeriesTied(wins, otherWins)) return Verdict::Tied;
    if (wins > otherWins) return Verdict::Won;
    return Figures.OpponentLeft ? Verdict::None : Verdict::Lost;
}

const Quenby::Display::QBAsset& VersusScorePanel::VerdictImage(Verdict verdict) const {
    return verdict == Verdict::Won ? winnerImage : verdict == Verdict::Tied ? drawImage : verdict == Verdict::Left ? leftImage : loserImage;
}

// A negative credit counts as 0, and 0 hides the coin line in DrawSeries.
int VersusScorePanel::ShownCoins() const { return isLocal ? std::max(Figures.LocalCoinsCredited, 0) : 0; }

void VersusScorePanel::DrawSeries(SpriteBatch& batch, const std::array<bool, 3>& won) {
    const int rounds = std::clamp(Figures.RoundsPlayed, 0, 3);
    // The marks use the labels' row heights, moved right by rowStep.X, so each stands level with
    // its round's label. The same clamp keeps both columns equally long.
    for (int i = 0; i < rounds; ++i)
        DrawAt(batch, roundMarks[won[size_t(i)] ? 1 : 0], rowsOrigin + Vector2(rowStep.X, float(i) * rowStep.Y), Vector2(0.0f, 0.0f));
    switch (ShownVerdict()) {
        case Verdict::Won: winnerImage.Draw(batch); break;
        case Verdict::Tied: drawImage.Draw(batch); break;
        case Verdict::Lost: loserImage.Draw(batch); break;
        case Verdict::Left: leftImage.Draw(batch); break;
        case Verdict::None: break;
    }
    if (const int coins = ShownCoins(); coins > 0) {
        coinIcon.Draw(batch);
        GlyphFont::DrawString(batch, coins, coinPosition + Scaled(100.0f, 0.0f), Color::White, 1.0f, 0);
    }
}

// Only the round flags are passed on; DrawSeries gets the verdict and coins through isLocal, so
// the flags must belong to the same side.
void VersusScorePanel::DrawLocalText(SpriteBatch& batch) {
    InfoPanel::DrawLocalText(batch);
    DrawSeries(batch, Figures.LocalWon);
}

void VersusScorePanel::DrawOpponentText(SpriteBatch& batch) {
    InfoPanel::DrawOpponentText(batch);
    DrawSeries(batch, Figures.OpponentWon);
}

}  // namespace ZellCore::UI
