/*
 * Runs one race from intro to result, alone or in a match. Update hands the frame to the method of
 * the current state, and these lead from Waiting or Intro to Running, then to Failed or Finishing,
 * and on to Watching, Results or Leaving. A separate paused flag freezes the race while a menu is
 * open and leaves the state alone. The constructor reads the settings and builds the pieces; Enter
 * loads them and calls ResetRace, which needs that start position. Finish stores progress and
 * coins, and UpdateFinishing chooses what follows.
 */
#include "game/Display/DeviceScale.h"
#include "game/Screens/GameplayScreen.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/ContentNames.h"
#include "engine/Audio/AudioManager.h"
#include "engine/Display/GlyphFont.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/UI/Widget.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/Parser.h"
#include "engine/Utilities/RoundedText.h"
#include "framework/core/Exceptions.h"
#include "game/Actors/RemoteRacer.h"
#include "game/Characters/PlayerCharacter.h"
#include "game/Characters/RecordedRun.h"
#include "game/Effects/EffectEmitter.h"
#include "services/Race/RaceServices.h"
#include "services/Race/RaceSound.h"
#include "game/Gameplay/TimeCounter.h"
#include "engine/Physics/UnitConverter.h"
#include "game/Multiplayer/RaceSession.h"
#include "game/Objects/GameObjectLayer.h"
#include "game/Objects/Obstacles.h"
#include "game/Overlays/XmlLayoutLoader.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "game/ScreenNames.h"
#include "services/Alerts/QBAlert.h"
#include "game/UI/HudDial.h"
#include "game/UI/HudPanelB.h"
#include "game/UI/HudPulseSprite.h"
#include "game/UI/HudTextBlock.h"
#include "game/UI/IconSheet.h"
#include "services/Content/OptionalContent.h"
#include "game/UI/PanelControl.h"
#include "game/UI/RaceHudMarker.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/Editor/LevelEditor.h"
#include "scene/LayerSystem/ZoomZoneLayer.h"
#include "scene/TerrainSystem/TerrainLayer.h"
#include "services/Analytics.h"
#include "services/Cheats/CheatManager.h"
#include "services/Cheats/CheatTrigger.h"
#include "services/Progress/AchievementTable.h"

