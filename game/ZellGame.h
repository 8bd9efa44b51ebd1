#pragma once
// The game: owns the current screen and the screen fader, runs each frame's update and draw in a fixed
// order, and switches screens. A screen asks for the next one by name; the switch fades out for 0.35 s
// (white toward the start-up scene, black otherwise), saves the store, drops content priority 1 for the
// screens that say so, builds the new screen, drops priority 2, enters the new screen and fades in for
// 0.35 s. While the application is not active the screen is drawn but not updated.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/QBGame.h"
#include "services/GameServices.h"

namespace Quenby::Display {
class ScreenFader;
}
namespace Quenby::Screens {
class Screen;
}

namespace ZellCore {

namespace Screens {
class MenuBackdrop;
}

class ZellGame : public Quenby::QBGame {
public:
    static constexpr float FadeSeconds = 0.35f;
    // The toasts' font and the glyph font's two folders.
    static constexpr const char* ToastFont = "Fonts/toast";
    static constexpr const char* GlyphFolders[2] = {"Glyphs", "Signs"};
    // Level art skipped on slow devices.
    static constexpr const char* SlowDeviceSkips[7] = {"bgcloud1", "bgcloud2", "fogbank", "mistway",
                                                       "farhills1", "farhills2", "sunrays"};

    ZellGame();
    ~ZellGame() override;

    void OnEnteredBackground(void* sender, const Corbel::Framework::EventArgs& args) override;
    void OnEnteringForeground(void* sender, const Corbel::Framework::EventArgs& args) override;
    void Draw(const Corbel::Framework::GameTime& gameTime) override;
    void Update(const Corbel::Framework::GameTime& gameTime) override;
    void Initialize() override;
    void UnloadContent() override {}
    void LoadContent() override;
    void OnActivated(void* sender, const Corbel::Framework::EventArgs& args) override;
    void OnDeactivated(void* sender, const Corbel::Framework::EventArgs& args) override;
    void OnExiting(void* sender, const Corbel::Framework::EventArgs& args) override;

    // The start-up scene's two cues: the local services and the title behind the scene; the black fade-out.
    // A fade cue that comes while the fader still runs (Enter during the scene's fade-in) waits for it:
    // the fade-out starts on the first update the fader is free, so the title always follows.
    void OnStartupServicesCue();
    void OnStartupFadeCue();
    // The local services, in order: achievements, social, rating, analytics, video ads, store.
    void StartServices();
    // Once the start-up scene has faded out: the game service sign-in, then the two-player and SDK sessions.
    void StartOnlineServices();
    // A successful sign-in reloads the progress kept on the game service.
    void OnSignInResult(std::optional<int32_t> result);

    // The two-player race session's ways to the screens: the notice before a race, the race on a level
    // (world, level), the series result, and an alert when the match ends (then the two-player menu before
    // the first round is scored, the series result after).
    void ShowVersusNotice();
    void StartVersusRace(int world, int level);
    void ShowVersusSetup();
    void ShowMatchEndedAlert(const std::optional<std::string>& reason);
    void LeaveMatchScreens(int button);
    // The game resigns active, goes to the background or exits during a match: the match is abandoned.
    void EndRunningMatch();
    static constexpr const char* VersusNoticeArgument = "new";
    static constexpr const char* MatchEndedTitle = " disconnected";
    static constexpr const char* MatchEndedBeforeRound = "The match is over.";
    static constexpr const char* MatchEndedInSeries = "The series ends here.";
    static constexpr const char* MatchEndedButton = "OK";

    // The version and analytics key handed to the analytics session (settings of the build).
    static inline std::string VersionText = "1.0.0";
    static inline std::string AnalyticsKey = "zell-analytics-dev01";

    // Builds the screen of a name's key (1..18) with the requesting screen's argument; the race takes
    // "world level". A screen whose class is not in the game yet is a placeholder naming it. Key 0 is the
    // start-up scene, which is not a screen: none.
    std::unique_ptr<Quenby::Screens::Screen> CreateScreen(int key, const std::optional<std::string>& argument);
    // The screen class that stands under a key.
    static const char* ScreenClassName(int key);

    // Screen name -> key, built on the first completed fade-out.
    static std::map<std::string, int> ScreenKeys;

    Quenby::Screens::Screen* CurrentScreen() const { return currentScreen.get(); }
    // The start-up scene, while it runs (the current screen is then the title being built, or none).
    Screens::MenuBackdrop* StartupScene() const { return startupScene.get(); }
    Quenby::Display::ScreenFader& Fader() const { return *fader; }
    bool UpdatesSuspended() const { return updatesSuspended; }

    // Told each step of a screen switch ("fade out", "save", "unload 1", "build", "unload 2", "enter",
    // "fade in"); for tests and diagnostics.
    std::function<void(std::string_view step)> SwitchSteps;

private:
    void Step(std::string_view step) {
        if (SwitchSteps) SwitchSteps(step);
    }
    void FinishFadeOut();
    // Starts the start-up scene's fade-out once the fader is free.
    void StartWaitingStartupFade();
    // The screens' ways to the game service.
    void InstallScreenHooks();
    // Pauses a race (the current screen, when it is one).
    void PauseRace();
    // Losing the foreground ends a two-player match, or pauses a race.
    void EndMatchOrPauseRace();

    std::unique_ptr<Quenby::Screens::Screen> currentScreen;
    std::unique_ptr<Screens::MenuBackdrop> startupScene;
    std::unique_ptr<Quenby::Display::ScreenFader> fader;
    bool updatesSuspended = false;
    bool startupFadeWaiting = false;
    GameServices services;
};

}  // namespace ZellCore
