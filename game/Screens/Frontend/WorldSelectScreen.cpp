/*
 * Builds a horizontal carousel of world buttons in the constructor, loads its art in Enter, then
 * lets Update move it and DrawHud show it. The carousel's index is the one source for arrows and
 * dots; arrow and dot taps go to its Select, and page changes come back through OnPageChanged,
 * which blanks the page information. shownPage follows the index once the carousel rests, so
 * picture and count change while faded out. Worlds count from one in arguments and store keys but
 * from zero as pages, hence the + 1 and - 1 throughout.
 */
#include "game/Display/DeviceScale.h"
#include "game/Screens/Frontend/WorldSelectScreen.h"

#include "content/ContentNames.h"
#include "content/FrontendNames.h"
#include "engine/Content/ContentCache.h"
#include "engine/Display/GlyphFont.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/MathUtil.h"
#include "engine/Utilities/Parser.h"
#include "engine/Utilities/RectangleF.h"
#include "framework/graphics/SpriteBatch.h"
#include "services/Race/RaceServices.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "game/ScreenNames.h"
#include "game/Screens/Frontend/MenuAudio.h"
#include "services/Alerts/QBAlert.h"
#include "game/UI/BackButton.h"
#include "game/UI/DrawnArea.h"
#include "game/UI/IconSheet.h"
#include "services/Analytics.h"

