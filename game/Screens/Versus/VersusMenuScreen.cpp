/*
 * Drives the two-player menu as three states kept in two flags: idle, searching and waiting.
 * Button handlers start or stop work, service callbacks move the state on, and Update polls
 * GCMatchMaker and applies the timeouts. One timer serves both the search and the wait, so it is
 * set back to zero when either begins. Service answers come as an optional number: for a search an
 * empty one is success, for the activity query a value is. Callbacks given to GCMatchMaker hold a
 * weak copy of alive and test it before touching the screen.
 */
#include "game/Screens/Versus/VersusMenuScreen.h"

#include <cstdio>

#include "content/ContentNames.h"
#include "content/FrontendNames.h"
#include "content/VersusNames.h"
#include "engine/Content/ContentCache.h"
#include "engine/Display/GlyphFont.h"
#include "engine/Display/Screen.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/TextHelper.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"
#include "framework/graphics/Texture2D.h"
#include "game/Multiplayer/RaceSession.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "game/ScreenNames.h"
#include "game/Screens/Frontend/MenuAudio.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "game/Screens/Versus/VersusPosts.h"
#include "game/UI/BackButton.h"
#include "services/Alerts/QBAlert.h"
#include "services/Analytics.h"
#include "services/GameKit/GCLeaderboard.h"
#include "services/GameKit/GCMatchMaker.h"
#include "services/GameKit/GameCenterSession.h"
#include "services/Net/Reachability.h"
#include "services/Progress/AchievementTable.h"

