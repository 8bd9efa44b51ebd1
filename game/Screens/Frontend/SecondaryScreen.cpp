/*
 * Builds and runs one world's grid of level buttons. The constructor reads the world from the
 * argument and settles each button's state once from the stored progress and the match state, so
 * progress made later shows only in a newly built screen. Enter loads the textures, Update scrolls
 * the scene and passes input to the buttons, and the button handlers request the next screen.
 */
#include "game/Screens/Frontend/SecondaryScreen.h"

#include <algorithm>
#include <cstdio>

#include "content/ContentNames.h"
#include "engine/Content/ContentCache.h"
#include "engine/Input/InputState.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/Parser.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "services/Race/RaceServices.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "game/ScreenNames.h"
#include "game/Screens/Frontend/MenuAudio.h"
#include "game/UI/BackButton.h"
#include "services/Progress/AchievementTable.h"

namespace ZellCore::Screens {

namespace {
using Quenby::Storage::KeyValueStore;
namespace N = ContentNames;
}  // namespace

// The argument supplies both the scene name and the world number; a missing one is treated as an
// empty string.
SecondaryScreen::SecondaryScreen(GraphicsDevice* graphicsDevice, const std::optional<std::string>& argument)
    : Screen(graphicsDevice, N::LevelListScene(argument.value_or(""))),
      world(Quenby::Utilities::Parser::ParseInt(argument.value_or(""))) {
    backButton = std::make_shared<UI::BackButton>([this](std::any id) { OnBack(id); });
    const bool match = Gameplay::RaceServices::Current().InMatch();
    float x = 0.1f, y = -0.16f;
    for (int i = 0; i < LevelCount; ++i) {
        const int level = i + 1;
        // Five buttons fill a row. The first pass also takes this branch, so y starts one step
        // above the grid: the rows lie at 0.135, 0.43 and 0.725, with columns from 0.1 to 0.9.
        if (i % 5 == 0) {
            y += 0.295f;
            x = 0.1f;
        }
        // A button has room for the stars of a level as made.
        const int stars = std::min(PlayerProgress::GetLevelScore(world, level), PlayerProgress::ItemsPerLevel);
        // -1 stands for a level without a rating.
        const int icon = PlayerProgress::GetLevelRating(world, level).value_or(-1);
        auto button = std::make_shared<UI::ButtonWidgetB>(x, y, N::ButtonLevel, [this](std::any id) { OnLevel(id); },
                                                          N::ButtonLevelLocked, std::to_string(level), stars, icon);
        // The presence of the score key opens a level, whatever score it holds.
        const bool opened = KeyValueStore::ContainsKey(ProgressKeys::LevelScore(world, level));
        if (!match) {
            if (level >= 2 && !opened) button->Disable();
        } else {
            if (level >= 5 && !opened) button->Disable();
            // Disabled buttons are not locked as well. While OpponentHasLevel is unset, the levels
            // still enabled are locked.
            if (!button->IsDisabled() && !(OpponentHasLevel && OpponentHasLevel(world, level))) button->Lock();
        }
        buttons.Add(button);
        levelButtons.push_back(button);
        x += 0.2f;
    }
    if (!match) {
        try {
            // The table starts at world 2, so world 2 uses entry 0 and world 4 entry 2; the range
            // check keeps the index valid. Submit runs for other worlds too. A missing key is
            // logged and the list still opens.
            if (world >= 2 && world <= 4) Progress::AchievementTable::Add(ProgressKeys::WorldReachedAchievements[world - 2]);
            Progress::AchievementTable::Submit();
        } catch (const Corbel::Framework::KeyNotFoundException& e) {
            std::fprintf(stderr, "SecondaryScreen: %s\n", e.what());
        }
    }
    buttons.Show();
    camera->SetPosition(cameraTarget);
}

void SecondaryScreen::Enter(ContentCache& content) {
    backButton->SetTexture(content);
    buttons.LoadContent(content);
    Screen::Enter(content);
}

void SecondaryScreen::Update(GameClock& clock, InputState& input) {
    if (!EditorActive()) {
        // The step is 1.5 per update, not per second, so the scroll speed follows the update rate.
        // From 0 it takes 15334 updates to pass ScrollWrap and return to 0.
        cameraTarget.X = float(double(cameraTarget.X) + 1.5);
        if (cameraTarget.X > ScrollWrap) cameraTarget.X = 0.0f;
        camera->MoveTo(cameraTarget);
        backButton->HandleInputAt(clock, input);
        buttons.HandleInput(clock, input);
    }
    Screen::Update(clock, input);
}

void SecondaryScreen::DrawHud(SpriteBatch& batch) {
    backButton->Draw(batch);
    buttons.Draw(batch);
}

void SecondaryScreen::OnBack(std::any) {
    RequestScreen(ScreenNames::Name(ScreenNames::WorldSelect), std::to_string(world));
    PlayMenuSound(MenuSound);
}

void SecondaryScreen::OnLevel(std::any id) {
    // Button ids count from 0 in the order the buttons were added, so in world 2 id 6 gives level
    // 7 and the argument is 2, the separator, then 7. The id must hold an int, or the cast throws.
    const int level = std::any_cast<int>(id) + 1;
    const std::string argument = std::to_string(world) + ScreenNames::ArgumentSeparator + std::to_string(level);
    RequestScreen(ScreenNames::Name(Gameplay::RaceServices::Current().InMatch() ? ScreenNames::VersusNotice : ScreenNames::Race),
                  argument);
    PlayMenuSound(ClickSound);
}

}  // namespace ZellCore::Screens
