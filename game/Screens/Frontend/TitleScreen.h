#pragma once
// The main menu over the scrolling title scene: the logo in a slowly turning ring of sparkles and six
// buttons (play, two-player, shop, achievements, music, links). The publisher SDK's pull tab shows once
// the game service has answered its first sign-in and this screen has been up for 0.5 s. Four fingers on
// the four hidden areas at once start a celebration, once per visit. The first play leads through the
// introduction story; later plays go straight to the world selection.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Display/QBAsset.h"
#include "engine/Particles/BurstEmitter.h"
#include "engine/UI/WidgetPanel.h"
#include "framework/math/Rectangle.h"
#include "game/Screens/Frontend/SparkleRing.h"
#include "game/Screens/Screen.h"

namespace ZellCore::Screens {

class TitleScreen : public Screen {
public:
    static constexpr const char* PlayArgument = "1";
    // Where the shop's back returns: this screen's name, the separator, no argument.
    static constexpr const char* ShopArgument = "Menu_";
    static constexpr const char* FirstPlayKey = "FirstPlay1";
    static constexpr const char* VersusNoticeKey = "VersusNote1";
    static constexpr const char* TitleSong = "title_song";
    static constexpr const char* GestureTitle = "!";
    static constexpr const char* GestureMessage = "You found the secret. Enjoy the party!";
    static constexpr const char* GestureButton = "Yay";
    static constexpr const char* GestureEvent = "SecretParty";
    static constexpr const char* ShopOpenedEvent = "ShopOpened";
    static constexpr const char* ShopSource = "title";
    static constexpr const char* VersusTitle = "Two-player racing!";
    static constexpr const char* VersusMessage =
        "Race a friend live over the game service. Finish a few races alone first?";
    static constexpr const char* VersusCancel = "Race solo";
    static constexpr const char* VersusOther = "Race a pal";
    static constexpr const char* CelebrationTextures[3] = {"Particles/burst", "Particles/twinkle", "Particles/ember"};
    static constexpr float UiDelay = 0.5f;
    static constexpr float ScrollWrap = 23000.0f;

    // Reports whether the game service has answered the first sign-in; the SDK's pull tab waits for it.
    static inline std::function<bool()> SignInAnswered;
    // Opens the game service's achievements view.
    static inline std::function<void()> ShowAchievements;

    explicit TitleScreen(GraphicsDevice* device);
    ~TitleScreen() override;

    void Update(GameClock& clock, InputState& input) override;
    void Enter(ContentCache& content) override;
    void DrawHud(SpriteBatch& batch) override;

    void OnPlay(std::any id);
    void OnVersus(std::any id);
    void OnShop(std::any id);
    void OnAchievements(std::any id);
    void OnMusicToggle(std::any id);
    void OnLinks(std::any id);
    void OnVersusAlert(int index);
    void StartCelebration(int index);

    bool AreAllHotspotsTouched(const InputState& input) const;
    void BurstAtTouch(Corbel::Framework::Vector2 position, int index);

    const std::vector<Corbel::Framework::Rectangle>& Hotspots() const { return hotspots; }
    Quenby::UI::WidgetPanel& Buttons() { return buttons; }
    bool IsGestureFound() const { return gestureFound; }
    bool IsCelebrating() const { return celebrating; }
    bool IsUiShown() const { return uiShown; }
    Corbel::Framework::Vector2 CameraTarget() const { return cameraTarget; }
    void SetCameraTarget(Corbel::Framework::Vector2 t) { cameraTarget = t; }

private:
    void Leave(int screen, std::optional<std::string> argument);

    Quenby::Display::QBAsset logo;
    std::vector<Corbel::Framework::Rectangle> hotspots;
    std::array<std::unique_ptr<Quenby::Particles::BurstEmitter>, 3> bursts;
    ContentCache* content = nullptr;
    Quenby::UI::WidgetPanel buttons;
    std::unique_ptr<SparkleRing> ring;
    Corbel::Framework::Vector2 cameraTarget{0.0f, 600.0f};
    bool gestureFound = false;
    bool celebrating = false;
    float dim = 0.0f;
    int burstSize = 0;
    float uiTimer = 0.0f;
    bool uiShown = false;
    bool songStarted = false;
};

}  // namespace ZellCore::Screens
