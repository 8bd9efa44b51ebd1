#pragma once
// The two-player menu: quick match (an automatic search), the match-maker view, the versus leaderboard,
// the shop, a Facebook post and a tweet, the player's versus record, the coin balance and how many players
// were lately active. A search dims the menu under a searching picture with only its cancel button alive,
// for at most 20 s; a found match dims it under a waiting picture until the race session moves on, for at
// most 14 s, after which the session is left. Offline or signed out, a search is refused with an alert; a
// search that ends without a match (its own or the match-maker view's) says why in one.
// Answers that arrive after the screen has gone are ignored.
#include <any>
#include <memory>
#include <optional>

#include "engine/Display/QBAsset.h"
#include "engine/UI/Widget.h"
#include "engine/UI/WidgetPanel.h"
#include "game/Screens/Versus/PanelScreen.h"
#include "game/UI/InfoPanel.h"

namespace ZellCore::Screens {

class VersusMenuScreen : public PanelScreen {
public:
    static constexpr float SearchTimeout = 20.0f;
    static constexpr float WaitTimeout = 14.0f;
    static constexpr float CoinTurn = 7.0f;  // radians a second
    // The alert of a search that ended without a match (it could not start, or its link ended it): its message is why.
    static constexpr const char* SearchEndedTitle = "No match";

    explicit VersusMenuScreen(GraphicsDevice* device);
    ~VersusMenuScreen() override;

    void Enter(ContentCache& content) override;
    void Update(GameClock& clock, InputState& input) override;
    void DrawHud(SpriteBatch& batch) override;

    void OnAutoMatch(std::any id);
    void OnMatchmaker(std::any id);
    void OnLeaderboards(std::any id);
    void OnShop(std::any id);
    void OnFacebook(std::any id);
    void OnTwitter(std::any id);
    void OnBack(std::any id);
    void OnCancelSearch(std::any id);
    void OnSearchResult(std::optional<int32_t> result);
    void OnActivityCount(std::optional<int32_t> result);

    // The shop's argument: its back button returns here.
    static std::string ShopArgument();
    // The activity line, empty for 0 or 1 players.
    static std::string ActivityText(int count);

    bool IsSearching() const { return searching; }
    bool IsWaiting() const { return waiting; }
    float Timer() const { return timer; }
    int ActivityCount() const { return activityCount; }
    Quenby::UI::WidgetPanel& Buttons() { return buttons; }
    Quenby::UI::RectWidget& CancelButton() { return *cancelButton; }
    const Quenby::Display::QBAsset& CoinIcon() const { return coinIcon; }
    // The local player's card; none before the screen is entered.
    const UI::MainInfoPanel* InfoCard() const { return infoPanel.get(); }

private:
    // False (after the alert and the refusal sound) when offline or signed out.
    bool MatchAllowed();
    // The alert of a search that ended, saying why.
    static void ShowSearchEnded();

    Quenby::UI::WidgetPanel buttons;
    std::unique_ptr<UI::MainInfoPanel> infoPanel;
    std::shared_ptr<Quenby::UI::RectWidget> cancelButton;
    Quenby::Display::QBAsset searchingBox, waitingBox, coinIcon;
    std::shared_ptr<Corbel::Framework::Graphics::SpriteFont> font;
    bool searching = false;
    bool waiting = false;
    // The match-maker view's search runs (it answers no callback: its end is seen by the update).
    bool viewSearching = false;
    float timer = 0.0f;
    int activityCount = 0;
    // Cleared when the screen goes: late service answers then do nothing.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace ZellCore::Screens
