#pragma once
// The level list of one world: fifteen level buttons, 5 x 3, over the scrolling level-list scene, each
// with its stars and best rating. Level 1 is always open; a later level opens once the level before it
// is finished (its key is in the store). During a two-player match levels 1 to 4 are open too, and a
// level the other player has not opened is locked. Entering a world's list outside a match advances that
// world's achievement (worlds 2 to 4) and submits the achievements.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/UI/WidgetPanel.h"
#include "game/Screens/Screen.h"
#include "game/UI/ButtonWidget.h"

namespace ZellCore::Screens {

class SecondaryScreen : public Screen {
public:
    static constexpr int LevelCount = 15;
    static constexpr float ScrollWrap = 23000.0f;
    // Whether the other player has opened a level (world and level from 1) during a match.
    static inline std::function<bool(int world, int level)> OpponentHasLevel;

    SecondaryScreen(GraphicsDevice* device, const std::optional<std::string>& argument);

    void Update(GameClock& clock, InputState& input) override;
    void Enter(ContentCache& content) override;
    void DrawHud(SpriteBatch& batch) override;

    void OnBack(std::any id);
    void OnLevel(std::any id);

    int World() const { return world; }
    UI::ButtonWidgetB& LevelButton(int level) { return *levelButtons[size_t(level - 1)]; }
    Corbel::Framework::Vector2 CameraTarget() const { return cameraTarget; }

private:
    Quenby::UI::WidgetPanel buttons;
    std::vector<std::shared_ptr<UI::ButtonWidgetB>> levelButtons;
    std::shared_ptr<Quenby::UI::RectWidget> backButton;
    int world;
    Corbel::Framework::Vector2 cameraTarget{0.0f, 650.0f};
};

}  // namespace ZellCore::Screens
