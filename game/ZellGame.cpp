/*
 * Runs the game from startup to exit: it holds one current screen, swaps it for the next behind a
 * fade, and ties screens, match, store and player services together. A screen asks for a change by
 * name; Update answers with a fade-out, and when that has finished FinishFadeOut builds and enters
 * the named screen and fades in. The startup scene takes the current screen's place while it
 * exists, and its two cues start the services and its own fade-out. Losing activity ends a running
 * match or else pauses the race.
 */
#include "game/ZellGame.h"

#include <cstdio>

#include "content/ContentNames.h"
#include "engine/Audio/AudioManager.h"
#include "engine/Content/ContentCache.h"
#include "engine/Display/GlyphFont.h"
#include "engine/Display/ScreenFader.h"
#include "engine/Input/InputState.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/UI/ToastQueue.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/Parser.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"
#include "framework/host/GraphicsDeviceManager.h"
#include "game/Gameplay/GameHooks.h"
#include "game/Multiplayer/RaceSession.h"
#include "services/Progress/PlayerProgress.h"
#include "game/ScreenNames.h"
#include "game/Screens/Frontend/InfoScreens.h"
#include "game/Screens/Frontend/ListScreens.h"
#include "game/Screens/Frontend/MenuBackdrop.h"
#include "game/Screens/Frontend/SecondaryScreen.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "game/Screens/Frontend/WorldSelectScreen.h"
#include "game/Screens/GameplayScreen.h"
#include "game/Screens/Shop/ShopPages.h"
#include "game/Screens/Versus/VersusMatchScreens.h"
#include "game/Screens/Versus/VersusMenuScreen.h"
#include "services/Alerts/QBAlert.h"
#include "game/UI/IconSheet.h"
#include "game/UI/InfoPanel.h"
#include "physics/Settings.h"
#include "sdk/core/VLBuildKeys.h"
#include "services/Analytics.h"
#include "services/Cheats/CheatManager.h"
#include "services/GameKit/GCAchievements.h"
#include "services/GameKit/GCLeaderboard.h"
#include "services/GameKit/GCMatchMaker.h"
#include "services/GameKit/GameCenterSession.h"
#include "services/Progress/AchievementTable.h"
#include "services/ShopServices.h"
#include "services/Vellumin/VelluminHelper.h"
#include "services/Store/Products.h"
#include "services/Store/StoreManager.h"

