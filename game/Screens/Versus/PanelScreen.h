#pragma once
// The common base of the two-player screens: a full-screen background picture (stretched on tall phones)
// and a title picture whose texture each screen loads. The screens show the two-player session's state
// through the info panels; ShowSessionFigures copies it there each frame.
#include <memory>
#include <string>
#include <vector>

#include "engine/Display/QBAsset.h"
#include "game/Screens/Screen.h"

namespace ZellCore::Screens {

class PanelScreen : public Screen {
public:
    explicit PanelScreen(GraphicsDevice* device);

    void Enter(ContentCache& content) override;
    // The background.
    void DrawHud(SpriteBatch& batch) override;

    // The session's opponent, levels, rounds and times, into the panels' figures.
    static void ShowSessionFigures();
    // A game-service match with both players exists.
    static bool InMatch();
    static bool Tablet();
    // One step of each achievement, then (when asked) the submit; a key the table lacks is logged and
    // skipped.
    static void AdvanceAchievements(const std::vector<std::string>& keys, bool submit = true);
    // Darkens the whole screen under a waiting or searching box.
    static void DimScreen(SpriteBatch& batch);
    // A reason as a sentence of an alert's message: a capital first letter and a full stop.
    static std::string AlertSentence(std::string reason);

    Quenby::Display::QBAsset& Background() { return background; }
    Quenby::Display::QBAsset& Title() { return title; }

protected:
    Quenby::Display::QBAsset background;
    Quenby::Display::QBAsset title;
};

}  // namespace ZellCore::Screens