namespace ZellCore::Screens {

namespace {
using Corbel::Framework::Color;
using Corbel::Framework::Vector2;
using Quenby::APIs::GameKit::GCMatchMaker;
using Quenby::Content::CachePriority;
using Quenby::UI::Alerts::QBAlert;
namespace N = ContentNames;
namespace V = VersusNames;
}  // namespace

std::string VersusMenuScreen::ShopArgument() { return std::string(ScreenNames::Name(ScreenNames::VersusMenu)) + "_0"; }

std::string VersusMenuScreen::ActivityText(int count) {
    // A count of 1 gives no line, just as 0 does; 2 gives the start text, "2" and the end text.
    if (count <= 1) return {};
    return std::string(V::ActivityStart) + std::to_string(count) + V::ActivityEnd;
}

VersusMenuScreen::VersusMenuScreen(GraphicsDevice* graphicsDevice) : PanelScreen(graphicsDevice) {
    using Quenby::Display::Screen;
    const bool tablet = Tablet();
    buttons.Show();
    infoPanel = std::make_unique<UI::MainInfoPanel>(Screen::Center, true);
    // Turns a member function into a widget callback. The inner lambda copies the member pointer,
    // because the handler parameter is gone once bind returns.
    auto bind = [this](void (VersusMenuScreen::*handler)(std::any)) {
        return [this, handler](std::any id) { (this->*handler)(id); };
    };
    using Quenby::UI::RectWidget;
    buttons.Add(std::make_shared<RectWidget>(bind(&VersusMenuScreen::OnAutoMatch), 0.2f, 0.3f, V::QuickMatchButton));
    buttons.Add(std::make_shared<RectWidget>(bind(&VersusMenuScreen::OnMatchmaker), 0.2f, 0.5f, V::MatchmakerButton));
    buttons.Add(std::make_shared<RectWidget>(bind(&VersusMenuScreen::OnLeaderboards), 0.2f, 0.7f,
                                             FrontendNames::LeaderboardButton));
    // The right-hand group sits 0.02 further left on a tablet. The shop stays midway between the
    // two social buttons in both layouts: 0.8 between 0.74 and 0.86, or 0.82 between 0.76 and
    // 0.88.
    buttons.Add(std::make_shared<RectWidget>(bind(&VersusMenuScreen::OnShop), tablet ? 0.8f : 0.82f, 0.5f, N::ButtonShop));
    buttons.Add(std::make_shared<RectWidget>(bind(&VersusMenuScreen::OnFacebook), tablet ? 0.74f : 0.76f, 0.7f,
                                             V::FacebookButton));
    buttons.Add(std::make_shared<RectWidget>(bind(&VersusMenuScreen::OnTwitter), tablet ? 0.86f : 0.88f, 0.7f,
                                             V::TwitterButton));
    buttons.Add(std::make_shared<UI::BackButton>(bind(&VersusMenuScreen::OnBack)));
    searchingBox = Quenby::Display::QBAsset(Screen::Center);
    waitingBox = Quenby::Display::QBAsset(Screen::Center);
    coinIcon = Quenby::Display::QBAsset(Vector2(float(Screen::Width * 0.725), float(Screen::Height * 0.3)));
    // Kept out of the buttons panel, so that Update can feed it input while the panel gets none.
    // For the same reason Enter and DrawHud must load and draw it separately.
    cancelButton = std::make_shared<RectWidget>(bind(&VersusMenuScreen::OnCancelSearch), 0.5f, 0.7f, V::CancelButton);
    // The callback captures this as a plain pointer, which is valid only while the screen lives.
    // The expired test must therefore come before the member call.
    std::weak_ptr<bool> token = alive;
    GCMatchMaker::QueryActivity([this, token](std::optional<int32_t> result) {
        if (!token.expired()) OnActivityCount(result);
    });
}

// The callbacks hold weak copies, so destroying alive expires their tokens. It is declared last
// and members are destroyed in reverse order, so it goes before the other members of this class.
VersusMenuScreen::~VersusMenuScreen() = default;

void VersusMenuScreen::Enter(ContentCache& content) {
    buttons.LoadContent(content);
    title.SetTexture(content, V::MenuTitle, CachePriority::Screen);
    searchingBox.SetTexture(content, V::SearchingBox, CachePriority::Screen);
    waitingBox.SetTexture(content, V::WaitingBox, CachePriority::Screen);
    coinIcon.SetTexture(content, N::CoinIcon, CachePriority::Screen);
    cancelButton->SetTexture(content);
    infoPanel->LoadContent(content);
    // The font may be null; DrawHud tests it and then leaves out the activity line.
    font = Quenby::Content::ContentCache::DebugFont;
    PanelScreen::Enter(content);
}

// Being offline is tested first, so a player who is both offline and signed out is told about the
// connection alone. Both messages share one title. The match handlers call this before they log or
// start a search.
bool VersusMenuScreen::MatchAllowed() {
    const char* message = nullptr;
    if (!Net::Reachability::IsOnline())
        message = V::OfflineMessage;
    else if (!Services::GameCenterSession::SignedIn())
        message = V::SignInMessage;
    if (!message) return true;
    QBAlert::ShowSimple(nullptr, V::OfflineTitle, message, V::Button);
    PlayMenuSound(V::RefuseSound);
    return false;
}

void VersusMenuScreen::ShowSearchEnded() {
    // The reason can be empty when OnSearchResult reports a failure, so a general phrase stands
    // in. Update calls this just when there is a reason.
    const std::string& why = GCMatchMaker::SearchEndReason;
    QBAlert::ShowSimple(nullptr, SearchEndedTitle, AlertSentence(why.empty() ? "the search ended" : why), V::Button);
}

void VersusMenuScreen::OnAutoMatch(std::any) {
    if (!MatchAllowed()) return;
    Analytics::LogEvent(V::AutoMatchEvent);
    // Cleared before the new search starts; otherwise Update would take the end of this search for
    // the end of the match-maker view's and raise a second alert.
    viewSearching = false;  // its search goes for this one
    std::weak_ptr<bool> token = alive;
    GCMatchMaker::FindAutoMatch(2, PlayerProgress::GetMatchPlayerGroup(), [this, token](std::optional<int32_t> result) {
        if (!token.expired()) OnSearchResult(result);
    });
    // Set after the call, as is searching, because the callback may run inside FindAutoMatch.
    // Setting searching to true without asking would then dim the menu for a search that had
    // already failed, until the timeout.
    timer = 0.0f;
    // A search that cannot start has already answered (a failure, with its alert): the menu stays idle.
    searching = GCMatchMaker::IsSearching();
    PlayMenuSound(ClickSound);
}

void VersusMenuScreen::OnMatchmaker(std::any) {
    if (!MatchAllowed()) return;
    Analytics::LogEvent(V::MatchmakerEvent);
    GCMatchMaker::ShowMatchmakerUI(2);
    // Update watches this flag and reports how the view's search ended. The searching flag stays
    // as it is, so the menu is not dimmed and the search timeout does not apply.
    viewSearching = true;
    PlayMenuSound(ClickSound);
}

void VersusMenuScreen::OnLeaderboards(std::any) {
    Quenby::APIs::GameKit::GCLeaderboard::ShowLeaderboards(ProgressKeys::VersusRatingBoard, 0);
    PlayMenuSound(ClickSound);
}

void VersusMenuScreen::OnShop(std::any) {
    PlayMenuSound(ClickSound);
    SetNextScreen(std::string(ScreenNames::Name(ScreenNames::ShopHub)));
    SetArgument(ShopArgument());
    Analytics::LogEvent(TitleScreen::ShopOpenedEvent,
                        {"source", V::ShopSource, "coins", std::to_string(PlayerProgress::GetCoins()), "purchased",
                         std::to_string(PlayerProgress::GetPurchasedCoins()), "score",
                         std::to_string(PlayerProgress::GetTotalScore())});
    // Raised last, once the next screen and its argument are both in place.
    SetRequested(true);
}

void VersusMenuScreen::OnFacebook(std::any) {
    VersusPosts::PostToFeed(Services::GameCenterSession::DisplayName());
    // Advances the achievements as soon as the post is handed over, whatever becomes of it.
    // OnTwitter advances the same V::Social list, so both buttons count toward the same
    // achievements.
    AdvanceAchievements(std::vector<std::string>(std::begin(V::Social), std::end(V::Social)), false);
    PlayMenuSound(ClickSound);
}

void VersusMenuScreen::OnTwitter(std::any) {
    VersusPosts::Tweet(Services::GameCenterSession::DisplayName());
    AdvanceAchievements(std::vector<std::string>(std::begin(V::Social), std::end(V::Social)), false);
    PlayMenuSound(ClickSound);
}

void VersusMenuScreen::OnBack(std::any) {
    RequestScreen(ScreenNames::Name(ScreenNames::Title), std::nullopt);
    PlayMenuSound(BackSound);
}

// Serves the cancel button and both timeouts, so it clears both flags. After either timeout the
// cleared flag also keeps the alert from being raised again on the next update.
void VersusMenuScreen::OnCancelSearch(std::any) {
    searching = false;
    waiting = false;
    GCMatchMaker::CancelMatchmaking();
    PlayMenuSound(BackSound);
}

void VersusMenuScreen::OnSearchResult(std::optional<int32_t> result) {
    // An empty result means a match was found. The wait then starts from zero on the shared timer,
    // so the seconds spent searching do not count toward WaitTimeout.
    if (!result) {
        timer = 0.0f;
        waiting = true;
        Analytics::LogEvent(V::MatchFoundEvent);
    } else {
        ShowSearchEnded();
    }
    searching = false;
}

void VersusMenuScreen::OnActivityCount(std::optional<int32_t> result) {
    // A failed query leaves the count as it was, 0 at the start, and so draws no activity line.
    if (result) activityCount = *result;
}

void VersusMenuScreen::Update(GameClock& clock, InputState& input) {
    const float dt = clock.ElapsedSeconds();
    // The view's search has no callback, so its end is found by polling. The flag is dropped first
    // so that the end is handled once. A match or an empty reason raises no alert.
    if (viewSearching && !GCMatchMaker::IsSearching()) {
        viewSearching = false;
        if (!GCMatchMaker::InMatch && !GCMatchMaker::SearchEndReason.empty()) ShowSearchEnded();
    }
    if (searching) {
        cancelButton->HandleInputAt(clock, input);
        // Tested before this frame's time is added. With updates of 0.5 s the timer reads 20.5
        // after the 41st, and the 42nd raises the alert.
        if (timer > SearchTimeout) {
            QBAlert::ShowSimple(nullptr, V::SearchTimeoutTitle, V::SearchTimeoutMessage, V::Button);
            OnCancelSearch(std::any());
        }
        timer += dt;
    } else if (!waiting) {
        // The menu's buttons get input in the idle state alone, so no second search or screen
        // change can start from them under the dimmed picture.
        buttons.HandleInput(clock, input);
    }
    if (waiting) {
        // The match ended before its series was set up (its end's alert said why): nothing more to wait for.
        if (!GCMatchMaker::InMatch) {
            waiting = false;
        } else if (timer > WaitTimeout) {
            QBAlert::ShowSimple(nullptr, V::ConnectTimeoutTitle, V::ConnectTimeoutMessage, V::Button);
            // Clears the waiting state and cancels matchmaking; the race session is a separate
            // thing and has to be left as well.
            OnCancelSearch(std::any());
            Multiplayer::RaceSession::Leave();
        }
        timer += dt;
    }
    // At 7 radians a second a full turn takes about 0.9 s, whatever the frame rate.
    coinIcon.Rotation += CoinTurn * dt;
    ShowSessionFigures();
    PanelScreen::Update(clock, input);
}

void VersusMenuScreen::DrawHud(SpriteBatch& batch) {
    using Quenby::Display::Screen;
    PanelScreen::DrawHud(batch);
    title.Draw(batch);
    infoPanel->Draw(batch);
    buttons.Draw(batch);
    coinIcon.Draw(batch);
    // The balance is read at every draw, so it follows purchases. Its place is 0.05 of the screen
    // width right of the icon: 0.725 + 0.05 = 0.775.
    Quenby::Display::GlyphFont::DrawString(batch, PlayerProgress::GetCoins(),
                                           coinIcon.Position + Vector2(float(Screen::Width * 0.05), 0.0f), Color::White,
                                           0.75f, 0);
    const std::string activity = ActivityText(activityCount);
    if (!activity.empty() && font)
        Quenby::Utilities::TextHelper::DrawString(batch, *font, activity,
                                                  Vector2(float(Screen::Width * 0.5), float(Screen::Height * 0.95)),
                                                  Color::White, 1);
    // Drawn last so that the dimming covers the whole menu and the picture and cancel button stay
    // bright above it.
    if (searching || waiting) {
        DimScreen(batch);
        if (searching) {
            searchingBox.Draw(batch);
            cancelButton->Draw(batch);
        } else {
            waitingBox.Draw(batch);
        }
    }
}

}  // namespace ZellCore::Screens
