#pragma once
// The picture-sequence screens: each plays its scroll list of full-screen pictures and, when the list
// has finished, asks for the next screen once. The splash opens the game and leads to the start-up scene;
// the three story sequences (the ending, the introduction, the story between worlds) play the story song
// and, on the two wide phones, frame the 480-point pictures between black bars of 44 points.
#include <memory>
#include <optional>
#include <string>

#include "framework/math/Rectangle.h"
#include "game/Screens/Screen.h"
#include "game/UI/ScrollList.h"

namespace ZellCore::Screens {

class ListScreen : public Screen {
public:
    static constexpr float OverlapSeconds = 4.0f;

    ListScreen(GraphicsDevice* device, const std::string& levelName);

    void Draw(SpriteBatch& batch) override;
    void Update(GameClock& clock, InputState& input) override;
    // The sequence's pictures only: no level, gradient or editor.
    void Enter(ContentCache& content) override;
    // Called once, when the sequence has finished.
    virtual void OnSequenceEnd() = 0;

    const UI::ScrollList& Sequence() const { return *sequence; }

protected:
    std::unique_ptr<UI::ScrollList> sequence;

private:
    bool ended = false;
};

class IntroListScreen : public ListScreen {
public:
    static constexpr float SplashOverlapSeconds = 1.5f;

    explicit IntroListScreen(GraphicsDevice* device);
    // On to the start-up scene (a white fade).
    void OnSequenceEnd() override;
};

class TextListScreen : public ListScreen {
public:
    static constexpr int BarWidth = 44;
    static constexpr const char* StorySong = "title_song";

    TextListScreen(GraphicsDevice* device, const std::string& levelName);
    void DrawHud(SpriteBatch& batch) override;
    // The story song, then the pictures.
    void Enter(ContentCache& content) override;

    bool IsWideScreen() const { return wideScreen; }
    Corbel::Framework::Rectangle LeftBar() const { return leftBar; }
    Corbel::Framework::Rectangle RightBar() const { return rightBar; }

private:
    bool wideScreen = false;
    Corbel::Framework::Rectangle leftBar{0, 0, 0, 0};
    Corbel::Framework::Rectangle rightBar{0, 0, 0, 0};
};

// The ending: on to the information screen without its back button.
class InfoListScreenA : public TextListScreen {
public:
    explicit InfoListScreenA(GraphicsDevice* device);
    void OnSequenceEnd() override;
};

// The introduction before the first play: on to the first world.
class InfoListScreenB : public TextListScreen {
public:
    explicit InfoListScreenB(GraphicsDevice* device);
    void OnSequenceEnd() override;
};

// Between worlds: on to the world selection at the argument's world.
class InfoListScreenC : public TextListScreen {
public:
    InfoListScreenC(GraphicsDevice* device, std::optional<std::string> argument);
    void OnSequenceEnd() override;

private:
    std::optional<std::string> argument;
};

}  // namespace ZellCore::Screens