namespace ZellCore {

namespace {
using Corbel::Framework::Color;
using Quenby::Content::CachePriority;

// A name's position is its screen key, so the order has to follow the constants of ScreenNames. A
// name too few would leave a null pointer at the end, while one too many does not compile.
constexpr const char* ClassNames[ScreenNames::Count] = {
    "ZellCore.Screens.MenuBackdrop",      "ZellCore.Screens.InfoListScreenB",   "ZellCore.Screens.TitleScreen",
    "ZellCore.Screens.WorldSelectScreen", "ZellCore.Screens.SecondaryScreen",   "ZellCore.Shop.UpgradePage",
    "ZellCore.Shop.LookPageA",            "ZellCore.Shop.LookPageB",            "ZellCore.Shop.CoinsPage",
    "ZellCore.Cheats.CheatsPage",         "ZellCore.Screens.GameplayScreen",    "ZellCore.Screens.InfoListScreenC",
    "ZellCore.Screens.InfoListScreenA",   "ZellCore.Screens.InfoScreen",        "ZellCore.Screens.VersusMenuScreen",
    "ZellCore.Screens.VersusNoticeScreen", "ZellCore.Screens.VersusRoundScreen", "ZellCore.Screens.VersusResultScreen",
    "ZellCore.Screens.LinksScreen"};

}  // namespace

// Maps a screen's name to its key. FinishFadeOut fills it at the first change of screen and, as it
// is static, a later game object finds it filled.
std::map<std::string, int> ZellGame::ScreenKeys;

const char* ZellGame::ScreenClassName(int key) {
    if (key < 0 || key >= ScreenNames::Count) throw Corbel::Framework::ArgumentOutOfRangeException("screen key");
    return ClassNames[key];
}

ZellGame::ZellGame() {
    using Quenby::Platform::DeviceInfo;
    DeviceInfo::DebugFlag = false;
    DeviceInfo::HideEditorOverlay = false;
    Graphics->SupportedOrientations =
        Corbel::Framework::DisplayOrientation::LandscapeLeft | Corbel::Framework::DisplayOrientation::LandscapeRight;
    SetupBackBuffer();
    // A display scale of 2 gives 0.3. A scale of zero or less counts as 1, which also keeps the
    // division from a zero.
    DeviceInfo::LayoutFactor = DeviceInfo::DisplayScale > 0.0f ? 0.6f / DeviceInfo::DisplayScale : 0.6f;
    GirderPhysics::Settings::VelocityIterations = 10;
    GirderPhysics::Settings::PositionIterations = 10;
}

ZellGame::~ZellGame() {
    // The toasts' style and clear area and the race session's calls are this game's: a game made after it
    // starts without them.
    UI::ToastQueue::KeepClear = nullptr;
    UI::ToastQueue::SetStyle("", "", nullptr);
    // The calls registered in StartOnlineServices capture this object, so empty ones replace them
    // before it is gone.
    Multiplayer::RaceSession::RegisterCallbacks({}, {}, {}, {});
    // Initialize installed the address of the member services, which ends with this object.
    Gameplay::RaceServices::Install(nullptr);
    Quenby::APIs::Vellumin::VelluminHelper::Release();
}

void ZellGame::Initialize() {
    Gameplay::RaceServices::Install(&services);
    PlayerProgress::Load();
    Cheats::CheatManager::Init();
    Quenby::Display::GlyphFont::Initialize();
    Quenby::Audio::AudioManager::SetOtherAudioVolumeFactor(0.3f);
    // Update, Draw and the startup fade use the fader without a null check, so it has to exist
    // before any of them runs.
    fader = std::make_unique<Quenby::Display::ScreenFader>();
    InstallScreenHooks();
    Gameplay::InstallGameHooks();
    QBGame::Initialize();
}

void ZellGame::LoadContent() {
    // The first screen is only constructed here. It is entered further down, once the glyph fonts,
    // the toasts' style, the icons and the cheats' content have had their turn.
    currentScreen = std::make_unique<Screens::IntroListScreen>(GraphicsDevice());
    // A factor of exactly 1.5 no longer counts as slow. The names are added ahead of the loads
    // below.
    if (Quenby::Platform::DeviceInfo::PerformanceFactor < 1.5f)
        for (const char* name : SlowDeviceSkips) ContentCache->AddName(name);
    Quenby::Display::GlyphFont::LoadFolders(*ContentCache, GlyphFolders[0], GlyphFolders[1]);
    // The font is loaded as an argument of SetStyle, so when that load fails SetStyle is not
    // called at all and the toasts keep the style they had. The failure is logged and loading goes
    // on; an exception of another kind is not held back here.
    try {
        UI::ToastQueue::SetStyle(ContentNames::ToastBackground, ContentNames::SoundToast,
                                 ContentCache->Load<Corbel::Framework::Graphics::SpriteFont>(ToastFont));
    } catch (const Corbel::Framework::Content::ContentLoadException& e) {
        std::fprintf(stderr, "ZellGame: %s\n", e.what());
    }
    // The screen is looked up at each call, not now, so the answer follows the changes of screen.
    // Without a screen, or with one that is not a Screens::Screen, there is no area to keep clear.
    // The captured this is why the destructor resets KeepClear.
    UI::ToastQueue::KeepClear = [this]() -> std::optional<Corbel::Framework::Rectangle> {
        const auto* screen = dynamic_cast<const Screens::Screen*>(CurrentScreen());
        return screen ? screen->ShownPanel() : std::nullopt;
    };
    UI::IconSheet::LoadContent(*ContentCache);
    Cheats::CheatManager::LoadContent(*ContentCache);
    currentScreen->Enter(*ContentCache);
    QBGame::LoadContent();
}

// Builds the screen for a key but does not enter it; that is left to the caller. StartupScene has
// no case here and would throw, because FinishFadeOut builds that scene itself.
std::unique_ptr<Quenby::Screens::Screen> ZellGame::CreateScreen(int key, const std::optional<std::string>& argument) {
    using Quenby::Utilities::Parser;
    if (key == ScreenNames::Race) {
        // A missing argument becomes an empty text and fails the separator test below like any
        // text without a space.
        const std::string text = argument.value_or("");
        const size_t space = text.find(ScreenNames::ArgumentSeparator);
        if (space == std::string::npos)
            throw Corbel::Framework::IndexOutOfRangeException("the race argument is world, a space and level");
        const size_t end = text.find(ScreenNames::ArgumentSeparator, space + 1);
        const int world = Parser::ParseInt(text.substr(0, space));
        // For "2 7" no second space is found and the rest of the text, "7", is the level. For "2 7
        // x" the spaces are at 1 and 3, so the length is 3 - 1 - 1 = 1 and the level is again "7";
        // what follows it is ignored.
        const int level = Parser::ParseInt(text.substr(space + 1, end == std::string::npos ? end : end - space - 1));
        return std::make_unique<Screens::GameplayScreen>(GraphicsDevice(), world, level);
    }
    switch (key) {
    case ScreenNames::IntroStory: return std::make_unique<Screens::InfoListScreenB>(GraphicsDevice());
    case ScreenNames::Title: return std::make_unique<Screens::TitleScreen>(GraphicsDevice());
    case ScreenNames::WorldSelect: return std::make_unique<Screens::WorldSelectScreen>(GraphicsDevice(), argument);
    case ScreenNames::LevelSelect: return std::make_unique<Screens::SecondaryScreen>(GraphicsDevice(), argument);
    case ScreenNames::WorldStory: return std::make_unique<Screens::InfoListScreenC>(GraphicsDevice(), argument);
    case ScreenNames::EndingStory: return std::make_unique<Screens::InfoListScreenA>(GraphicsDevice());
    case ScreenNames::Information:
        // The argument serves as a flag: whatever its text, being present and not empty turns it
        // on.
        return std::make_unique<Screens::InfoScreen>(GraphicsDevice(), argument && !argument->empty());
    case ScreenNames::Links: return std::make_unique<Screens::LinksScreen>(GraphicsDevice());
    case ScreenNames::ShopHub: return std::make_unique<Shop::UpgradePage>(GraphicsDevice(), argument);
    case ScreenNames::LookShopA: return std::make_unique<Shop::LookPageA>(GraphicsDevice(), argument);
    case ScreenNames::LookShopB: return std::make_unique<Shop::LookPageB>(GraphicsDevice(), argument);
    case ScreenNames::CoinsShop: return std::make_unique<Shop::CoinsPage>(GraphicsDevice(), argument);
    case ScreenNames::CheatsShop: return std::make_unique<Cheats::CheatsPage>(GraphicsDevice(), argument);
    case ScreenNames::VersusMenu: return std::make_unique<Screens::VersusMenuScreen>(GraphicsDevice());
    case ScreenNames::VersusNotice: return std::make_unique<Screens::VersusNoticeScreen>(GraphicsDevice());
    case ScreenNames::VersusRound: return std::make_unique<Screens::VersusRoundScreen>(GraphicsDevice());
    case ScreenNames::VersusResult: return std::make_unique<Screens::VersusResultScreen>(GraphicsDevice());
    default: break;
    }
    throw Corbel::Framework::ArgumentOutOfRangeException("screen key");
}

// Puts the title screen in place while the startup scene still shows. Update and Draw prefer the
// scene as long as it exists, so the title screen stays unseen and without updates until
// FinishFadeOut drops the scene.
void ZellGame::OnStartupServicesCue() {
    StartServices();
    currentScreen = std::make_unique<Screens::TitleScreen>(GraphicsDevice());
    currentScreen->Enter(*ContentCache);
}

// The cue is kept as a flag because the fader may be busy when it comes. Update tries again while
// the scene lasts, so the fade-out is delayed rather than lost.
void ZellGame::OnStartupFadeCue() {
    startupFadeWaiting = true;
    StartWaitingStartupFade();
}

void ZellGame::StartWaitingStartupFade() {
    // The fader ignores a fade-out while a fade runs; its running flag is clear only when it is free.
    if (!startupFadeWaiting || fader->TimerRunning()) return;
    fader->FadeOut(FadeSeconds, Color::Black);
    startupFadeWaiting = false;
}

// A failure to load the achievement table is logged and does not keep the social services,
// analytics, video ads and store from starting.
void ZellGame::StartServices() {
    try {
        Progress::AchievementTable::Load(Progress::AchievementTable::FileName, Progress::AchievementTable::IdPrefix);
    } catch (const Corbel::Framework::Exception& e) {
        std::fprintf(stderr, "ZellGame: %s\n", e.what());
    }
    ShopServices::StartSocial();
    Analytics::StartSession(VersionText, AnalyticsKey);
    ShopServices::StartVideoAds();
    ShopServices::StartStore();
}

// Runs from FinishFadeOut when the startup scene has faded out, with the title screen already in
// place. The race session's calls are registered before the match maker is initialised, whose
// handlers lead into that session.
void ZellGame::StartOnlineServices() {
    using Multiplayer::RaceSession;
    services.SignIn([this](std::optional<int32_t> result) { OnSignInResult(result); });
    // The four calls are, in order, the notice before a race, the start of a race, the setup
    // between races and the end of the match. The level comes as a point with the world in X and
    // the level in Y. An empty reason is turned into none, so that the alert leaves its sentence
    // out.
    RaceSession::RegisterCallbacks(
        [this] { ShowVersusNotice(); }, [this](Corbel::Framework::Point level) { StartVersusRace(level.X, level.Y); },
        [this] { ShowVersusSetup(); },
        [this](const std::string& reason) {
            ShowMatchEndedAlert(reason.empty() ? std::nullopt : std::optional<std::string>(reason));
        });
    RaceSession::LoadContent(*ContentCache);
    using Quenby::APIs::GameKit::GCMatchMaker;
    GCMatchMaker::Init([](auto) { RaceSession::BeginMatch(); },
                       [](auto) { RaceSession::EndMatch(GCMatchMaker::DepartureReason, GCMatchMaker::DepartureLeft); });
    // The publisher SDK's session, with the game's identity from the build.
    Quenby::APIs::Vellumin::VelluminHelper::Init(VLBuildKeys::gameApplicationId(), VLBuildKeys::gameSecretKey(),
                                                  VLBuildKeys::gameThemeName());
}

void ZellGame::ShowVersusNotice() {
    if (currentScreen) currentScreen->RequestScreen(ScreenNames::Name(ScreenNames::VersusNotice), VersusNoticeArgument);
}

// Writes the argument in the form CreateScreen reads back: world 2 and level 7 become "2 7".
void ZellGame::StartVersusRace(int world, int level) {
    if (currentScreen)
        currentScreen->RequestScreen(ScreenNames::Name(ScreenNames::Race),
                                     std::to_string(world) + ScreenNames::ArgumentSeparator + std::to_string(level));
}

void ZellGame::ShowVersusSetup() {
    if (currentScreen) currentScreen->RequestScreen(ScreenNames::Name(ScreenNames::VersusResult), std::nullopt);
}

// In one step, whatever screen shows or is on its way in (a screen change under way): to the two-player menu before a
// round was scored, else to the series' result. Nothing is asked where that screen is on its way in or shows; where it
// shows and a change toward another is under way, the change is called off (a result screen is not built again).
void ZellGame::LeaveMatchScreens(int) {
    if (!currentScreen) return;
    const int next = Multiplayer::RaceSession::RoundsPlayed < 1 ? ScreenNames::VersusMenu : ScreenNames::VersusResult;
    const std::string name = ScreenNames::Name(next);
    const bool shows = next == ScreenNames::VersusMenu ? dynamic_cast<Screens::VersusMenuScreen*>(currentScreen.get()) != nullptr
                                                       : dynamic_cast<Screens::VersusResultScreen*>(currentScreen.get()) != nullptr;
    const bool changing = currentScreen->IsRequested();
    // The right change is already under way, so asking again would add nothing.
    if (changing && currentScreen->GetNextScreen() == name) return;
    if (shows) {
        if (!changing) return;
        std::fprintf(stderr, "ZellGame: the change to \"%s\" is called off: the match is over\n",
                     currentScreen->GetNextScreen().value_or("").c_str());
        // Name, argument and request are all cleared because the fade-out may or may not have
        // begun. If it has not, the cleared request keeps Update from starting it; if it has,
        // FinishFadeOut finds no next screen, keeps the current one and fades back in.
        currentScreen->SetNextScreen(std::nullopt);
        currentScreen->SetArgument(std::nullopt);
        currentScreen->SetRequested(false);
        return;
    }
    currentScreen->RequestScreen(name, std::nullopt);
}

// Tells the player that the match has ended. The screens are left when the button is pressed, so
// LeaveMatchScreens goes by the rounds played and the screen present at that moment, not by those
// of the time the alert went up.
void ZellGame::ShowMatchEndedAlert(const std::optional<std::string>& reason) {
    using Multiplayer::RaceSession;
    // Left (before a round, or after the series) the match is over; otherwise the series ends on this side.
    const bool over = RaceSession::State == int32_t(Multiplayer::RaceSessionState::Idle);
    // With a reason the message is its sentence, a space and the closing text; without one it is
    // the closing text alone.
    const std::string message = (reason ? Screens::PanelScreen::AlertSentence(*reason) + " " : std::string()) +
                                (over ? MatchEndedBeforeRound : MatchEndedInSeries);
    // Nothing of the match waits on: OK leaves whatever screen of it shows or comes (a race, its round, a notice), for
    // the series' result where a round was scored, else the two-player menu.
    Quenby::UI::Alerts::QBAlert::ShowSimple([this](int button) { LeaveMatchScreens(button); },
                                            RaceSession::OpponentName + MatchEndedTitle, message, MatchEndedButton);
}

// Ends the match from this side without an alert. The disconnect is announced to the match maker
// before the match is abandoned, and the screens are left last, by the count of rounds that
// AbandonMatch leaves behind. The 0 stands in for the alert's button, which LeaveMatchScreens
// ignores.
void ZellGame::EndRunningMatch() {
    Quenby::APIs::GameKit::GCMatchMaker::ExpectDisconnect();
    Multiplayer::RaceSession::AbandonMatch();
    LeaveMatchScreens(0);
}

// Fills the static hooks through which screens and widgets reach the services. None of these
// functions captures this object, so they stay valid after it is gone, and the destructor leaves
// them alone.
void ZellGame::InstallScreenHooks() {
    using namespace Quenby::APIs::GameKit;
    Screens::TitleScreen::SignInAnswered = [] { return Services::GameCenterSession::AttemptFinished(); };
    Screens::TitleScreen::ShowAchievements = [] { GCAchievements::ShowAchievements(); };
    Screens::WorldSelectScreen::ShowLeaderboard = [](const std::string& category) {
        GCLeaderboard::ShowLeaderboards(category, 0);
    };
    UI::InfoPanel::LocalName = [] { return Services::GameCenterSession::DisplayName(); };
    Screens::SecondaryScreen::OpponentHasLevel = [](int world, int level) {
        // The screen counts worlds and levels from 1 and the session from 0: world 3, level 5 is
        // asked for as 2, 4.
        return Multiplayer::RaceSession::IsCommonLevel(world - 1, level - 1);
    };
    UI::ButtonWidgetB::OpponentText = [] { return Multiplayer::RaceSession::OpponentName; };
    Screens::WorldSelectScreen::BuyAllWorlds = [](std::function<void(Screens::WorldSelectScreen::PurchaseResult)> done) {
        // The store's answer is reduced to whether it holds a value: if so, the screen gets -1,
        // otherwise an empty result. The callback is moved into the inner function, which keeps it
        // until the answer comes.
        Store::StoreManager::Buy(Store::Products::UnlockWorlds, [done = std::move(done)](std::any result) {
            if (done) done(result.has_value() ? Screens::WorldSelectScreen::PurchaseResult(-1) : std::nullopt);
        });
    };
}

// The versus statistics are loaded on an empty result; a result with a number leaves them as they
// are.
void ZellGame::OnSignInResult(std::optional<int32_t> result) {
    if (!result) PlayerProgress::LoadVersusStats();
}

// The fader moves first and the end of a fade-out is handled after the screen's update. A request
// made during that update is therefore seen in the next one, at the test for requests.
void ZellGame::Update(const Corbel::Framework::GameTime& gameTime) {
    fader->Update(Clock->ElapsedSeconds());
    Quenby::APIs::Vellumin::VelluminHelper::Update(*Clock);
    Multiplayer::RaceSession::Update(*Clock);
    UI::IconSheet::Update(*Clock);
    // A request made while a fade runs stays pending until the fader is free. The running fade
    // also keeps the same request from starting a second fade-out. Before the startup scene the
    // fade is white, otherwise black.
    if (!fader->TimerRunning() && currentScreen && currentScreen->IsRequested()) {
        const bool toStartup = currentScreen->GetNextScreen() == std::string(ScreenNames::Name(ScreenNames::StartupScene));
        fader->FadeOut(FadeSeconds, toStartup ? Color::White : Color::Black);
        Step("fade out");
    }
    // Only the screen heeds updatesSuspended; the startup scene is updated regardless, and so are
    // the fader and the session above.
    if (startupScene) {
        StartWaitingStartupFade();
        startupScene->Update(*Clock, *Input);
    } else if (currentScreen && !updatesSuspended)
        currentScreen->Update(*Clock, *Input);
    if (fader->FadeOutFinished()) FinishFadeOut();
    QBGame::Update(gameTime);
}

// Does the change itself while the fade covers the picture. Each path through it ends in a
// fade-in, without which the picture would stay covered; an exception from building a screen
// passes out before that, with the old screen still in place.
void ZellGame::FinishFadeOut() {
    if (startupScene) {
        // The fade that ended is the startup scene's own. Dropping the scene uncovers the title
        // screen that OnStartupServicesCue left in place, so no screen is built here.
        StartOnlineServices();
        startupScene.reset();
        fader->FadeIn(FadeSeconds);
        Step("fade in");
        return;
    }
    if (ScreenKeys.empty())
        for (int i = 0; i < ScreenNames::Count; ++i) ScreenKeys.emplace(ScreenNames::Name(i), i);
    // Each change of screen from here on is also a point where progress is saved, before anything
    // of the old screen is torn down.
    Quenby::Storage::KeyValueStore::SaveOrLog("at the screen change");
    Step("save");
    Quenby::APIs::Vellumin::VelluminHelper::HideUI();
    std::unique_ptr<Quenby::Screens::Screen> next;
    if (currentScreen && currentScreen->GetNextScreen()) {
        auto found = ScreenKeys.find(*currentScreen->GetNextScreen());
        if (found == ScreenKeys.end()) {
            std::fprintf(stderr, "ZellGame: no screen is named \"%s\"\n", currentScreen->GetNextScreen()->c_str());
        } else {
            // The shared content goes before the next screen is constructed, so that nothing the
            // new screen loads at that priority is dropped with it.
            if (ScreenNames::UnloadsSharedContent[size_t(found->second)]) {
                ContentCache->Unload(CachePriority::Shared);
                Step("unload 1");
            }
            if (found->second == ScreenNames::StartupScene) {
                // The scene is no Screen from CreateScreen and is kept in its own member. With
                // next empty and the current screen reset, both branches below are passed over and
                // only the fade-in is left.
                startupScene = std::make_unique<Screens::MenuBackdrop>([this] { OnStartupServicesCue(); },
                                                                       [this] { OnStartupFadeCue(); });
                startupScene->LoadScene(*ContentCache);
                currentScreen.reset();
            } else {
                // The argument belongs to the old screen, which therefore has to live until the
                // new one is built.
                next = CreateScreen(found->second, currentScreen->GetArgument());
            }
            Step("build");
        }
    }
    if (next) {
        // The order matters: the old screen is released first, then its content is unloaded, and
        // only then does the new screen enter, so that what it loads at screen priority survives
        // the unload.
        currentScreen.reset();
        ContentCache->Unload(CachePriority::Screen);
        Step("unload 2");
        currentScreen = std::move(next);
        currentScreen->Enter(*ContentCache);
        Step("enter");
    } else if (currentScreen) {
        // An unknown name: stay, and let the screen ask again.
        currentScreen->SetRequested(false);
    }
    fader->FadeIn(FadeSeconds);
    Step("fade in");
}

// The scene or screen and the match overlay get the batch before it is begun and handle their own
// passes. The fader comes last, in a separate pass, so that it covers them all.
void ZellGame::Draw(const Corbel::Framework::GameTime& gameTime) {
    if (SpriteBatch) {
        if (startupScene)
            startupScene->Draw(*SpriteBatch);
        else if (currentScreen)
            currentScreen->Draw(*SpriteBatch);
        Multiplayer::RaceSession::DrawOverlay(*SpriteBatch);
        SpriteBatch->Begin();
        fader->Draw(*SpriteBatch);
        SpriteBatch->End();
    } else {
        // Without a batch nothing can be drawn, but the fader is still moved on so that a change
        // of screen does not hang on drawing.
        fader->Advance();
    }
    QBGame::Draw(gameTime);
}

void ZellGame::PauseRace() {
    // The cast gives null for any other screen, and for none, so the call does nothing outside a
    // race.
    if (auto* race = dynamic_cast<Screens::GameplayScreen*>(currentScreen.get())) race->Pause();
}

void ZellGame::OnActivated(void* sender, const Corbel::Framework::EventArgs& args) {
    // Lets the screen's updates run again; a race paused on deactivation is not resumed here.
    updatesSuspended = false;
    QBGame::OnActivated(sender, args);
}

// A running match is ended rather than paused, and its screens are left; a race outside a match is
// paused where it stands.
void ZellGame::EndMatchOrPauseRace() {
    if (Quenby::APIs::GameKit::GCMatchMaker::InMatch)
        EndRunningMatch();
    else
        PauseRace();
}

void ZellGame::OnDeactivated(void* sender, const Corbel::Framework::EventArgs& args) {
    EndMatchOrPauseRace();
    // Holds back the screen's updates only. Update still handles requests and fades, so the change
    // asked for by ending a match can go ahead in the meantime.
    updatesSuspended = true;
    QBGame::OnDeactivated(sender, args);
}

// Ends or pauses as deactivation does, but leaves updatesSuspended as it is.
void ZellGame::OnEnteredBackground(void* sender, const Corbel::Framework::EventArgs& args) {
    EndMatchOrPauseRace();
    QBGame::OnEnteredBackground(sender, args);
}

// Closing the window (or a termination signal) ends the application without its resigning active first, as a phone's
// would: a match under way is ended as resigning ends it (a series under way counted as lost) before the store is saved.
void ZellGame::OnExiting(void* sender, const Corbel::Framework::EventArgs& args) {
    if (Quenby::APIs::GameKit::GCMatchMaker::InMatch) EndRunningMatch();
    QBGame::OnExiting(sender, args);
}

void ZellGame::OnEnteringForeground(void* sender, const Corbel::Framework::EventArgs& args) {
    QBGame::OnEnteringForeground(sender, args);
    // The product list is asked for again at every return to the foreground, after the base class
    // has handled it.
    Store::StoreManager::RequestProducts();
}

}  // namespace ZellCore
