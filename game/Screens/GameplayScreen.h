#pragma once
// The race screen: one level of one world. The race runs through its states: intro (3 s, the camera on
// the start carrier, the cheat menu open to the player), running (the clock runs; touch drives the racer),
// failed (the failed panel after 1 s) or the finish sequence (4.5 s), then the results panel, whose buttons
// ask for the next screen. A finish records the best time, the level score, the rating and the race's
// coins; a race with a cheat records nothing but its cheat achievements and earns no coin bonus. A level
// whose settings file is missing or unreadable cannot be finished (its finish is unknown) and records
// nothing; the file is named in a content error.
#include <memory>
#include <optional>
#include <string>

#include "engine/Display/QBAsset.h"
#include "framework/math/Vector2.h"
#include "game/Screens/OverlayScreen.h"

namespace Quenby::LayerSystem {
class ZoomZoneLayer;
}
namespace Quenby::UI {
class RoundWidget;
class RectWidget;
class RoundToggleWidget;
}  // namespace Quenby::UI
namespace ZellCore::Actors {
class RemoteRacer;
}
namespace ZellCore::Characters {
class PlayerCharacter;
class RecordedRun;
}  // namespace ZellCore::Characters
namespace ZellCore::Content {
class XmlLayoutLoader;
}
namespace ZellCore::Effects {
class EffectEmitter;
}
namespace ZellCore::Gameplay {
class TimeCounter;
}
namespace ZellCore::Objects {
class GameObjectLayer;
}
namespace ZellCore::Cheats {
class CheatTrigger;
}
namespace ZellCore::UI {
class RaceHudMarker;
class HudDial;
class HudPulseSprite;
class HudTextBlock;
class ImagePanel;
class HudPanelA;
class HudPanelB;
}  // namespace ZellCore::UI

namespace ZellCore::Screens {

class GameplayScreen : public OverlayScreen {
public:
    using Vector2 = Corbel::Framework::Vector2;

    enum State { Waiting = 0, Intro = 1, Steps = 2, Running = 3, Watching = 4, Failed = 5, Finishing = 6, Results = 7,
                 Leaving = 8 };

    // Fixed words of the race screen.
    static constexpr const char* WorldDonePrefix = "World";
    static constexpr const char* WorldDoneSuffix = "Done";
    // Where the shop's back returns: a screen name and the separator, then that screen's argument.
    static constexpr const char* ShopReturnPrefix = "Raceway_";
    static constexpr const char* ResultsShopPrefix = "LevelSelect_";
    static constexpr float DefaultReferenceTime = 35.0f;
    static constexpr int UnlockPrice = 300;
    static constexpr const char* ClickSound = "click";
    static constexpr const char* MenuSound = "menu";
    static constexpr const char* RaceCoinsToast = "Race coins";
    // Analytics.
    static constexpr const char* ShopOpenedEvent = "ShopOpened";
    static constexpr const char* WorldUnlockedEvent = "WorldUnlocked";
    static constexpr const char* UnlockBoughtEvent = "LevelUnlockBought";
    static constexpr const char* PauseMenuSource = "pause";
    static constexpr const char* ResultsSource = "results";
    // Alerts: the buy is the cancel-position button (index 0).
    static constexpr const char* UnlockTitle = "Next level locked";
    static constexpr const char* BuyCoinsTitle = "Not enough coins";
    static constexpr const char* UnlockButton = "Unlock";
    static constexpr const char* BuyCoinsButton = "Get coins";
    static constexpr const char* DeclineButton = "Not now";
    // Achievements counted at the end of a single-player race.
    static constexpr const char* FirstLevelAchievement = "firstlevel";
    static constexpr const char* AllItemsAchievement = "allitems";
    static constexpr const char* DistanceAchievements[3] = {"distance1", "distance2", "distance3"};
    static constexpr const char* AirShareAchievement = "airtime";
    static constexpr const char* WorldLevelsAchievements[4] = {"w1levels", "w2levels", "w3levels", "w4levels"};
    static constexpr const char* WorldScoreAchievements[4] = {"w1score", "w2score", "w3score", "w4score"};
    static constexpr const char* TotalScoreAchievements[2] = {"totalscore1", "totalscore2"};
    static constexpr const char* CheatAchievements[4] = {"cheat1", "cheat2", "cheat3", "cheat4"};

    GameplayScreen(GraphicsDevice* device, int world, int level);
    ~GameplayScreen() override;

    void Update(GameClock& clock, InputState& input) override;
    void Enter(ContentCache& content) override;
    void DrawDebugInfo(SpriteBatch& batch) override;
    void DrawHud(SpriteBatch& batch) override;
    // The results panel's or the failed panel's picture while it shows, at its size once zoomed in.
    std::optional<Corbel::Framework::Rectangle> ShownPanel() const override;
    void DrawWorld(SpriteBatch& batch) override;

    void Pause();
    void ResetRace();

    void OnPanelButton(int id);
    void OnResume(int id);
    void OnRestart(int id);
    void OnLevels(int id);
    void OnMenu(int id);
    void OnUpgrade(int id);
    void OnMusicToggle(int id);
    // Shows the level's steps again from the first (the pause menu's help button).
    void OnHelp(int id);
    void OnCheatsButton(int id);
    void OnCheatChosen(int id);
    void OnCheatShop(int id);
    void OnUnlockAlert(int button);
    void OnBuyCoinsAlert(int button);
    // The race session's word that the opponent crashed out or finished.
    void OnOpponentOut();
    void OnOpponentFinished();

