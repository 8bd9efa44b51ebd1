#pragma once
// The screens of a two-player series once a match is found, each with the local player's panel on the
// left and the opponent's on the right. They show the race session's state and send it the player's
// choices; the session decides when each is shown.
//   VersusNoticeScreen   before each race: both records and chosen levels, a 5-second countdown.
//   VersusRoundScreen    after each race: sends this player's result, then both times, who won the round
//                        and a countdown to the next race or the series end (a tick at each whole second).
//   VersusResultScreen   at the series end: the series round by round, rematch and leave; each rematch request
//                        of the opponent's is offered once by an alert, taken down when the request no longer
//                        stands (taken back there, or the match gone).
#include <any>
#include <memory>
#include <optional>

#include "engine/Display/QBAsset.h"
#include "engine/UI/Widget.h"
#include "game/Screens/Versus/PanelScreen.h"
#include "game/UI/InfoPanel.h"

namespace ZellCore::Screens {

class VersusNoticeScreen : public PanelScreen {
public:
    explicit VersusNoticeScreen(GraphicsDevice* device);

    void Enter(ContentCache& content) override;
    void Update(GameClock& clock, InputState& input) override;
    void DrawHud(SpriteBatch& batch) override;

    float Countdown() const { return countdown; }
    // The whole seconds shown: never below 0.
    int ShownNumber() const;
    const UI::VersusNoticePanel& LeftPanel() const { return *leftPanel; }
    const UI::VersusNoticePanel& RightPanel() const { return *rightPanel; }

private:
    std::unique_ptr<UI::VersusNoticePanel> leftPanel, rightPanel;
    Quenby::Display::QBAsset centreBadge;
    float countdown = 5.0f;
    Corbel::Framework::Vector2 countdownOffset;
};

class VersusRoundScreen : public PanelScreen {
public:
    static constexpr int RoundPrize = 10;

    explicit VersusRoundScreen(GraphicsDevice* device);
    ~VersusRoundScreen() override;

    void Enter(ContentCache& content) override;
    void Update(GameClock& clock, InputState& input) override;
    void DrawHud(SpriteBatch& batch) override;
    // Both results are known and the round is scored.
    void OnResultsReady();

    bool IsReady() const { return leftPanel->IsReady(); }
    float Countdown() const { return countdown; }
    int Ticks() const { return ticks; }
    // Which pictures the countdown phase shows.
    bool ShowsNextRace() const;
    bool ShowsDeciding() const;
    const UI::VersusStatusPanel& LeftPanel() const { return *leftPanel; }
    const UI::VersusStatusPanel& RightPanel() const { return *rightPanel; }
    const Quenby::Display::QBAsset& NextRaceImage() const { return nextRaceImage; }
    const Quenby::Display::QBAsset& FinalImage() const { return finalImage; }
    const Quenby::Display::QBAsset& DecidingImage() const { return decidingImage; }

private:
    std::unique_ptr<UI::VersusStatusPanel> leftPanel, rightPanel;
    Quenby::Display::QBAsset nextRaceImage, finalImage, decidingImage;
    Corbel::Framework::Vector2 countdownOffset;
    float countdown = 0.0f;
    int lastWhole = 0;
    int ticks = 0;
    // The round this screen follows (its index in the session's flags).
    int round = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

class VersusResultScreen : public PanelScreen {
public:
    explicit VersusResultScreen(GraphicsDevice* device);
    ~VersusResultScreen() override;

    void Enter(ContentCache& content) override;
    void Update(GameClock& clock, InputState& input) override;
    void DrawHud(SpriteBatch& batch) override;

    void OnRematch(std::any id);
    void OnCancelRematch(std::any id);
    void OnLeave(std::any id);
    void OnRematchAlert(int index);

    // The achievements the series earns, in the order they are advanced.
    static std::vector<std::string> SeriesAchievements();

    bool IsWaiting() const { return waiting; }
    bool IsRematchSent() const { return rematchSent; }
    const UI::VersusScorePanel& LeftPanel() const { return *leftPanel; }
    const UI::VersusScorePanel& RightPanel() const { return *rightPanel; }
    const Quenby::UI::RectWidget& RematchButton() const { return *rematchButton; }
    const Quenby::UI::RectWidget& LeaveButton() const { return *leaveButton; }

private:
    Quenby::Display::QBAsset waitingBox;
    std::shared_ptr<Quenby::UI::RectWidget> rematchButton, cancelButton, leaveButton;
    std::unique_ptr<UI::VersusScorePanel> leftPanel, rightPanel;
    bool rematchSent = false;
    bool waiting = false;
    int32_t requestsAsked = 0;  // the other's rematch requests the alert has asked about
    std::optional<uint64_t> question;  // the alert asking about the other's request, while it is up
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace ZellCore::Screens
