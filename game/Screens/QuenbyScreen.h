#pragma once
// The screen base: a screen draws, updates and enters, and leaves by requesting the next screen by name
// with an argument text; the game performs the change on a later update. Once set, the request stays.
#include <optional>
#include <string>

namespace Corbel::Framework::Graphics {
class SpriteBatch;
}
namespace Quenby::Content {
class ContentCache;
}
namespace Quenby::Input {
class InputState;
}
namespace Quenby::Utilities {
class GameClock;
}

namespace Quenby::Screens {

class Screen {
public:
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using ContentCache = Quenby::Content::ContentCache;
    using InputState = Quenby::Input::InputState;
    using GameClock = Quenby::Utilities::GameClock;

    // The four world songs, played by index 0..3.
    static constexpr const char* WorldSongs[4] = {"world1", "world2", "world3", "world4"};

    virtual ~Screen() = default;

    virtual void Draw(SpriteBatch& batch) = 0;
    virtual void Update(GameClock& clock, InputState& input) = 0;
    virtual void Enter(ContentCache& content) = 0;

    void RequestScreen(const std::string& name, std::optional<std::string> argument) {
        nextScreen = name;
        this->argument = std::move(argument);
        requested = true;
    }
    // Plays world song 0..3; any other index does nothing.
    static void PlayWorldMusic(int index);

    const std::optional<std::string>& GetNextScreen() const { return nextScreen; }
    void SetNextScreen(std::optional<std::string> name) { nextScreen = std::move(name); }
    const std::optional<std::string>& GetArgument() const { return argument; }
    void SetArgument(std::optional<std::string> value) { argument = std::move(value); }
    bool IsRequested() const { return requested; }
    void SetRequested(bool value) { requested = value; }

private:
    std::optional<std::string> nextScreen;
    std::optional<std::string> argument;
    bool requested = false;
};

}  // namespace Quenby::Screens
