/*
 * Runs the title: a scrolling scene with a logo, a sparkle ring and buttons whose handlers request
 * the next screen or switch the audio. Enter loads the textures and keeps the content cache for
 * later use. Update starts the song, shows the SDK's interface once sign-in has been answered, and
 * watches for a touch on all hotspots together. That gesture opens an alert whose callback starts
 * the celebration, which Update and DrawHud then run on top of the normal title.
 */
#include "game/Display/DeviceScale.h"
#include "game/Screens/Frontend/TitleScreen.h"

#include <cmath>
#include <cstdio>

#include "content/ContentNames.h"
#include "content/FrontendNames.h"
#include "engine/Audio/AudioManager.h"
#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/RandomHelper.h"
#include "framework/graphics/SpriteBatch.h"
#include "services/Progress/PlayerProgress.h"
#include "game/ScreenNames.h"
#include "game/Screens/Frontend/MenuAudio.h"
#include "services/Alerts/QBAlert.h"
#include "services/Analytics.h"
#include "services/Vellumin/VelluminHelper.h"

namespace ZellCore::Screens {

namespace {
using Corbel::Framework::Color;
using Corbel::Framework::Rectangle;
using Corbel::Framework::Vector2;
using Quenby::APIs::Vellumin::VelluminHelper;
using Quenby::Platform::DeviceInfo;
using Quenby::Storage::KeyValueStore;
using Quenby::Utilities::RandomHelper;
namespace N = ContentNames;

using ZellCore::Display::DisplayScale;
}  // namespace

TitleScreen::TitleScreen(GraphicsDevice* graphicsDevice) : Screen(graphicsDevice, N::TitleScene) {
    using Quenby::Display::Screen;
    const bool tablet = DeviceInfo::Family == DeviceInfo::FamilyTablet;
    logo = Quenby::Display::QBAsset(Vector2(float(Screen::Width * 0.5), float(Screen::Height * (tablet ? 0.4 : 0.375))),
                                    0.0f, tablet ? 1.1f : 1.0f);
    // The ring copies the logo's position as its centre, so the logo must be placed first.
    ring = std::make_unique<SparkleRing>(logo.Position, 15);
    camera->SetPosition(cameraTarget);

    // Wraps a member function as a button callback. The callback holds this, so it must not be
    // called after the screen is gone.
    auto bind = [this](void (TitleScreen::*handler)(std::any)) { return [this, handler](std::any id) { (this->*handler)(id); }; };
    buttons.Add(std::make_shared<Quenby::UI::RectWidget>(bind(&TitleScreen::OnPlay), 0.35f, 0.775f, N::ButtonPlay));
    buttons.Add(std::make_shared<Quenby::UI::RectWidget>(bind(&TitleScreen::OnVersus), 0.65f, 0.775f, N::ButtonTwoPlayer));
    buttons.Add(std::make_shared<Quenby::UI::RectWidget>(bind(&TitleScreen::OnShop), 0.85f, 0.15f, N::ButtonShop));
    buttons.Add(std::make_shared<Quenby::UI::RoundWidget>(bind(&TitleScreen::OnAchievements), 0.06f, 0.925f,
                                                          FrontendNames::AchievementsButton));
    // The toggle starts from the current mute state, so its picture agrees with the audio when the
    // screen is rebuilt.
    buttons.Add(std::make_shared<Quenby::UI::RoundToggleWidget>(bind(&TitleScreen::OnMusicToggle), 0.95f, 0.925f,
                                                                N::ButtonMusicOn, N::ButtonMusicOff,
                                                                Quenby::Audio::AudioManager::IsMusicMuted()));
    buttons.Add(std::make_shared<Quenby::UI::RoundWidget>(bind(&TitleScreen::OnLinks), 0.95f, 0.775f, N::ButtonLinks));

    // The gesture's touch areas, one set per screen layout. Models 5 and 10 use the phone set
    // moved 45 to the right.
    const int model = DeviceInfo::ModelIndex;
    if (tablet)
        hotspots = {Rectangle(180, 285, 80, 80), Rectangle(760, 265, 80, 80), Rectangle(195, 400, 80, 80), Rectangle(785, 395, 80, 80)};
    else if (model == 5 || model == 10)
        hotspots = {Rectangle(125, 95, 50, 50), Rectangle(385, 90, 50, 50), Rectangle(130, 150, 50, 50), Rectangle(395, 145, 50, 50)};
    else
        hotspots = {Rectangle(80, 95, 50, 50), Rectangle(340, 90, 50, 50), Rectangle(85, 150, 50, 50), Rectangle(350, 145, 50, 50)};
}

TitleScreen::~TitleScreen() = default;

void TitleScreen::Enter(ContentCache& cache) {
    logo.SetTexture(cache, N::TitleLogo, Quenby::Content::CachePriority::Screen);
    ring->LoadContent(cache);
    buttons.LoadContent(cache);
    // Kept because the celebration loads its textures long after Enter; the cache must still exist
    // then.
    content = &cache;
    Screen::Enter(cache);
}

void TitleScreen::Update(GameClock& clock, InputState& input) {
    // While the editor is active only the base screen runs: no song, timers, scrolling or button
    // input.
    if (EditorActive()) {
        Screen::Update(clock, input);
        return;
    }
    if (!songStarted) {
        PlayMenuSong(TitleSong);
        // Set even if the song could not be played, since PlayMenuSong swallows the failure;
        // otherwise it would be tried and logged again at each update.
        songStarted = true;
    }
    if (!uiShown) {
        // Both conditions are needed: the delay has passed and SignInAnswered returns true. While
        // that callback is unset the interface stays hidden and the timer just keeps counting.
        if (uiTimer > UiDelay && SignInAnswered && SignInAnswered()) {
            VelluminHelper::ShowUI();
            uiShown = true;
        } else {
            uiTimer = float(double(uiTimer) + clock.ElapsedSeconds());
        }
    }
    cameraTarget.X = float(double(cameraTarget.X) + 1.5);
    if (cameraTarget.X > ScrollWrap) cameraTarget.X = 0.0f;
    camera->MoveTo(cameraTarget);
    ring->Update(clock);
    buttons.HandleInput(clock, input);
    if (!gestureFound && AreAllHotspotsTouched(input)) {
        // The celebration waits for the alert's callback. gestureFound is set below, so holding
        // the touches does not open a second alert.
        Quenby::UI::Alerts::QBAlert::ShowSimple([this](int i) { StartCelebration(i); }, GestureTitle, GestureMessage,
                                                GestureButton);
        Analytics::LogEvent(GestureEvent, {"looksA", std::to_string(PlayerProgress::CountOwnedItemsA()), "looksB",
                                           std::to_string(PlayerProgress::CountOwnedItemsB()), "coins",
                                           std::to_string(PlayerProgress::GetCoins()), "earned",
                                           std::to_string(PlayerProgress::GetEarnedCoins()), "purchased",
                                           std::to_string(PlayerProgress::GetPurchasedCoins()), "score",
                                           std::to_string(PlayerProgress::GetTotalScore())});
        gestureFound = true;
    }
    if (celebrating) {
        // This comes on top of the normal 1.5, so the scene scrolls 11.5 per update. The camera
        // has already been given its target above, so the extra step reaches it at the next
        // update.
        cameraTarget.X = float(double(cameraTarget.X) + 10.0);
        logo.Rotation = float(double(logo.Rotation) + 0.02);
        // Each update takes 2 percent off the logo's scale, so it is about half after 35 updates
        // and nears zero without reaching it.
        logo.Scale = logo.Scale + (Vector2(0.0f, 0.0f) - logo.Scale) * 0.02f;
        // Moves 2 percent of the remaining way to 0.85: from 0 the first step gives 0.017. The
        // steps shrink, so the dimming eases in and never turns fully black.
        dim = float(dim + (0.85 - dim) * 0.02);
        // A second ring update in the same frame, so the ring turns at twice its normal speed
        // during the celebration.
        ring->Update(clock);
        const auto& touches = input.TouchPositions();
        for (size_t i = 0; i < touches.size(); ++i) BurstAtTouch(touches[i], int(i));
        for (auto& burst : bursts)
            if (burst) burst->Update(clock.ElapsedSeconds());
    }
    Screen::Update(clock, input);
}

bool TitleScreen::AreAllHotspotsTouched(const InputState& input) const {
    for (const Rectangle& spot : hotspots)
        if (!input.IsTouchDownIn(spot)) return false;
    // An empty list would pass the loop without a touch, so it must count as not touched.
    return !hotspots.empty();
}

// The alert's button index is ignored. Both sizes follow the performance factor and are truncated:
// a factor of 1 gives 2 and 200, a factor of 0.5 gives 1 and 100. The emitters are created only
// here, which is why the other methods test them for null.
void TitleScreen::StartCelebration(int) {
    const double factor = DeviceInfo::PerformanceFactor;
    burstSize = Quenby::Utilities::TruncateToInt(2.0 * factor);
    for (size_t i = 0; i < bursts.size(); ++i) {
        bursts[i] = std::make_unique<Quenby::Particles::BurstEmitter>(Quenby::Utilities::TruncateToInt(200.0 * factor), false);
        bursts[i]->FadeInEnd = 0.1f;
        // The pointer is set by Enter; without it the emitters are made but get no texture. A
        // texture that fails to load is logged and the celebration still starts.
        if (content) {
            try {
                bursts[i]->SetTexture(*content, CelebrationTextures[i]);
            } catch (const Corbel::Framework::Exception& e) {
                std::fprintf(stderr, "TitleScreen: %s\n", e.what());
            }
        }
    }
    VelluminHelper::HideUI();
    celebrating = true;
}

void TitleScreen::BurstAtTouch(Vector2 position, int index) {
    // Touches share three emitters by index, so a fourth touch uses the first emitter again.
    auto& burst = bursts[size_t(index % 3)];
    if (!burst) return;
    burst->Burst(position, 5.0f, 400.0f, burstSize, RandomHelper::NextFloat(0.8f, 1.0f),
                 RandomHelper::NextFloat(0.6f, 1.2f) / DisplayScale(), Vector2(0.0f, 0.0f), Color::White);
}

// The order makes the layers: the dimming covers the ring and logo, the bursts lie above it, and
// the buttons come last so they stay bright.
void TitleScreen::DrawHud(SpriteBatch& batch) {
    ring->Draw(batch);
    logo.Draw(batch);
    if (celebrating) {
        if (Quenby::Content::ContentCache::Pixel)
            batch.Draw(Quenby::Content::ContentCache::Pixel, Quenby::Display::Screen::Bounds(), Color::Black * dim);
        for (auto& burst : bursts)
            if (burst) burst->Draw(batch);
    }
    buttons.Draw(batch);
}

void TitleScreen::Leave(int screen, std::optional<std::string> argument) {
    RequestScreen(ScreenNames::Name(screen), std::move(argument));
}

void TitleScreen::OnPlay(std::any) {
    VelluminHelper::HideUI();
    // The presence of the key decides, not its value. The first play goes to the introduction and
    // stores the key, so later plays go straight to the world selection.
    if (!KeyValueStore::ContainsKey(FirstPlayKey)) {
        Leave(ScreenNames::IntroStory, GetArgument());
        KeyValueStore::Set(FirstPlayKey, true);
    } else {
        Leave(ScreenNames::WorldSelect, std::string(PlayArgument));
    }
    PlayMenuSound(ClickSound);
}

void TitleScreen::OnVersus(std::any) {
    // Versus opens from the tenth finish on, or at once when the notice has been answered before;
    // otherwise the alert is shown and its answer decides.
    if (PlayerProgress::GetFinishCount() > 9 || KeyValueStore::ContainsKey(VersusNoticeKey)) {
        VelluminHelper::HideUI();
        SetNextScreen(std::string(ScreenNames::Name(ScreenNames::VersusMenu)));
        SetRequested(true);
    } else {
        Quenby::UI::Alerts::QBAlert::ShowWithButton([this](int i) { OnVersusAlert(i); }, VersusTitle, VersusMessage,
                                                    VersusCancel, std::string(VersusOther));
    }
    PlayMenuSound(ClickSound);
}

void TitleScreen::OnVersusAlert(int index) {
    // The key must be stored before OnVersus is called below: OnVersus then finds it and opens the
    // versus menu, where it would otherwise show the same alert again.
    KeyValueStore::Set(VersusNoticeKey, true);
    if (index == 0)
        OnPlay(std::any());
    else
        OnVersus(std::any());
}

void TitleScreen::OnShop(std::any) {
    VelluminHelper::HideUI();
    Leave(ScreenNames::ShopHub, std::string(ShopArgument));
    Analytics::LogEvent(ShopOpenedEvent, {"source", ShopSource, "coins", std::to_string(PlayerProgress::GetCoins()),
                                          "purchased", std::to_string(PlayerProgress::GetPurchasedCoins()), "score",
                                          std::to_string(PlayerProgress::GetTotalScore())});
    PlayMenuSound(ClickSound);
}

void TitleScreen::OnAchievements(std::any) {
    VelluminHelper::HideUI();
    // With no callback installed the button only hides the interface and clicks.
    if (ShowAchievements) ShowAchievements();
    PlayMenuSound(ClickSound);
}

void TitleScreen::OnMusicToggle(std::any) {
    using Quenby::Audio::AudioManager;
    // The music's state decides for both, so sounds and music always end up alike: if only the
    // sounds were muted, this mutes the music too.
    if (AudioManager::IsMusicMuted()) {
        AudioManager::UnmuteSounds();
        AudioManager::UnmuteMusic();
    } else {
        AudioManager::MuteSounds();
        AudioManager::MuteMusic();
    }
}

void TitleScreen::OnLinks(std::any) {
    VelluminHelper::HideUI();
    // The screen's own argument is passed on unchanged.
    Leave(ScreenNames::Links, GetArgument());
    PlayMenuSound(ClickSound);
}

}  // namespace ZellCore::Screens
