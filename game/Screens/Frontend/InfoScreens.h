#pragma once
// The information screen (the credits over a slowly scrolling scene) and the links screen. Reached at the
// end of the story, the information screen has no back button and returns to the title about 4 s after
// its scroll reaches the end; reached from the links screen it has a back button to them. The links screen
// opens three web addresses outside the game and leads to the information screen.
#include <functional>
#include <memory>
#include <string>

#include "engine/Display/QBAsset.h"
#include "engine/UI/WidgetPanel.h"
#include "game/Screens/Screen.h"

namespace ZellCore::Screens {

class InfoScreen : public Screen {
public:
    static constexpr const char* ShownEvent = "CreditsVisited";
    static constexpr const char* BackButtonKey = "backButton";
    static constexpr float ScrollEnd = 14800.0f;
    static constexpr float ScrollRest = 14900.0f;
    static constexpr float EndSeconds = 4.0f;

    InfoScreen(GraphicsDevice* device, bool showBackButton);

    void Update(GameClock& clock, InputState& input) override;
    void Enter(ContentCache& content) override;
    void DrawHud(SpriteBatch& batch) override;
    void OnBack(std::any id);

    bool HasBackButton() const { return backButton != nullptr; }
    Corbel::Framework::Vector2 CameraTarget() const { return cameraTarget; }

private:
    std::shared_ptr<Quenby::UI::RectWidget> backButton;
    Corbel::Framework::Vector2 cameraTarget{0.0f, 650.0f};
    float endTimer = 0.0f;
};

class LinksScreen : public Screen {
public:
    // The information screen's argument from here: any non-empty text gives it its back button.
    static constexpr const char* InfoArgument = "from links screen";
    // The three web addresses, settings of the build.
    static inline std::string LinkAddresses[3] = {"https://zell.example.invalid/more-games-from-the-studio",
                                                  "https://zell.example.invalid/follow-the-studio-news",
                                                  "https://zell.example.invalid/rate-zell-in-the-store"};

    explicit LinksScreen(GraphicsDevice* device);

    void Update(GameClock& clock, InputState& input) override;
    void Enter(ContentCache& content) override;
    void DrawHud(SpriteBatch& batch) override;

    void OnButton(std::any id);
    Quenby::UI::WidgetPanel& Buttons() { return buttons; }

private:
    Quenby::UI::WidgetPanel buttons;
    Quenby::Display::QBAsset top, bottom, centre;
};

}  // namespace ZellCore::Screens
