/*
 * Runs the notice, round and result screens of a two-player series on top of the race session.
 * Each Update refreshes the shared figures that the panels draw, and each DrawHud paints the
 * background first and the panels over it. The round and result screens hand the session callbacks
 * that may arrive after the screen has gone, so these carry a weak token that expires with the
 * screen. Player choices go out as session calls, and only leaving asks for another screen here.
 */
#include "game/Screens/Versus/VersusMatchScreens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/VersusNames.h"
#include "engine/Content/ContentCache.h"
#include "engine/Display/GlyphFont.h"
#include "engine/Display/Screen.h"
#include "engine/UI/ToastQueue.h"
#include "engine/Utilities/GameClock.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "game/Display/DeviceScale.h"
#include "game/Multiplayer/RaceSession.h"
#include "game/ScreenNames.h"
#include "game/Screens/Frontend/MenuAudio.h"
#include "services/Alerts/QBAlert.h"
#include "services/Progress/AchievementTable.h"

namespace ZellCore::Screens {

namespace {
using Corbel::Framework::Color;
using Corbel::Framework::Vector2;
using Multiplayer::RaceSession;
using Quenby::Content::CachePriority;
using Quenby::Display::GlyphFont;
using ZellCore::Display::ScreenHeight;
using ZellCore::Display::ScreenWidth;
namespace V = VersusNames;

constexpr float TickVolume = 0.3f;

// The two panel centres mirror each other, each a fifth of the width from its edge.
Vector2 LeftCentre() { return Vector2(0.2f * ScreenWidth(), 0.5f * ScreenHeight()); }
Vector2 RightCentre() { return Vector2(0.8f * ScreenWidth(), 0.5f * ScreenHeight()); }

}  // namespace

// ---- notice

VersusNoticeScreen::VersusNoticeScreen(GraphicsDevice* graphicsDevice)
    : PanelScreen(graphicsDevice), countdownOffset(0.0f, 0.1f * ScreenHeight()) {
    // The flag marks the local player's side, here and for the panels of the other two screens.
    leftPanel = std::make_unique<UI::VersusNoticePanel>(LeftCentre(), true);
    rightPanel = std::make_unique<UI::VersusNoticePanel>(RightCentre(), false);
    centreBadge = Quenby::Display::QBAsset(Quenby::Display::Screen::Center);
}

void VersusNoticeScreen::Enter(ContentCache& content) {
    leftPanel->LoadContent(content);
    rightPanel->LoadContent(content);
    title.SetTexture(content, V::NextRaceImage, CachePriority::Screen);
    centreBadge.SetTexture(content, V::CentreBadge, CachePriority::Screen);
    PanelScreen::Enter(content);
}

// Rounds up, so 4.2 shows 5 and the 0 appears only when time is up. Update lets the countdown run
// below zero, hence the floor: -1.5 would otherwise show -1.
int VersusNoticeScreen::ShownNumber() const { return std::max(0, int(std::ceil(double(countdown)))); }

void VersusNoticeScreen::Update(GameClock& clock, InputState& input) {
    // Reaching zero triggers nothing here; the screen just keeps showing 0.
    countdown -= clock.ElapsedSeconds();
    ShowSessionFigures();
    PanelScreen::Update(clock, input);
}

void VersusNoticeScreen::DrawHud(SpriteBatch& batch) {
    PanelScreen::DrawHud(batch);
    title.Draw(batch);
    GlyphFont::DrawString(batch, ShownNumber(), title.Position + countdownOffset, Color::White, 0.8f, 1);
    leftPanel->Draw(batch);
    rightPanel->Draw(batch);
    centreBadge.Draw(batch);
}

// ---- between rounds

VersusRoundScreen::VersusRoundScreen(GraphicsDevice* graphicsDevice)
    : PanelScreen(graphicsDevice), countdownOffset(0.0f, 0.1f * ScreenHeight()) {
    using Quenby::Display::Screen;
    leftPanel = std::make_unique<UI::VersusStatusPanel>(LeftCentre(), true);
    rightPanel = std::make_unique<UI::VersusStatusPanel>(RightCentre(), false);
    // The next-race and final pictures share this place, since only one of them is drawn at a
    // time.
    const Vector2 top(Screen::Center.X, (Tablet() ? 0.15f : 0.1f) * ScreenHeight());
    nextRaceImage = Quenby::Display::QBAsset(top);
    finalImage = Quenby::Display::QBAsset(top);
    decidingImage = Quenby::Display::QBAsset(Screen::Center);
    // On phones the title moves up to 4% of the height to clear the picture at 10%. Tablets keep
    // the base class's place.
    if (!Tablet()) title.Position = Vector2(Screen::Center.X, 0.04f * ScreenHeight());
    // The round is scored (and the count of rounds played goes up) once both results are in.
    round = RaceSession::RoundsPlayed;
    // Only a weak copy goes into the callback. The token must be tested before anything of this
    // screen is touched.
    std::weak_ptr<bool> token = alive;
    // Sent last, because the callback needs both panels and the round index already set.
    RaceSession::SendType10([this, token] {
        if (!token.expired()) OnResultsReady();
    });
}

// Destroying the members releases alive, which turns a late results callback into a no-op.
VersusRoundScreen::~VersusRoundScreen() = default;

void VersusRoundScreen::Enter(ContentCache& content) {
    leftPanel->LoadContent(content);
    rightPanel->LoadContent(content);
    title.SetTexture(content, V::ResultTitle, CachePriority::Screen);
    nextRaceImage.SetTexture(content, V::NextRaceImage, CachePriority::Screen);
    finalImage.SetTexture(content, V::FinalImage, CachePriority::Screen);
    decidingImage.SetTexture(content, V::DecidingImage, CachePriority::Screen);
    PanelScreen::Enter(content);
}

void VersusRoundScreen::OnResultsReady() {
    leftPanel->SetReady();
    rightPanel->SetReady();
    // Just under 6, so the number starts at 5 and stays there for almost a second before the first
    // tick.
    countdown = 5.99f;
    // The index was taken before scoring, so the first race reads flag 0. The prize goes to the
    // series total, and only for a round won.
    if (RaceSession::GetLocalFlag(round)) RaceSession::SeriesCoins += RoundPrize;
}

bool VersusRoundScreen::ShowsNextRace() const {
    const int rounds = RaceSession::RoundsPlayed;
    // After one round another must follow; after two, only at one win each; after three, none.
    // Without a match there is no next race.
    return InMatch() && (rounds == 1 || (rounds == 2 && RaceSession::IsSeriesTied()));
}

bool VersusRoundScreen::ShowsDeciding() const { return RaceSession::RoundsPlayed == 2 && RaceSession::IsSeriesTied(); }

void VersusRoundScreen::Update(GameClock& clock, InputState& input) {
    // The countdown stands still until OnResultsReady marks the panels ready.
    if (leftPanel->IsReady()) {
        lastWhole = int(countdown);
        // Stops at 0.99, which is drawn as 0 and can cause no further tick.
        countdown = std::max(countdown - clock.ElapsedSeconds(), 0.99f);
        // Ticks when the whole part drops: from 5.99, passing 5.0 turns 5 into 4 and gives the
        // first tick, and 1 turning into 0 gives the fifth. A long frame that skips several
        // numbers ticks once.
        if (lastWhole > int(countdown) && lastWhole <= 5) {
            PlayMenuSound(V::TickSound, TickVolume);
            ++ticks;
        }
    }
    ShowSessionFigures();
    PanelScreen::Update(clock, input);
}

void VersusRoundScreen::DrawHud(SpriteBatch& batch) {
    PanelScreen::DrawHud(batch);
    title.Draw(batch);
    if (leftPanel->IsReady()) {
        (ShowsNextRace() ? nextRaceImage : finalImage).Draw(batch);
        // Measured from the next-race picture even when the final one shows, which works because
        // both have the same position.
        GlyphFont::DrawString(batch, int(countdown), nextRaceImage.Position + countdownOffset, Color::White, 1.0f, 1);
        if (ShowsDeciding()) decidingImage.Draw(batch);
    }
    leftPanel->Draw(batch);
    rightPanel->Draw(batch);
}

// ---- series result

std::vector<std::string> VersusResultScreen::SeriesAchievements() {
    // These are earned by finishing the series, won or lost. The rest need a win with the match
    // still up.
    std::vector<std::string> keys(std::begin(V::SeriesPlayed), std::end(V::SeriesPlayed));
    if (InMatch() && RaceSession::LocalRoundWins > RaceSession::RemoteRoundWins) {
        keys.insert(keys.end(), std::begin(V::SeriesWon), std::end(V::SeriesWon));
        if (RaceSession::RematchRequested) {
            keys.push_back(V::Rematch);
            // This branch is already a win, so the flag only chooses between the two rematch keys.
            keys.push_back(RaceSession::LocalWonSeries ? V::RematchWonTwice : V::RematchRevenge);
        }
        // Wins in rounds 0 and 1 count as straight. A win, a loss and a win fail that test and
        // reach the decider through flag 2.
        if (RaceSession::GetLocalFlag(0) && RaceSession::GetLocalFlag(1))
            keys.push_back(V::WonStraight);
        else if (RaceSession::GetLocalFlag(2))
            keys.push_back(V::WonDecider);
    }
    return keys;
}

VersusResultScreen::VersusResultScreen(GraphicsDevice* graphicsDevice) : PanelScreen(graphicsDevice) {
    using Quenby::UI::RectWidget;
    waitingBox = Quenby::Display::QBAsset(Quenby::Display::Screen::Center);
    rematchButton = std::make_shared<RectWidget>([this](std::any id) { OnRematch(id); }, 0.5f, 0.4f, V::RematchButton);
    cancelButton = std::make_shared<RectWidget>([this](std::any id) { OnCancelRematch(id); }, 0.5f, 0.7f, V::CancelButton);
    leaveButton = std::make_shared<RectWidget>([this](std::any id) { OnLeave(id); }, 0.5f, 0.6f, V::LeaveButton);
    leftPanel = std::make_unique<UI::VersusScorePanel>(LeftCentre(), true);
    rightPanel = std::make_unique<UI::VersusScorePanel>(RightCentre(), false);
    // Done in the constructor and not in Enter, so the series is counted once per screen object.
    AdvanceAchievements(SeriesAchievements());
    // The question about a request that no longer stands goes, as the link takes the word of it.
    std::weak_ptr<bool> token = alive;
    // The session keeps this callback after the screen is gone, so the token is tested first,
    // before question is read.
    RaceSession::OnRematchWithdrawn = [this, token] {
        if (token.expired() || !question) return;
        Quenby::UI::Alerts::QBAlert::Withdraw(*question);
        question.reset();
    };
}

VersusResultScreen::~VersusResultScreen() = default;

void VersusResultScreen::Enter(ContentCache& content) {
    rematchButton->SetTexture(content);
    cancelButton->SetTexture(content);
    leaveButton->SetTexture(content);
    leftPanel->LoadContent(content);
    rightPanel->LoadContent(content);
    title.SetTexture(content, V::ResultTitle, CachePriority::Screen);
    waitingBox.SetTexture(content, V::WaitingBox, CachePriority::Screen);
    PanelScreen::Enter(content);
}

void VersusResultScreen::OnRematch(std::any) {
    RaceSession::SendType11();
    // Not cleared again in this class: after a cancel the rematch button stays away, and only a
    // new request from the opponent can lead to another yes.
    rematchSent = true;
    waiting = true;
}

// Taken back, and the other side told.
void VersusResultScreen::OnCancelRematch(std::any) {
    waiting = false;
    RaceSession::TakeBackRematch();
}

void VersusResultScreen::OnLeave(std::any) {
    // Leaves the session only if a match still exists; the menu is requested either way.
    if (InMatch()) RaceSession::Leave();
    RequestScreen(ScreenNames::Name(ScreenNames::VersusMenu), std::nullopt);
}

void VersusResultScreen::OnRematchAlert(int index) {
    // Index 0 is the refusal and ends the match but stays on this screen. Any other index sends
    // the same request as the rematch button.
    if (index == 0)
        RaceSession::Leave();
    else
        OnRematch(std::any());
}

void VersusResultScreen::Update(GameClock& clock, InputState& input) {
    if (waiting) {
        cancelButton->HandleInputAt(clock, input);
        // If the match goes while waiting, the box is dropped and the leave button comes back on
        // the next frame.
        if (!InMatch()) waiting = false;
    } else {
        if (InMatch() && !rematchSent) rematchButton->HandleInputAt(clock, input);
        // Each request heard is asked once while it stands: one said again after this player took its yes back is
        // asked anew. The alert stops the game, so it waits for a sliding toast to come wholly in or go wholly out.
        if (InMatch() && RaceSession::RematchReceived && RaceSession::RematchRequestsHeard > requestsAsked &&
            !UI::ToastQueue::IsSliding()) {
            std::weak_ptr<bool> token = alive;
            question = Quenby::UI::Alerts::QBAlert::ShowWithButton(
                [this, token](int index) {
                    if (token.expired()) return;
                    // Cleared before the answer is handled, so a withdrawal arriving from then on
                    // finds no alert to take down.
                    question.reset();
                    OnRematchAlert(index);
                },
                V::RematchTitle, RaceSession::OpponentName + V::RematchMessage, V::RematchCancel,
                std::string(V::RematchAccept));
            // Takes over the whole count, so several requests heard before the alert share one
            // question. With 1 heard and asked, a second request makes 2 > 1 and asks again.
            requestsAsked = RaceSession::RematchRequestsHeard;
        }
        leaveButton->HandleInputAt(clock, input);
    }
    ShowSessionFigures();
    PanelScreen::Update(clock, input);
}

void VersusResultScreen::DrawHud(SpriteBatch& batch) {
    PanelScreen::DrawHud(batch);
    title.Draw(batch);
    leftPanel->Draw(batch);
    rightPanel->Draw(batch);
    if (!waiting) {
        // The same tests as in Update, so a button takes input only when it is drawn.
        if (InMatch() && !rematchSent) rematchButton->Draw(batch);
        leaveButton->Draw(batch);
    } else {
        // Drawn after the panels and before the box and cancel button, so those two stay bright.
        DimScreen(batch);
        waitingBox.Draw(batch);
        cancelButton->Draw(batch);
    }
}

}  // namespace ZellCore::Screens