    // The race clock, kept for the whole process: the remote racer reads the race time from it.
    static UI::RaceHudMarker& RaceClock();

    int World() const { return world; }
    int Level() const { return level; }
    int GetState() const { return state; }
    bool CanFinish() const { return settingsRead; }
    // Why the level's layer files did not load (the race then runs on what was read); empty when they did.
    const std::string& LevelError() const { return levelError; }
    Vector2 StartPosition() const { return startPosition; }
    Vector2 FinishLine() const { return finishLine; }
    // Where the racer was in the update the race ended (it crossed the finish, crashed or fell); none while it runs.
    std::optional<Vector2> EndPosition() const { return endPosition; }
    const std::string& NextLevelKey() const { return nextLevelKey; }
    const std::string& WorldDoneKey() const { return worldDoneKey; }
    const std::string& LevelId() const { return levelId; }
    std::string LevelArgument(int levelNumber) const;
    std::string SettingsFile() const;
    Characters::PlayerCharacter& Racer() { return *racer; }
    Characters::RecordedRun& GetRecordedRun() { return *recordedRun; }
    Content::XmlLayoutLoader& StepOverlay() { return *stepOverlay; }
    Gameplay::TimeCounter& RaceScore() { return *raceScore; }
    UI::HudPanelA& FailedPanel() { return *failedPanel; }
    UI::HudPanelB& ResultsPanel() { return *resultsPanel; }
    UI::HudTextBlock& IntroBanner() { return *introBanner; }
    UI::ImagePanel& PauseMenu() { return *pauseMenu; }
    Quenby::UI::RoundToggleWidget& MusicToggle() { return *musicToggle; }
    UI::HudDial& Dial() { return *dial; }
    Cheats::CheatTrigger& CheatMenu() { return *cheatMenu; }
    Quenby::UI::RoundWidget& PauseButton() { return *pauseButton; }
    Quenby::UI::RectWidget& CheatsButton() { return *cheatsButton; }
    // Null when the level has no steps.
    Quenby::UI::RoundWidget* HelpButton() { return helpButton.get(); }
    // In a two-player match: the opponent's racer (null outside a match).
    bool InMatch() const { return inMatch; }
    Actors::RemoteRacer* GetRemoteRacer() { return remoteRacer.get(); }

private:
    void ReadSettings();
    void UpdateIntro(GameClock& clock);
    void UpdateRunning(GameClock& clock, InputState& input);
    void Finish();
    void UpdateFailed(GameClock& clock, InputState& input);
    void UpdateFinishing(GameClock& clock);
    void UpdateWaiting();
    void UpdateWatching(GameClock& clock);
    void EndOfRaceAchievements();
    void GoToNextLevel();
    void LogShopOpened(const char* source);
    void LogRacePosition();
    Vector2 RacerDisplayPosition() const;
    Vector2 RacerVelocity() const;
    bool BelowLowestGround() const;

    std::optional<Vector2> endPosition;
    std::unique_ptr<Gameplay::TimeCounter> raceScore;
    std::unique_ptr<Characters::PlayerCharacter> racer;
    std::unique_ptr<Characters::RecordedRun> recordedRun;
    std::unique_ptr<Content::XmlLayoutLoader> stepOverlay;
    std::unique_ptr<Effects::EffectEmitter> effects;
    std::unique_ptr<UI::HudDial> dial;
    std::unique_ptr<UI::HudPulseSprite> itemBadge;
    std::unique_ptr<UI::HudTextBlock> introBanner;
    std::shared_ptr<Quenby::LayerSystem::ZoomZoneLayer> zoomZones;
    std::string nextLevelKey;
    std::string worldDoneKey;
    std::string levelId;
    std::shared_ptr<Quenby::UI::RoundWidget> pauseButton;
    std::shared_ptr<Quenby::UI::RectWidget> cheatsButton;
    std::shared_ptr<Quenby::UI::RoundToggleWidget> musicToggle;
    std::shared_ptr<Quenby::UI::RoundWidget> helpButton;
    std::unique_ptr<UI::ImagePanel> pauseMenu;
    std::unique_ptr<UI::HudPanelB> resultsPanel;
    std::unique_ptr<UI::HudPanelA> failedPanel;
    std::unique_ptr<Cheats::CheatTrigger> cheatMenu;
    std::unique_ptr<Actors::RemoteRacer> remoteRacer;
    Quenby::Display::QBAsset waitingImage;
    int waitFrames = 0;
    bool readySent = false;
    bool opponentOut = false;
    bool opponentFinished = false;
    ContentCache* content = nullptr;
    float contactDistance = 0.0f;
    float freeDistance = 0.0f;
    int state = Intro;
    Vector2 startPosition{0.0f, 0.0f};
    Vector2 finishLine{0.0f, 0.0f};
    bool settingsRead = false;
    std::string levelError;
    float introTimer = 0.0f;
    float finishTimer = 0.0f;
    float failTimer = 0.0f;
    int world;
    int level;
    bool unlockedNewWorld = false;
    bool completedLastWorld = false;
    bool inMatch = false;
};

}  // namespace ZellCore::Screens