namespace ZellCore::Screens {

namespace {
using Corbel::Framework::Color;
using Corbel::Framework::Vector2;
using Quenby::Platform::DeviceInfo;
using Quenby::Storage::KeyValueStore;
namespace N = ContentNames;
namespace F = FrontendNames;

using ZellCore::Display::DisplayScale;
bool TallPhone() { return DeviceInfo::ModelIndex == 5 || DeviceInfo::ModelIndex == 10; }
// An empty id counts as 0; an id that holds something other than an int makes any_cast throw
// std::bad_any_cast.
int IdOf(const std::any& id) { return id.has_value() ? std::any_cast<int>(id) : 0; }
}  // namespace

// Takes the one-based world number, so DrawHud passes shownPage + 1.
int WorldSelectScreen::RatingCount(int world) {
    const std::string key = ProgressKeys::WorldRatingTotal(world);
    return KeyValueStore::GetOr<int32_t>(key, 0);
}

// Asks the race services anew on each call, so Update and DrawHud follow a match that ends while
// the screen is up. The lock state of the world buttons does not follow: it is settled once in the
// constructor.
bool WorldSelectScreen::InMatch() const { return Gameplay::RaceServices::Current().InMatch(); }

WorldSelectScreen::WorldSelectScreen(GraphicsDevice* graphicsDevice, const std::optional<std::string>& argument)
    : Screen(graphicsDevice, N::WorldSelectScene) {
    using Quenby::Display::Screen;
    const int W = Screen::Width, H = Screen::Height;
    const float s = DisplayScale();
    const bool tablet = DeviceInfo::Family == DeviceInfo::FamilyTablet;
    // Wraps a member handler as a widget callback. The result holds a plain pointer to this
    // screen, so a widget built with it must not be used after the screen is gone.
    auto bind = [this](void (WorldSelectScreen::*handler)(std::any)) {
        return [this, handler](std::any id) { (this->*handler)(id); };
    };
    backButton = std::make_shared<UI::BackButton>(bind(&WorldSelectScreen::OnBack));
    // Both arrows use the same right-pointing texture; DrawHud mirrors this one when it draws it.
    previousButton = std::make_shared<Quenby::UI::RectWidget>(bind(&WorldSelectScreen::OnPrevious), 0.05f, 0.5f, N::ButtonArrowRight);
    nextButton = std::make_shared<Quenby::UI::RectWidget>(bind(&WorldSelectScreen::OnNext), 0.95f, 0.5f, N::ButtonArrowRight);
    // The strip is four screens wide and the tint keys below cover the same four pages, while the
    // loop makes its widgets from WorldCount. A change in the number of worlds has to reach all
    // three places.
    pages = std::make_unique<UI::ListScrollPanel>(0, 0, 4 * W, H, 0, 0, W, H, Quenby::UI::ScrollPanel::Horizontal);
    leaderboardButton = std::make_shared<Quenby::UI::RectWidget>(bind(&WorldSelectScreen::OnLeaderboard), 0.8f, 0.5f,
                                                                 F::LeaderboardButton);
    const bool match = InMatch();
    for (int i = 0; i < PlayerProgress::WorldCount; ++i) {
        // The x value is in screen widths along the strip: world 3 (i = 2) gets 2.5, the middle of
        // the third page. Its dot gets 0.35 + 0.2 = 0.55 of the screen.
        auto world = std::make_shared<UI::ButtonWidgetC>(0.5f + float(i), tablet ? 0.5f : 0.45f,
                                                         F::WorldButtonPrefix + std::to_string(i + 1),
                                                         bind(&WorldSelectScreen::OnWorld), N::WorldLocked);
        auto dot = std::make_shared<Quenby::UI::RoundToggleWidget>(bind(&WorldSelectScreen::OnDot), 0.35f + 0.1f * float(i),
                                                                   tablet ? 0.9f : 0.93f, N::PageDot, N::PageDotOn, i == 0);
        dot->GrowHitArea(Corbel::Framework::Point(12, 12));
        // The lock is read here and not again while the screen lives. That is why a purchase
        // reopens the screen instead of just writing the unlock keys.
        if (!match && !PlayerProgress::IsWorldUnlocked(i + 1)) world->Disable();
        pages->AddWidget(world);
        worldButtons.push_back(world);
        dots.Add(dot);
        dotList.push_back(dot);
    }
    background = Quenby::Display::QBAsset(Screen::Center);
    if (TallPhone()) background.Scale = Vector2(1.2f, 1.0f);
    // The gradient's keys are scroll offsets in pixels, not times: Update samples it with the
    // carousel's offset, so offset 0 gives white and offset W gives the second page's green.
    tintGradient.AddKey(0.0f, Color(255, 255, 255, 255));
    tintGradient.AddKey(float(W), Color(144, 238, 144, 255));
    tintGradient.AddKey(float(2 * W), Color(173, 216, 230, 255));
    tintGradient.AddKey(float(3 * W), Color(255, 105, 180, 255));
    particles = std::make_unique<Quenby::Particles::AreaParticleBox>(
        Quenby::Utilities::TruncateToInt(50.0 * s), std::make_shared<Quenby::Utilities::RectangleF>(0, 0, W, H), 0.05f * s, 0.5f);
    pages->Show();
    dots.Show();
    pages->SetSelectionChanged([this] { OnPageChanged(); });
    // The argument is a one-based world number: "3" starts song 2 and opens page 2.
    const int k = Quenby::Utilities::Parser::ParseInt(argument.value_or(""));
    PlayWorldSong(k - 1);
    pages->JumpTo(k - 1);
    camera->SetPosition(Vector2(400.0f, 500.0f));
    medalPosition = Vector2(float(W * (tablet || TallPhone() ? 0.73 : 0.72)), float(H * 0.7));
    countPosition = medalPosition + Vector2(44.0f / s, 0.0f);
    picturePosition = Vector2(float(W * 0.8), float(H * 0.3));
    unlockButton = std::make_shared<Quenby::UI::RectWidget>(bind(&WorldSelectScreen::OnUnlock), 0.155f, 0.275f, F::UnlockWorldsButton);
    coinIcon = Quenby::Display::QBAsset(Vector2(40.0f / s, 40.0f / s));
}

void WorldSelectScreen::Enter(ContentCache& content) {
    using Quenby::Content::CachePriority;
    for (auto* button : {backButton.get(), previousButton.get(), nextButton.get(), leaderboardButton.get()})
        button->SetTexture(content);
    pages->LoadContent(content);
    dots.LoadContent(content);
    background.SetTexture(content, F::PanelScreenBackground, CachePriority::Screen);
    for (int i = 0; i < PlayerProgress::WorldCount; ++i) {
        auto picture = content.Load<Corbel::Framework::Graphics::Texture2D>(N::WorldPicturePrefix + std::to_string(i + 1),
                                                                            CachePriority::Screen);
        // The origin is half the size, so the picture is placed by its centre: 300 by 200 gives
        // (150, 100). It has to be read before the next line moves the pointer away. Both vectors
        // grow together, so one index serves both.
        pictureOrigins.emplace_back(float(picture->Width() / 2.0), float(picture->Height() / 2.0));
        pictures.push_back(std::move(picture));
    }
    infoBox = content.Load<Corbel::Framework::Graphics::Texture2D>(F::WorldInfoBox, CachePriority::Screen);
    infoBoxOrigin = Vector2(float(infoBox->Width() / 2.0), float(infoBox->Height() / 2.0));
    particles->SetTexture(content, ParticleTexture);
    particles->Prewarm(2.0f);
    coinIcon.SetTexture(content, N::CoinIcon, CachePriority::Screen);
    unlockButton->SetTexture(content);
    Screen::Enter(content);
}

void WorldSelectScreen::Update(GameClock& clock, InputState& input) {
    const float dt = clock.ElapsedSeconds();
    // The page before input decides which buttons may react in this frame. The index is read again
    // as now after the panels have had their input, since a tap may have changed it.
    const int p = pages->GetCurrentIndex();
    const bool match = InMatch(), moving = pages->IsMoving();
    if (!match) backButton->HandleInputAt(clock, input);
    if (p != 0 && !moving) previousButton->HandleInputAt(clock, input);
    // With four dots, page 3 gives 3 + 1 == 4, so the last page has no next arrow. OnNext does no
    // range check of its own and relies on this test, as OnPrevious relies on the one above.
    if (p + 1 != dots.Count() && !moving) nextButton->HandleInputAt(clock, input);
    if (!moving && !match) {
        leaderboardButton->HandleInputAt(clock, input);
        if (!PlayerProgress::IsWorldUnlocked(p + 1)) unlockButton->HandleInputAt(clock, input);
    }
    pages->HandleInput(clock, input);
    dots.HandleInput(clock, input);
    const int now = pages->GetCurrentIndex();
    for (size_t i = 0; i < dotList.size(); ++i) dotList[i]->IsOn = int(i) == now;
    // While the carousel moves, the timer is held near zero and shownPage keeps the old page. At
    // rest the information fades in over InfoFadeSeconds: a timer of 0.25 s passes 0.5 as the
    // blend amount, 0.5 s passes 1.
    if (pages->IsMoving()) {
        infoTimer = 0.0f;
    } else {
        shownPage = now;
        infoAlpha = Quenby::Utilities::MathUtil::SmootherStep(0.0f, 1.0f, float(double(infoTimer) / InfoFadeSeconds));
    }
    infoTimer = float(double(infoTimer) + dt);
    coinIcon.Rotation = float(double(coinIcon.Rotation) + 7.0 * dt);
    // Sampling by offset and not by page lets the background colour follow the finger during a
    // drag.
    tint = tintGradient.Sample(pages->GetOffset().X);
    particles->Update(dt);
    Screen::Update(clock, input);
}

void WorldSelectScreen::DrawHud(SpriteBatch& batch) {
    using Quenby::Display::GlyphFont;
    using Quenby::Display::Screen;
    const int W = Screen::Width, H = Screen::Height;
    const float s = DisplayScale();
    const int p = pages->GetCurrentIndex();
    const bool moving = pages->IsMoving(), match = InMatch();
    background.Color = tint;
    background.Draw(batch);
    particles->Draw(batch);
    // The page information first: the buttons that take taps beside it are drawn over it.
    if (infoBox)
        batch.Draw(infoBox, Vector2(float(W * 0.8), float(H * 0.7)), std::nullopt, Color::White * infoAlpha, 0.0f,
                   infoBoxOrigin, 1.0f, Corbel::Framework::SpriteEffects::None, 0.0f);
    // Count, medal and picture go by shownPage and not by p, because infoAlpha belongs to that
    // page. With p they would switch to the new page as soon as the index changes.
    const int count = RatingCount(shownPage + 1);
    GlyphFont::DrawString(batch, std::to_string(count) + RatingSeparator + std::to_string(PlayerProgress::MaxWorldRating),
                          countPosition, Color::White * infoAlpha, 0.65f, 0);
    // Icon 4 stands for a full count and icon 3 for anything less, so 59 of 60 still shows icon 3.
    UI::IconSheet::DrawIcon(count == PlayerProgress::MaxWorldRating ? 4 : 3, batch, medalPosition, infoAlpha, 0.5f);
    // Before Enter has loaded the pictures the vector is empty and nothing is drawn here.
    if (shownPage >= 0 && size_t(shownPage) < pictures.size())
        batch.Draw(pictures[size_t(shownPage)], picturePosition, std::nullopt, Color::White * infoAlpha, 0.0f,
                   pictureOrigins[size_t(shownPage)], PictureScale, Corbel::Framework::SpriteEffects::None, 0.0f);
    if (!match) {
        backButton->Draw(batch);
        if (!moving) {
            leaderboardButton->Draw(batch, infoAlpha);
            if (!PlayerProgress::IsWorldUnlocked(p + 1)) unlockButton->Draw(batch, infoAlpha);
        }
        coinIcon.Draw(batch);
        GlyphFont::DrawString(batch, std::to_string(PlayerProgress::GetCoins()), coinIcon.Position + Vector2(40.0f / s, 0.0f),
                              Color::White, 0.75f, 0);
    }
    if (p != 0 && !moving) previousButton->Draw(batch, Corbel::Framework::SpriteEffects::FlipHorizontally, 1.0f);
    if (p + 1 != dots.Count() && !moving) nextButton->Draw(batch);
    dots.Draw(batch);
    // The carousel is drawn with this batch closed, and last, so its buttons lie over the rest.
    // The batch is opened again because it was open when DrawHud was entered.
    batch.End();
    pages->Draw(batch);
    batch.Begin();
}

// Uses the same position, origin and scale as the draw call in DrawHud; a change to one must be
// made in the other or the bounds no longer match the picture.
Quenby::Utilities::RectangleF WorldSelectScreen::PictureBounds() const {
    if (shownPage < 0 || size_t(shownPage) >= pictures.size()) return Quenby::Utilities::RectangleF::CreateEmpty();
    return UI::DrawnArea(pictures[size_t(shownPage)].get(), picturePosition, pictureOrigins[size_t(shownPage)], PictureScale);
}

void WorldSelectScreen::OnBack(std::any) {
    SetNextScreen(std::string(ScreenNames::Name(ScreenNames::Title)));
    SetRequested(true);
    PlayMenuSound(BackSound);
}

void WorldSelectScreen::OnPrevious(std::any) { pages->Select(pages->GetCurrentIndex() - 1); }
void WorldSelectScreen::OnNext(std::any) { pages->Select(pages->GetCurrentIndex() + 1); }
void WorldSelectScreen::OnDot(std::any id) { pages->Select(IdOf(id)); }

// infoAlpha is cleared here because Update writes it just while the carousel rests; otherwise the
// old page's information would stay visible through the move.
void WorldSelectScreen::OnPageChanged() {
    infoAlpha = 0.0f;
    infoTimer = 0.0f;
    PlayMenuSound(PageSound, 0.5f);
    PlayWorldSong(pages->GetCurrentIndex());
}

// The id counts from zero and the level selection's argument from one, so id 2 opens world "3".
void WorldSelectScreen::OnWorld(std::any id) {
    RequestScreen(ScreenNames::Name(ScreenNames::LevelSelect), std::to_string(IdOf(id) + 1));
    PlayMenuSound(ClickSound);
}

void WorldSelectScreen::OnLeaderboard(std::any) {
    // The hook may be unset, and calling an empty std::function throws; the tap then just makes
    // its sound.
    if (ShowLeaderboard) ShowLeaderboard(ProgressKeys::WorldRatingBoard(pages->GetCurrentIndex() + 1));
    PlayMenuSound(ClickSound);
}

void WorldSelectScreen::OnUnlock(std::any) {
    Quenby::UI::Alerts::QBAlert::ShowWithButton([this](int i) { OnUnlockAlert(i); }, UnlockTitle, UnlockMessage,
                                                UnlockCancel, std::string(UnlockBuy));
    PlayMenuSound(ClickSound);
}

void WorldSelectScreen::OnUnlockAlert(int index) {
    // Index 1 is the purchase button; any other answer leaves everything as it was.
    if (index != 1) return;
    // The store answers later, maybe after this screen has gone.
    std::weak_ptr<bool> alive = lifetime;
    // The weak pointer expires together with the lifetime member, so the check must come before
    // the screen is touched. Without a store hook the failure path runs at once with -1.
    if (BuyAllWorlds)
        BuyAllWorlds([this, alive](PurchaseResult result) {
            if (!alive.expired()) OnUnlockPurchased(result);
        });
    else
        OnUnlockPurchased(PurchaseResult(-1));
}

void WorldSelectScreen::OnUnlockPurchased(PurchaseResult result) {
    // The test is for the presence of a value, not for its size: even a 0 in the optional would
    // count as failure.
    if (result) return;
    // The keys are written before the screen is requested, because the new screen's constructor
    // reads them to decide which buttons are locked. Worlds already open are simply set again.
    for (int n = 1; n <= PlayerProgress::WorldCount; ++n) KeyValueStore::Set(ProgressKeys::WorldUnlocked(n), true);
    RequestScreen(ScreenNames::Name(ScreenNames::WorldSelect), std::to_string(pages->GetCurrentIndex() + 1));
    Analytics::LogEvent(UnlockTitle);
}

}  // namespace ZellCore::Screens
