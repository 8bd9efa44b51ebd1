#pragma once
// Stands where a screen of the game is not built yet: a plain page with the screen's name and class and a
// line saying so. A tap anywhere (or the Enter key) goes on to the screen that leads back into play; a
// page that stands for a timed sequence goes on by itself after its seconds.
#include <optional>
#include <string>

#include "game/Screens/QuenbyScreen.h"

namespace ZellCore::Screens {

class PlaceholderScreen : public Quenby::Screens::Screen {
public:
    static constexpr const char* NotBuiltText = "not built yet";

    PlaceholderScreen(std::string name, std::string className, std::optional<std::string> argument,
                      std::string targetName, std::optional<std::string> targetArgument, float autoSeconds = 0.0f);

    void Draw(SpriteBatch& batch) override;
    void Update(GameClock& clock, InputState& input) override;
    void Enter(ContentCache& content) override {}

    const std::string& Name() const { return name; }
    const std::string& ClassName() const { return className; }
    const std::string& TargetName() const { return targetName; }
    void Continue();

private:
    std::string name;
    std::string className;
    std::optional<std::string> argument;
    std::string targetName;
    std::optional<std::string> targetArgument;
    float autoSeconds;
    float seconds = 0.0f;
};

}  // namespace ZellCore::Screens