namespace ZellCore::Screens {

namespace CN = ZellCore::ContentNames;
using Quenby::Audio::AudioManager;
using Quenby::Platform::DeviceInfo;
using Quenby::Storage::KeyValueStore;
using Corbel::Framework::Vector2;

namespace {
using ZellCore::Display::IsTablet;
using ZellCore::Display::ScreenHeight;
using ZellCore::Display::ScreenWidth;
int Wi() { return Quenby::Display::Screen::Width; }
// An empty id or one of another type throws std::bad_any_cast, so widgets bound to the handlers
// below must pass an int.
int Id(const std::any& id) { return std::any_cast<int>(id); }
std::string RoundedNumber(float v) { return Quenby::Utilities::RoundedText(v, 2); }
const char* Name(int key) { return ScreenNames::Name(key); }
}  // namespace

// One clock serves all race screens: it is created at the first call and outlives the screen, so
// ResetRace has to clear the previous race's time from it.
UI::RaceHudMarker& GameplayScreen::RaceClock() {
    static UI::RaceHudMarker clock;
    return clock;
}

GameplayScreen::GameplayScreen(GraphicsDevice* device, int worldNumber, int levelNumber)
    : OverlayScreen(device, CN::LevelName(worldNumber, levelNumber)), world(worldNumber), level(levelNumber) {
    // The mere presence of this key opens the next level; its value is that level's score. On
    // level 15 Finish uses worldDoneKey instead.
    nextLevelKey = ProgressKeys::LevelScore(world, level + 1);
    worldDoneKey = WorldDonePrefix + std::to_string(world) + WorldDoneSuffix;
    PlayWorldMusic(world - 1);

    raceScore = std::make_unique<Gameplay::TimeCounter>();
    dial = std::make_unique<UI::HudDial>();
    itemBadge = std::make_unique<UI::HudPulseSprite>();
    // The racer receives plain pointers to the physics world and to raceScore, so both must exist
    // before it and stay alive as long as it does.
    racer = std::make_unique<Characters::PlayerCharacter>(physicsWorld.get(), raceScore.get());
    if (Gameplay::RaceServices::Current().InMatch()) {
        waitFrames = 0;
        readySent = false;
        waitingImage.Position = Vector2(0.5f * ScreenWidth(), 0.94f * ScreenHeight());
        remoteRacer = std::make_unique<Actors::RemoteRacer>(physicsWorld.get(), 1, camera.get());
        // These callbacks hold a plain pointer to this screen; the destructor takes them back.
        Multiplayer::RaceSession::SetRaceCallbacks([this] { OnOpponentOut(); }, [this] { OnOpponentFinished(); });
        // The flag is settled here for the screen's whole life, even if the match ends early.
        // remoteRacer is created in the same branch, so code that runs under inMatch may use it
        // without a null check.
        inMatch = true;
        editable = false;
        // A cheat chosen for an earlier solo race must not carry over into a match.
        Cheats::CheatManager::Clear();
    }

    ReadSettings();

    effects = std::make_unique<Effects::EffectEmitter>();
    levelId = CN::LevelId(world, level);
    recordedRun = std::make_unique<Characters::RecordedRun>(levelId);
    stepOverlay = std::make_unique<Content::XmlLayoutLoader>(levelPath);
    introBanner = std::make_unique<UI::HudTextBlock>(world, level);

    const bool tablet = IsTablet();
    // Adapts a handler that takes an int to the widgets' std::any callback, holding a plain
    // pointer to this screen.
    auto bind = [this](void (GameplayScreen::*handler)(int)) {
        return [this, handler](std::any id) { (this->*handler)(Id(id)); };
    };
    pauseMenu = tablet ? std::make_unique<UI::ImagePanel>(0.825f * ScreenWidth(), ScreenHeight() / 2.0f)
                       : std::make_unique<UI::ImagePanel>(ScreenWidth() - 80.0f, ScreenHeight() / 2.0f);
    const float panelY = tablet ? 0.48f * ScreenHeight() : 0.5f * ScreenHeight();
    // inMatch is passed by value, so the match branch above must already have run. The item count
    // goes in as a function, which lets the panel read it after the race and not now.
    resultsPanel = std::make_unique<UI::HudPanelB>(
        0.5f * ScreenWidth(), panelY, bind(&GameplayScreen::OnPanelButton), world, level, raceScore.get(),
        [] { return int(Characters::PlayerCharacter::GetSparklesCollected()); }, inMatch);
    failedPanel = std::make_unique<UI::HudPanelA>(0.5f * ScreenWidth(), panelY, bind(&GameplayScreen::OnPanelButton),
                                                  world, level, inMatch);
    pauseButton = tablet ? std::make_shared<Quenby::UI::RoundWidget>([this](std::any) { Pause(); }, 970, 50, CN::ButtonPause)
                         : std::make_shared<Quenby::UI::RoundWidget>([this](std::any) { Pause(); }, Wi() - 30, 26,
                                                                     CN::ButtonPause);
    // Carries both layouts in one call: the ints are pixels for a phone, the floats are fractions
    // of the screen for a tablet. Restart, for example, stands at (width - 80, 90) on a phone and
    // at (0.82, 0.3) on a tablet.
    auto round = [&](void (GameplayScreen::*handler)(int), int px, int py, float fx, float fy, const char* texture) {
        return tablet ? std::make_shared<Quenby::UI::RoundWidget>(bind(handler), fx, fy, texture)
                      : std::make_shared<Quenby::UI::RoundWidget>(bind(handler), px, py, texture);
    };
    // Resume's column on a phone, left of the panel's buttons (music and help stand in it too).
    const int besidePanelX = Wi() - 165;
    pauseMenu->Add(round(&GameplayScreen::OnResume, besidePanelX, 160, 0.65f, 0.5f, CN::ButtonResume));
    pauseMenu->Add(round(&GameplayScreen::OnRestart, Wi() - 80, 90, 0.82f, 0.3f, CN::ButtonRestart));
    pauseMenu->Add(round(&GameplayScreen::OnLevels, Wi() - 80, 160, 0.82f, 0.5f, CN::ButtonLevels));
    pauseMenu->Add(round(&GameplayScreen::OnMenu, Wi() - 80, 230, 0.82f, 0.7f, CN::ButtonMenu));
    pauseMenu->Add(std::make_shared<Quenby::UI::RectWidget>(bind(&GameplayScreen::OnUpgrade), 0.15f, 0.9f, CN::ButtonUpgrade));
    // On a phone the panel reaches down into the screen's corner: the music button stands under resume instead.
    const float musicX = tablet ? 0.95f : float(besidePanelX) / ScreenWidth();
    // This button is placed by fractions on both layouts, so the phone's pixel column was divided
    // by the width: on a screen 480 wide, 315 becomes about 0.66. The last argument makes the icon
    // match the current mute state from the start.
    musicToggle = std::make_shared<Quenby::UI::RoundToggleWidget>(bind(&GameplayScreen::OnMusicToggle), musicX, 0.92f,
                                                                  CN::ButtonMusicOn, CN::ButtonMusicOff,
                                                                  AudioManager::IsMusicMuted());
    pauseMenu->Add(musicToggle);
    // Without a step layout there is nothing for help to show, so helpButton stays unset.
    if (stepOverlay->GetHasLayout()) {
        // Likewise the top corner: on a phone help stands beside restart, left of the panel and below the clock.
        helpButton = round(&GameplayScreen::OnHelp, besidePanelX, 90, 0.95f, 0.08f, CN::ButtonHelp);
        pauseMenu->Add(helpButton);
    }
    pauseMenu->Hide();
    cheatsButton = tablet ? std::make_shared<Quenby::UI::RectWidget>(bind(&GameplayScreen::OnCheatsButton), 0.2f, 0.75f,
                                                                     CN::ButtonCheats)
                          : std::make_shared<Quenby::UI::RectWidget>(bind(&GameplayScreen::OnCheatsButton), 75, 224,
                                                                     CN::ButtonCheats);
    cheatMenu = std::make_unique<Cheats::CheatTrigger>([this](int id) { OnCheatChosen(id); },
                                                       [this](int id) { OnCheatShop(id); });

    UseSpriteSet(world);
    // The zoom layer is shared: the layer stack and the editor receive it too, while the pointer
    // kept here lets the update methods apply the zoom at the racer, the opponent or the cursor.
    zoomZones = std::make_shared<Quenby::LayerSystem::ZoomZoneLayer>(camera.get());
    layers->AddLayer(zoomZones);
    editor->RegisterLayer(zoomZones);
}

GameplayScreen::~GameplayScreen() {
    // The session's callbacks point at this screen.
    if (inMatch) Multiplayer::RaceSession::SetRaceCallbacks(nullptr, nullptr);
    // The racer's and the objects' bodies live in the world, which the base owns.
    remoteRacer.reset();
    racer.reset();
    layers.reset();
    objects.reset();
    zoomZones.reset();
}

// The form a race screen's argument takes: world, separator, level. Restart, next level and the
// shops' way back all build it here, so they stay in step.
std::string GameplayScreen::LevelArgument(int levelNumber) const {
    return std::to_string(world) + ScreenNames::ArgumentSeparator + std::to_string(levelNumber);
}

std::string GameplayScreen::SettingsFile() const { return levelPath + CN::SettingsSuffix; }

// Reads start, finish line and reference time for the level. Any failure is reported and leaves
// settingsRead false, which turns off the finish test in UpdateRunning; the race can still be
// entered.
void GameplayScreen::ReadSettings() {
    using Quenby::Utilities::Parser;
    const std::string file = SettingsFile();
    float referenceTime = DefaultReferenceTime;
    settingsRead = false;
    try {
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_file(file.c_str());
        if (!parsed) throw Corbel::Framework::Content::ContentLoadException(parsed.description());
        // The search goes through the whole document, so the settings element may sit at any
        // depth; the first match counts.
        const pugi::xml_node settings = document.find_node([](const pugi::xml_node& n) {
            return n.type() == pugi::node_element && std::string(n.name()) == CN::SettingsElement;
        });
        if (!settings) throw Corbel::Framework::Content::ContentLoadException("no settings element");
        const pugi::xml_node start = settings.child(CN::SettingsStartElement);
        const pugi::xml_node finish = settings.child(CN::SettingsFinishElement);
        const pugi::xml_node time = settings.child(CN::SettingsTimeElement);
        if (!start || !finish || !time) throw Corbel::Framework::Content::ContentLoadException("start, finish or time missing");
        // All three values are parsed into locals before a member is written, so a bad third value
        // cannot leave a new start beside an old finish line.
        const Vector2 startValue = Parser::ParseVector2(start.text().as_string());
        const Vector2 finishValue = Parser::ParseVector2(finish.text().as_string());
        const float timeValue = Parser::ParseFloat(time.text().as_string());
        startPosition = startValue - Vector2(CN::SettingsStartOffsetX, 0.0f);
        finishLine = finishValue;
        referenceTime = timeValue;
        // Only X is checked because the finish test compares X alone.
        settingsRead = std::isfinite(finishLine.X);
    } catch (const Corbel::Framework::Exception& e) {
        std::fprintf(stderr, "content: level settings '%s' unreadable (%s); this race cannot be finished\n",
                     file.c_str(), e.what());
    }
    // Runs after success and failure alike: with an unreadable file the ratings work from
    // DefaultReferenceTime.
    UI::IconSheet::SetLevelTime(referenceTime);
    // The hook captures nothing, so it stays valid after this screen has gone.
    PlayerProgress::RatingForTime = [](float t) { return UI::IconSheet::GetRatingForTime(t); };
}

void GameplayScreen::Enter(ContentCache& cache) {
    // Art that is missing is reported; the race is still run without it.
    try {
        racer->LoadContent(cache, PlayerProgress::GetEquippedLookA(), PlayerProgress::GetEquippedLookB());
    } catch (const Corbel::Framework::Content::ContentLoadException& e) {
        UI::OptionalContent::Report("racer", e.what());
    }
    try {
        effects->LoadContent(cache);
    } catch (const Corbel::Framework::Content::ContentLoadException& e) {
        UI::OptionalContent::Report("race effects", e.what());
    }
    UI::OptionalContent::SetTexture(*pauseButton, cache);
    RaceClock().LoadContent(cache);
    dial->LoadContent(cache);
    itemBadge->LoadContent(cache);
    resultsPanel->LoadContent(cache, CN::PanelResults);
    failedPanel->LoadContent(cache, CN::PanelResults);
    pauseMenu->LoadContent(cache, CN::PanelPause);
    UI::OptionalContent::SetTexture(*cheatsButton, cache);
    introBanner->LoadContent(cache);
    recordedRun->LoadContent(cache, PlayerProgress::GetEquippedLookA(), PlayerProgress::GetEquippedLookB());
    stepOverlay->Build(cache);
    // Must be set before ResetRace, which fills the cheat menu from this cache and skips that step
    // while the pointer is null.
    content = &cache;
    ResetRace();
    if (inMatch) {
        UI::OptionalContent::SetTexture(waitingImage, cache, CN::HudWaiting);
        try {
            remoteRacer->LoadContent(cache, Multiplayer::RaceSession::OpponentLookA, Multiplayer::RaceSession::OpponentLookB);
        } catch (const Corbel::Framework::Content::ContentLoadException& e) {
            UI::OptionalContent::Report("opponent racer", e.what());
        }
    }
    // Cleared first, so that an error from an earlier Enter does not linger. A level that fails to
    // load leaves its reason here, and the screen stays up.
    levelError.clear();
    try {
        OverlayScreen::Enter(cache);
    } catch (const Corbel::Framework::Content::ContentLoadException& e) {
        levelError = e.what();
        std::fprintf(stderr, "content: level '%s': %s\n", levelPath.c_str(), e.what());
    }
    // Assets that share a texture are told apart by their colour here: the rock gets 0.5, 3 or 7
    // depending on its grey. The block comes after the base's Enter and runs even if that one
    // reported an error.
    if (world == 2) {
        const std::string rock = CN::WorldTexture("Scenery", 2, "prop_a");
        const std::string sky = CN::WorldTexture("Scenery", 2, "farhills1");
        GetAssetLayer().SetIndexByName(rock, Corbel::Framework::Color(150, 150, 150, 255), 0.5f);
        GetAssetLayer().SetIndexByName(rock, Corbel::Framework::Color(200, 200, 200, 255), 3.0f);
        GetAssetLayer().SetIndexByName(rock, Corbel::Framework::Color(240, 240, 240, 255), 7.0f);
        GetAssetLayer().SetIndexByName(sky, Corbel::Framework::Color(250, 200, 200, 255), 25.0f);
    }
}

// Puts the whole race back to its start without building a new screen; Enter and the Back key use
// it, while the restart buttons request a fresh screen. The racer is placed first because effects,
// camera and the match's course take their positions from it.
void GameplayScreen::ResetRace() {
    racer->Respawn(startPosition);
    effects->Reset(racer->GetDisplayPosition());
    state = inMatch ? Waiting : Intro;
    camera->SetPosition(effects->GetPosition());
    camera->OffsetScale = 0.0f;
    introTimer = finishTimer = failTimer = 0.0f;
    RaceClock().Reset();
    // The other player's finish is judged on this course, to the round's end.
    if (inMatch) {
        using Quenby::Physics::UnitConverter;
        // Both ends are X positions in simulation units, the start read back from the racer just
        // placed. With unreadable settings the session is given no course at all.
        Multiplayer::RaceSession::SetCourse(
            settingsRead ? std::optional(Multiplayer::RaceSession::Course{UnitConverter::ToSimUnits(racer->GetDisplayPosition().X),
                                                                          UnitConverter::ToSimUnits(finishLine.X)})
                         : std::nullopt);
    }
    introBanner->Reset();
    dial->Reset();
    cheatsButton->Show();
    if (content) cheatMenu->CreateCheatButtons(*content);
    contactDistance = freeDistance = 0.0f;
    endPosition.reset();
    for (const auto& object : objects->Objects()) object->ResetState();
    // The clock is static and so shared by all counted objects. It restarts from the same value in
    // each race, which makes their swing begin alike every time, and Update moves it on only while
    // the race is not held.
    Objects::CountedObject::SwingClock = 1.5f;
    raceScore->Reset();
    itemBadge->Reset();
    // A restart records a new run; the one under way is dropped.
    recordedRun->Stop();
    pauseButton->Hide();
    resultsPanel->Hide();
    // Leaving the pause menu this way lets the race run again.
    if (pauseMenu->IsVisible) paused = false;
    pauseMenu->Hide();
    failedPanel->Hide();
}

Vector2 GameplayScreen::RacerDisplayPosition() const { return racer->GetDisplayPosition(); }
Vector2 GameplayScreen::RacerVelocity() const { return racer->GetLinearVelocity(); }

void GameplayScreen::Update(GameClock& clock, InputState& input) {
    // While the level editor is on the race stands still and the camera follows the editor's cursor.
    const bool editing = EditorActive();
    // The zoom and camera follow the cursor here, because the race branches below, which normally
    // steer them, are skipped while editing.
    if (editing) {
        zoomZones->ApplyZoomAt(editor->GetCursorPosition());
        camera->MoveTo(editor->GetCursorPosition());
    }
    // A race of a match has no restart: its clock is the time both sides compare.
    if (!editing && !inMatch && input.IsKeyReleased(Corbel::Framework::Input::Keys::Back)) ResetRace();
    // The step overlay comes before any state. While it is enabled the race gets no update, and
    // once it switches itself off the race goes on as Running, whether it was opened by the intro
    // or from the pause menu.
    if (!editing && stepOverlay->GetEnabled()) {
        stepOverlay->Update(clock, input);
        if (!stepOverlay->GetEnabled()) {
            paused = false;
            state = Running;
            pauseButton->Show();
        }
    } else if (!editing && !paused && state == Waiting) {
        // Waiting has its own branch so that racer, effects and swing clock do not advance before
        // the session starts the race.
        UpdateWaiting();
    } else if (!editing && !paused) {
        // The state's method runs before the shared updates, so they already see its changes from
        // this frame. Steps and Leaving fall to the default.
        switch (state) {
        case Intro: UpdateIntro(clock); break;
        case Running: UpdateRunning(clock, input); break;
        case Watching: UpdateWatching(clock); break;
        case Failed: UpdateFailed(clock, input); break;
        case Finishing: UpdateFinishing(clock); break;
        case Results: resultsPanel->HandleInput(clock, input); break;
        default: break;
        }
        if (remoteRacer) remoteRacer->Update(clock);
        introBanner->Update(clock);
        racer->Update(clock);
        effects->Update(clock);
        Objects::CountedObject::SwingClock += clock.ElapsedSeconds();
        raceScore->Update(clock, RacerVelocity());
    }
    // The menus are handled outside the paused checks on purpose: opening one sets paused, and it
    // could not be closed if its input stopped as well. An open cheat menu takes the input in
    // place of its button.
    if (!inMatch && cheatMenu->GetEnabled())
        cheatMenu->Update(clock, input);
    else if (!inMatch && cheatsButton->IsVisible)
        cheatsButton->HandleInput(clock, input, Corbel::Framework::Point(0, 0));
    if (pauseButton->IsVisible) pauseButton->HandleInput(clock, input, Corbel::Framework::Point(0, 0));
    if (pauseMenu->IsVisible) pauseMenu->HandleInput(clock, input);
    OverlayScreen::Update(clock, input);
}

// A timed sequence: the camera stays with the effects for 2 s, then moves to the racer, and after
// 3 s the race starts. The timer is raised at the end, so each test sees the time before this
// frame.
void GameplayScreen::UpdateIntro(GameClock& clock) {
    racer->UpdateStartDelay(clock);
    effects->UpdateEffectA(clock, *racer);
    // Cheats can be picked during these first 2 s; after that the button is hidden and an open
    // menu is closed.
    if (introTimer < 2.0f) {
        camera->MoveTo(effects->GetPosition());
    } else {
        camera->MoveTo(RacerDisplayPosition());
        cheatsButton->Hide();
        if (cheatMenu->GetEnabled()) cheatMenu->Close(0);
    }
    camera->SetVelocity(RacerVelocity());
    // Eases the camera's offset in over the intro: at 1.5 s the scale is 0.5, from 3 s on it is 1.
    camera->OffsetScale = std::clamp(introTimer / 3.0f, 0.0f, 1.0f);
    if (introTimer > 3.0f) {
        effects->StopSparks();
        racer->ApplyActiveCheat();
        // With steps to show, the race is held in Steps, and Update switches to Running and shows
        // the pause button when they end. Otherwise it starts at once; a match launches the
        // opponent from the local racer's position and gets no pause button.
        if (stepOverlay->ShouldShow()) {
            stepOverlay->Activate();
            state = Steps;
            paused = true;
        } else {
            state = Running;
            if (inMatch)
                remoteRacer->Launch(racer->GetSimPosition());
            else
                pauseButton->Show();
        }
    }
    introTimer += clock.ElapsedSeconds();
}

void GameplayScreen::LogRacePosition() {
    Analytics::LogEvent(levelId, {"position", Quenby::Utilities::Parser::FormatVector2Rounded(RacerDisplayPosition()),
                                  "time", RoundedNumber(RaceClock().GetTime())});
}

bool GameplayScreen::BelowLowestGround() const {
    // Nothing below the lowest ground can hold the racer up, whatever made it fall there.
    constexpr float FallMargin = 200.0f;
    // Y grows downward: with the lowest ground at 1000 the racer counts as fallen beyond 1200. A
    // level without ground yields no value and so no fall.
    const std::optional<float> lowest = terrain->LowestGround();
    return lowest && RacerDisplayPosition().Y > *lowest + FallMargin;
}

// One frame of the race: input, then failure, then camera and finish, and the clock last. Failure
// is tested before the finish line, so a racer that crashes in the frame it crosses the line has
// failed.
void GameplayScreen::UpdateRunning(GameClock& clock, InputState& input) {
    racer->HandleTouch(clock, input);
    // Marks the fall on the racer itself, so the common test below handles it like a crash.
    if (BelowLowestGround()) racer->SetFell(true);
    // In a match the race's limit puts a racer still on the course out of it: the session says so.
    const bool outOfTime = inMatch && Multiplayer::RaceSession::LocalFailed;
    // A racer that runs out of time has not crashed anywhere, so its present position is stored as
    // the last one, which UpdateFailed points the camera at.
    if (outOfTime) racer->SetLastPosition(racer->GetSimPosition());
    if (racer->GetCrashed() || racer->GetFell() || outOfTime) {
        endPosition = RacerDisplayPosition();
        if (inMatch) Multiplayer::RaceSession::SendType8();
        recordedRun->Stop();
        LogRacePosition();
        pauseButton->Hide();
        state = Failed;
        return;
    }
    if (inMatch) {
        // Sent each frame in simulation units together with the racer's state bits; display
        // positions are used for the camera and the finish test.
        const Vector2 at = racer->GetSimPosition(), velocity = RacerVelocity();
        Multiplayer::RaceSession::SendPositionUpdate(RaceClock().GetTime(), at.X, at.Y, velocity.X, velocity.Y,
                                                     racer->GetStateBits());
    }
    // Speed times the frame's time goes to the ground or the air distance, depending on contact: a
    // speed of 300 over 0.02 s adds 6. The two sums feed the distance and air-share achievements.
    const float speed = RacerVelocity().Length();
    (racer->GetOnGround() ? contactDistance : freeDistance) += speed * clock.ElapsedSeconds();
    camera->MoveTo(RacerDisplayPosition());
    camera->SetVelocity(RacerVelocity());
    zoomZones->ApplyZoomAt(RacerDisplayPosition());
    effects->UpdateEffectB(clock, *racer);
    dial->Update(racer->GetFuel(), racer->GetFuelCapacity());
    itemBadge->Update(clock, int(Characters::PlayerCharacter::GetSparklesCollected()));
    // Just X counts, at whatever height the line is passed. The clock is raised further down, so
    // the frame that crosses the line is not added to the time.
    if (settingsRead && finishLine.X < RacerDisplayPosition().X) {
        endPosition = RacerDisplayPosition();
        Finish();
        return;
    }
    RaceClock().Update(clock);  // the time, and the icon easing in
    // Recorded after the clock has moved, so the sample carries this frame's time.
    recordedRun->Record(clock, RaceClock().GetTime(), *racer);
}

// Settles the result at the moment the line is crossed; the change of screen waits for
// UpdateFinishing. The time is fixed in raceScore first and read back from there, so records,
// rating and session all work from the same value.
void GameplayScreen::Finish() {
    racer->Reset();
    recordedRun->Finish();
    raceScore->SetTime(RaceClock().GetTime());
    pauseButton->Hide();
    const float finalTime = raceScore->GetTime();
    // A match leaves here, before level progress, records and coins are touched.
    if (inMatch) {
        // The session credits a series' coins at its end.
        Multiplayer::RaceSession::SendFinishTime(raceScore->GetPoints(), finalTime);
        state = Finishing;
        return;
    }
    // Level 15 ends a world. The flags are set on the first completion alone, since the key exists
    // afterwards, so the story screens do not return on later runs. World 4 sets
    // completedLastWorld, the others unlockedNewWorld.
    if (level == 15) {
        if (!KeyValueStore::ContainsKey(worldDoneKey)) {
            (world == 4 ? completedLastWorld : unlockedNewWorld) = true;
            KeyValueStore::Set(worldDoneKey, true);
        }
    } else if (!KeyValueStore::ContainsKey(nextLevelKey)) {
        // A score of 0 is enough to open the next level. The check above keeps a score that is
        // already stored from being overwritten.
        KeyValueStore::Set(nextLevelKey, int32_t(0));
    }
    const int rating = UI::IconSheet::GetRatingForTime(finalTime);
    // Rating 4 triples the coins and rating 3 doubles them: 100 points at rating 3 pay 200.
    int multiplier = rating == 4 ? 3 : rating == 3 ? 2 : 1;
    const int items = int(Characters::PlayerCharacter::GetSparklesCollected());
    // With a cheat active, time and items are not recorded and the bonus is dropped, but the plain
    // coins are still paid and the next level still opens.
    if (!Cheats::CheatManager::IsCheatActive()) {
        PlayerProgress::RecordLevelTime(finalTime, world, level);
        PlayerProgress::RecordLevelScore(items, world, level);
        Analytics::LogEvent(levelId, {"time", RoundedNumber(RaceClock().GetTime()), "rating", std::to_string(rating), "items",
                                      std::to_string(items), "coins", std::to_string(raceScore->GetPoints())});
    } else {
        multiplier = 1;
    }
    if (multiplier > 1) racer->StartFinish(multiplier);
    PlayerProgress::AddRaceCoins(raceScore->GetPoints() * multiplier, RaceCoinsToast);
    state = Finishing;
}

// Holds the view on the place of failure for about a second, then shows the failed panel, or in a
// match goes over to watching the opponent.
void GameplayScreen::UpdateFailed(GameClock& clock, InputState& input) {
    // The clock of a match runs on for a racer that is out; UpdateWatching continues it.
    if (inMatch) RaceClock().Advance(clock.ElapsedSeconds());
    if (failedPanel->IsVisible) {
        failedPanel->HandleInput(clock, input);
    } else if (failTimer > 1.0f) {
        if (inMatch) {
            state = Watching;
        } else {
            // On level 15 widget 3, the way to the next level, is hidden because the world has no
            // further level.
            failedPanel->Show();
            if (level == 15) failedPanel->HideWidget(3);
        }
    } else {
        failTimer += clock.ElapsedSeconds();
    }
    // The last position is in simulation units and the camera wants display units, hence the 100:
    // (3.5, 2) becomes (350, 200).
    camera->MoveTo(racer->GetLastPosition() * 100.0f);
    camera->SetVelocity(Vector2(0.0f, 0.0f));
}

// Lets the racer roll out for 4.5 s and then decides where to go. Each branch of that decision
// changes the state, so the block runs once per race.
void GameplayScreen::UpdateFinishing(GameClock& clock) {
    racer->UpdateFinish(clock);
    effects->UpdateEffectC(clock, *racer);
    camera->MoveTo(RacerDisplayPosition());
    // The reverse of the intro's easing: 0.5 after 1 s, and 0 from 2 s on.
    camera->OffsetScale = std::clamp(1.0f - finishTimer / 2.0f, 0.0f, 1.0f);
    if (finishTimer < 2.0f) camera->SetVelocity(RacerVelocity());
    if (finishTimer > 4.5f) {
        if (inMatch) {
            // The match's end may have sent the player elsewhere already (its alert's OK): that stays.
            if (!IsRequested()) RequestScreen(Name(ScreenNames::VersusRound), std::nullopt);
            state = Leaving;
        } else if (unlockedNewWorld) {
            // world + 1 is a real world here, since Finish does not set unlockedNewWorld in world
            // 4. The key is what makes that world's button open in the world selection.
            KeyValueStore::Set(ProgressKeys::WorldUnlocked(world + 1), true);
            Analytics::LogEvent(WorldUnlockedEvent, {"world", std::to_string(world)});
            RequestScreen(Name(ScreenNames::WorldStory), std::to_string(world + 1));
            state = Leaving;
        } else if (completedLastWorld) {
            RequestScreen(Name(ScreenNames::EndingStory), std::nullopt);
            state = Leaving;
        } else {
            resultsPanel->Show();
            state = Results;
        }
        // Matches count for no achievements. This comes after the branches but before the screen
        // changes, since they merely request the next one.
        if (!inMatch) EndOfRaceAchievements();
        effects->Deactivate();
    }
    finishTimer += clock.ElapsedSeconds();
}

// Both wait for the race session to start the race on both devices together.
void GameplayScreen::UpdateWaiting() {
    // The first 16 calls just count up; the next one sends the message, and readySent keeps it
    // from being sent twice. The wait is in frames, not seconds.
    if (!readySent && waitFrames > 15) {
        readySent = true;
        Multiplayer::RaceSession::SendType3();
    } else {
        ++waitFrames;
    }
    // Checked in each frame, even before the message has gone out, as the session alone decides
    // when the race begins.
    if (Multiplayer::RaceSession::IsRacing()) state = Intro;
}

// Out of the race, the camera follows the opponent until it is out or home, or the match ends (whose alert's OK
// sends the player on itself).
void GameplayScreen::UpdateWatching(GameClock& clock) {
    RaceClock().Advance(clock.ElapsedSeconds());
    // The state stays Watching after the request, so this branch is reached again in later frames;
    // the check below keeps it from asking twice.
    if (opponentOut || opponentFinished || !Gameplay::RaceServices::Current().InMatch()) {
        if (!IsRequested()) RequestScreen(Name(ScreenNames::VersusRound), std::nullopt);
        return;
    }
    camera->MoveTo(remoteRacer->GetDisplayPosition());
    camera->SetVelocity(remoteRacer->GetLastVelocity());
    zoomZones->ApplyZoomAt(remoteRacer->GetDisplayPosition());
}

// Just sets a flag for UpdateWatching. The call may come while the local race is still running,
// which goes on undisturbed; if the local racer fails later, watching ends at once.
void GameplayScreen::OnOpponentOut() {
    if (remoteRacer) remoteRacer->EmitBurst();
    opponentOut = true;
}

void GameplayScreen::OnOpponentFinished() {
    if (remoteRacer) remoteRacer->EmitBurst();
    opponentFinished = true;
}

void GameplayScreen::EndOfRaceAchievements() {
    using Progress::AchievementTable;
    using Cheats::Cheat;
    // An exception for a missing key ends the pass early: the checks after it and the Submit are
    // skipped, a line is logged, and the race's end goes on.
    try {
        if (world == 1 && level == 1) AchievementTable::Add(FirstLevelAchievement);
        if (Characters::PlayerCharacter::GetSparklesCollected() == PlayerProgress::ItemsPerLevel)
            AchievementTable::Add(AllItemsAchievement);
        // The limit lies below the largest int32 (2147483647), because converting a float beyond
        // that range is undefined.
        const int32_t free = int32_t(std::clamp(freeDistance, 0.0f, 2.0e9f));
        for (const char* key : DistanceAchievements) AchievementTable::AddProgress(key, free);
        const float total = contactDistance + freeDistance;
        // The share of the distance spent in the air, in whole percent: 300 of 1200 gives 25. A
        // total of 0 gives 0 and avoids the division.
        AchievementTable::SetAtLeast(AirShareAchievement, total > 0.0f ? int32_t(freeDistance / total * 100.0f) : 0);
        // The tables are indexed by world - 1, so a world outside 1 to 4 must not get here.
        if (world >= 1 && world <= 4) {
            AchievementTable::SetAtLeast(WorldLevelsAchievements[world - 1], PlayerProgress::CountLevelsDone(world));
            AchievementTable::SetAtLeast(WorldScoreAchievements[world - 1], PlayerProgress::GetWorldScore(world));
        }
        for (const char* key : TotalScoreAchievements) AchievementTable::SetAtLeast(key, PlayerProgress::GetTotalScore());
        const Cheat cheat = Cheats::CheatManager::ActiveCheat();
        if (cheat == Cheat::One && world == 3 && level == 5) AchievementTable::Add(CheatAchievements[0]);
        if (cheat == Cheat::Two && world == 3 && level == 9) AchievementTable::Add(CheatAchievements[1]);
        if (cheat == Cheat::Three && world == 4 && level == 15) AchievementTable::Add(CheatAchievements[2]);
        if (cheat == Cheat::Four && world == 2 && level == 4) AchievementTable::Add(CheatAchievements[3]);
        AchievementTable::Submit();
    } catch (const Corbel::Framework::KeyNotFoundException& e) {
        std::fprintf(stderr, "GameplayScreen: %s\n", e.what());
    }
}

void GameplayScreen::LogShopOpened(const char* source) {
    Analytics::LogEvent(ShopOpenedEvent, {"source", source, "coins", std::to_string(PlayerProgress::GetCoins()), "purchased",
                                          std::to_string(PlayerProgress::GetPurchasedCoins()), "score",
                                          std::to_string(PlayerProgress::GetTotalScore())});
}

// Serves both the results and the failed panel, whose buttons share these ids. The click sounds
// for any id, even one the switch ignores.
void GameplayScreen::OnPanelButton(int id) {
    switch (id) {
    case 0:
        RequestScreen(Name(ScreenNames::ShopHub), ResultsShopPrefix + std::to_string(world));
        LogShopOpened(ResultsSource);
        break;
    case 1: RequestScreen(Name(ScreenNames::LevelSelect), std::to_string(world)); break;
    case 2:
        RequestScreen(Name(ScreenNames::Race), LevelArgument(level));
        paused = false;
        break;
    case 3:
        // After a failure the next level is for sale unless it is already open. With at least
        // UnlockPrice coins, an exact match included, the alert offers the unlock; with fewer it
        // leads to the coin shop.
        if (failedPanel->IsVisible && !KeyValueStore::ContainsKey(nextLevelKey)) {
            const int coins = PlayerProgress::GetCoins();
            const std::string message = "The next level costs " + std::to_string(UnlockPrice) + " coins. You have " +
                                        std::to_string(coins) + ".";
            // The offer is the cancel button, so Escape presses the decline button (1) instead.
            if (coins >= UnlockPrice)
                Quenby::UI::Alerts::QBAlert::ShowWithButton([this](int b) { OnUnlockAlert(b); }, UnlockTitle, message,
                                                            UnlockButton, std::string(DeclineButton), 1);
            else
                Quenby::UI::Alerts::QBAlert::ShowWithButton([this](int b) { OnBuyCoinsAlert(b); }, BuyCoinsTitle, message,
                                                            BuyCoinsButton, std::string(DeclineButton), 1);
        } else if (level == 15) {
            // The last level has no successor in its world, so the button leads to the next
            // world's page instead.
            RequestScreen(Name(ScreenNames::WorldSelect), std::to_string(world + 1));
        } else {
            GoToNextLevel();
        }
        break;
    default: break;
    }
    Gameplay::PlayRaceSound(ClickSound, 0.7f);
}

// Creates the key if it is absent, which is how a bought level becomes open; a stored score is
// left alone.
void GameplayScreen::GoToNextLevel() {
    if (!KeyValueStore::ContainsKey(nextLevelKey)) KeyValueStore::Set(nextLevelKey, int32_t(0));
    RequestScreen(Name(ScreenNames::Race), LevelArgument(level + 1));
}

void GameplayScreen::OnUnlockAlert(int button) {
    Gameplay::PlayRaceSound(ClickSound, 0.7f);
    // Button 0 is the purchase here, as the offer sits in the cancel position.
    if (button != 0) return;
    // Logged before the coins are spent, so the event carries the balance before the purchase.
    Analytics::LogEvent(UnlockBoughtEvent, {"level", std::to_string(world) + UI::PanelControl::DisplaySeparator +
                                                         std::to_string(level),
                                            "coins", std::to_string(PlayerProgress::GetCoins())});
    PlayerProgress::SpendCoins(UnlockPrice);
    GoToNextLevel();
}

void GameplayScreen::OnBuyCoinsAlert(int button) {
    Gameplay::PlayRaceSound(ClickSound, 0.7f);
    if (button == 0) RequestScreen(Name(ScreenNames::CoinsShop), ShopReturnPrefix + LevelArgument(level));
}

void GameplayScreen::Pause() {
    // Pausing works during Running alone, so the intro, the step overlay and the finish cannot be
    // interrupted, and a match cannot be held up by one side.
    if (inMatch || state != Running) return;
    pauseMenu->Show();
    pauseButton->Hide();
    resultsPanel->Hide();
    paused = true;
    Gameplay::PlayRaceSound(MenuSound, 0.7f);
}

// Clears paused without touching the state, so the race continues in Running, the one state Pause
// accepts.
void GameplayScreen::OnResume(int) {
    pauseButton->Show();
    pauseMenu->Hide();
    resultsPanel->Hide();
    paused = false;
    Gameplay::PlayRaceSound(MenuSound, 0.7f);
}

// Asks for a new race screen on the same level, after logging where the abandoned run had got to.
void GameplayScreen::OnRestart(int) {
    LogRacePosition();
    RequestScreen(Name(ScreenNames::Race), LevelArgument(level));
    Gameplay::PlayRaceSound(MenuSound, 0.7f);
}

void GameplayScreen::OnLevels(int) {
    RequestScreen(Name(ScreenNames::WorldSelect), std::to_string(world));
    Gameplay::PlayRaceSound(MenuSound, 0.7f);
}

void GameplayScreen::OnMenu(int) {
    RequestScreen(Name(ScreenNames::Title), std::nullopt);
    Gameplay::PlayRaceSound(MenuSound, 0.7f);
}

void GameplayScreen::OnUpgrade(int) {
    RequestScreen(Name(ScreenNames::ShopHub), ShopReturnPrefix + LevelArgument(level));
    LogShopOpened(PauseMenuSource);
    Gameplay::PlayRaceSound(MenuSound, 0.7f);
}

void GameplayScreen::OnMusicToggle(int) {
    // The order of sound and mute differs between the branches so that the click is heard in both:
    // unmute before playing, play before muting.
    if (AudioManager::IsMusicMuted()) {
        AudioManager::UnmuteSounds();
        AudioManager::UnmuteMusic();
        Gameplay::PlayRaceSound(MenuSound, 0.7f);
    } else {
        Gameplay::PlayRaceSound(MenuSound, 0.7f);
        AudioManager::MuteSounds();
        AudioManager::MuteMusic();
    }
}

// Opens the steps from the pause menu. paused stays set until the overlay closes, when Update
// returns to Running and shows the pause button again.
void GameplayScreen::OnHelp(int) {
    stepOverlay->Activate();
    state = Steps;
    pauseButton->Hide();
    pauseMenu->Hide();
    resultsPanel->Hide();
    paused = true;
    Gameplay::PlayRaceSound(MenuSound, 0.7f);
}

// Pausing holds the intro's timer while the player chooses; OnCheatChosen lets it run on.
void GameplayScreen::OnCheatsButton(int) {
    paused = true;
    cheatMenu->Activate();
    Gameplay::PlayRaceSound(ClickSound, 0.7f);
}

void GameplayScreen::OnCheatChosen(int) {
    cheatsButton->Hide();
    paused = false;
}

void GameplayScreen::OnCheatShop(int) {
    Gameplay::PlayRaceSound(ClickSound, 0.7f);
    RequestScreen(Name(ScreenNames::CheatsShop), ShopReturnPrefix + LevelArgument(level));
}

// Later calls lie on top: the recorded run and the opponent are drawn first, so neither covers the
// player's own racer.
void GameplayScreen::DrawWorld(SpriteBatch& batch) {
    recordedRun->Draw(batch);
    if (remoteRacer) remoteRacer->Draw(batch);
    racer->Draw(batch);
    if (effects->GetEnabled()) effects->Draw(batch);
    raceScore->Draw(batch);
    OverlayScreen::DrawWorld(batch);
}

void GameplayScreen::DrawHud(SpriteBatch& batch) {
    if (pauseButton->IsVisible) pauseButton->Draw(batch);
    introBanner->Draw(batch, inMatch);
    // The state picks the pieces shown; the step overlay and the pause menu follow the switch so
    // that they cover them.
    switch (state) {
    case Waiting: waitingImage.Draw(batch); break;
    case Intro:
        // Matches are raced without cheats, so neither button nor menu appears.
        if (inMatch) break;
        if (cheatMenu->GetEnabled())
            cheatMenu->Draw(batch);
        else if (cheatsButton->IsVisible)
            cheatsButton->Draw(batch);
        break;
    case Running:
        RaceClock().Draw(batch);
        dial->Draw(batch);
        itemBadge->Draw(batch);
        break;
    case Failed:
        if (failedPanel->IsVisible) failedPanel->Draw(batch);
        break;
    case Results: resultsPanel->Draw(batch); break;
    default: break;
    }
    if (stepOverlay->GetEnabled()) stepOverlay->Draw(batch);
    if (pauseMenu->IsVisible) {
        pauseMenu->Draw(batch);
        Quenby::Display::GlyphFont::DrawString(
            batch, std::to_string(world) + UI::PanelControl::DisplaySeparator + std::to_string(level),
            IsTablet() ? Vector2(0.83f * ScreenWidth(), 0.16f * ScreenHeight()) : Vector2(ScreenWidth() - 80.0f, 45.0f),
            0.8f, 1);
    }
}

// The drawn area of the results or failed panel in whole pixels, and nothing when no panel is up
// or its texture is absent.
std::optional<Corbel::Framework::Rectangle> GameplayScreen::ShownPanel() const {
    const UI::PanelControl* panel = state == Results ? static_cast<const UI::PanelControl*>(resultsPanel.get())
                                    : state == Failed && failedPanel->IsVisible ? failedPanel.get()
                                                                                : nullptr;
    if (!panel || !panel->Image.Texture) return std::nullopt;
    const auto& image = panel->Image;
    // The image is placed by its origin, so that is taken off first: position 240 with origin
    // 100.5 gives 139.5, rounded down to 139. Width and height are rounded up.
    const Vector2 topLeft = image.Position - image.Origin;
    return Corbel::Framework::Rectangle(int(std::floor(topLeft.X)), int(std::floor(topLeft.Y)), int(std::ceil(float(image.Width()))),
                                        int(std::ceil(float(image.Height()))));
}

void GameplayScreen::DrawDebugInfo(SpriteBatch& batch) { OverlayScreen::DrawDebugInfo(batch); }

}  // namespace ZellCore::Screens
