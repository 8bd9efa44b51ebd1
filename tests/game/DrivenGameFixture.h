#pragma once
// The headless game (HeadlessGameFixture.h) driven through a race of world 1 level 1 to its results as the
// race solver's driver plays it: the game's own frames, its keys pressed on the keyboard. Test programs
// using it link racesolver_core.
#include <gtest/gtest.h>

#include <string>

#include "framework/input/KeyboardState.h"
#include "game/Characters/PlayerCharacter.h"
#include "game/Overlays/XmlLayoutLoader.h"
#include "game/Screens/GameplayScreen.h"
#include "tests/game/HeadlessGameFixture.h"
#include "tools/levelmaker/LevelMaker.h"
#include "tools/racesolver/RaceSolver.h"

namespace ZellCore::Testing {

class DrivenGameTest : public HeadlessGameTest {
protected:
    using Keyboard = Corbel::Framework::Input::Keyboard;
    using Keys = Corbel::Framework::Input::Keys;
    using GameplayScreen = Screens::GameplayScreen;

    void TearDown() override {
        Keyboard::SetKeyState(Keys::Up, false);
        Keyboard::SetKeyState(Keys::Enter, false);
        CloseHost();
    }
    // One frame of the run loop, undrawn: the race needs no picture.
    void UndrawnFrame() {
        game->SuppressDraw();
        Fire();
    }
    // Drives the race of world 1 level 1 until its results or its failure, going through the level's
    // steps when they show.
    void DriveToResults(GameplayScreen& race) {
        const RaceSolver::Driver driver(LevelMaker::PlanLevel(1, 1));
        for (int i = 0; i < 3000 && race.GetState() != GameplayScreen::Results && race.GetState() != GameplayScreen::Failed;
             ++i) {
            const auto at = race.Racer().GetDisplayPosition();
            Keyboard::SetKeyState(Keys::Up, race.GetState() == GameplayScreen::Running &&
                                                driver.Thrust(at.X, at.Y, race.Racer().GetLinearVelocity().X));
            UndrawnFrame();
            if (race.StepOverlay().GetEnabled()) {
                Keyboard::SetKeyState(Keys::Enter, true);
                UndrawnFrame();
                Keyboard::SetKeyState(Keys::Enter, false);
                UndrawnFrame();
            }
        }
        Keyboard::SetKeyState(Keys::Up, false);
    }
    // Goes to the race of world 1 level 1 and drives it; the race screen, at its results.
    GameplayScreen* RaceToResults() {
        Go(ScreenNames::Race, std::string("1") + ScreenNames::ArgumentSeparator + "1");
        auto* race = dynamic_cast<GameplayScreen*>(game->CurrentScreen());
        EXPECT_NE(race, nullptr);
        if (!race) return nullptr;
        DriveToResults(*race);
        EXPECT_EQ(race->GetState(), GameplayScreen::Results);
        return race;
    }
};

}  // namespace ZellCore::Testing
