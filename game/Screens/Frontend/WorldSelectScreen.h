#pragma once
// World selection: one page per world in a snapping carousel, with the world's button (locked until its
// unlock key is in the store: the last level of the world before it finished, or the purchase of every
// world), picture and rating count out of 60, page dots, arrows, the coin balance, the world's
// leaderboard and, on a locked world's page, the offer to buy every world at once. Arrows and the
// leaderboard and unlock buttons neither show nor react while the carousel moves. During a two-player
// match every world is open and the back, leaderboard, unlock and coin pieces are hidden.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Display/ColorGradient.h"
#include "engine/Display/QBAsset.h"
#include "engine/Particles/ParticleBox.h"
#include "engine/UI/WidgetPanel.h"
#include "game/Screens/Screen.h"
#include "game/UI/ButtonWidget.h"
#include "game/UI/ScrollPanel.h"

namespace ZellCore::Screens {

class WorldSelectScreen : public Screen {
public:
    // A purchase's answer: nothing for success, a number (-1) for failure or cancel.
    using PurchaseResult = std::optional<int32_t>;

    static constexpr const char* UnlockTitle = "Unlock every world";
    static constexpr const char* UnlockMessage = "Open all four worlds now, with no waiting?";
    static constexpr const char* UnlockCancel = "Cancel";
    static constexpr const char* UnlockBuy = "Unlock all";
    static constexpr const char* RatingSeparator = "/";
    static constexpr const char* PageSound = "menu";
    static constexpr const char* ParticleTexture = "Particles/twinkle";
    static constexpr float InfoFadeSeconds = 0.5f;
    static constexpr float PictureScale = 0.9f;

    // Buys the unlock of every world through the store; the answer comes later. Until the store is in,
    // there is nothing to buy and the offer fails.
    static inline std::function<void(std::function<void(PurchaseResult)>)> BuyAllWorlds;
    // Opens the game service's leaderboard of a category.
    static inline std::function<void(const std::string& category)> ShowLeaderboard;

    WorldSelectScreen(GraphicsDevice* device, const std::optional<std::string>& argument);

    void Enter(ContentCache& content) override;
    void Update(GameClock& clock, InputState& input) override;
    void DrawHud(SpriteBatch& batch) override;

    void OnBack(std::any id);
    void OnPrevious(std::any id);
    void OnNext(std::any id);
    void OnLeaderboard(std::any id);
    void OnUnlock(std::any id);
    void OnWorld(std::any id);
    void OnDot(std::any id);
    void OnPageChanged();
    void OnUnlockAlert(int index);
    void OnUnlockPurchased(PurchaseResult result);

    UI::ListScrollPanel& Pages() { return *pages; }
    Quenby::UI::ButtonWidget& WorldButton(int i) { return *worldButtons[size_t(i)]; }
    float InfoAlpha() const { return infoAlpha; }
    Corbel::Framework::Color Tint() const { return tint; }
    // The shown page's world picture as drawn; empty before the content is loaded.
    Quenby::Utilities::RectangleF PictureBounds() const;
    const Quenby::UI::RectWidget& NextButton() const { return *nextButton; }
    const Quenby::UI::RectWidget& LeaderboardButton() const { return *leaderboardButton; }
    const Quenby::UI::RectWidget& UnlockButton() const { return *unlockButton; }
    // The rating count of a world as the store holds it, 0 when absent.
    static int RatingCount(int world);

private:
    bool InMatch() const;

    std::unique_ptr<UI::ListScrollPanel> pages;
    Quenby::UI::WidgetPanel dots;
    std::shared_ptr<Quenby::UI::RectWidget> backButton, previousButton, nextButton, leaderboardButton, unlockButton;
    std::vector<std::shared_ptr<Quenby::UI::RoundToggleWidget>> dotList;
    std::vector<std::shared_ptr<Quenby::UI::ButtonWidget>> worldButtons;
    std::vector<std::shared_ptr<Corbel::Framework::Graphics::Texture2D>> pictures;
    std::vector<Corbel::Framework::Vector2> pictureOrigins;
    Quenby::Display::QBAsset background;
    Quenby::Display::ColorGradient tintGradient;
    std::unique_ptr<Quenby::Particles::AreaParticleBox> particles;
    std::shared_ptr<Corbel::Framework::Graphics::Texture2D> infoBox;
    Quenby::Display::QBAsset coinIcon;
    Corbel::Framework::Vector2 medalPosition, countPosition, picturePosition;
    int shownPage = 0;
    float infoAlpha = 0.0f;
    float infoTimer = 0.0f;
    Corbel::Framework::Color tint{255, 255, 255, 255};
    Corbel::Framework::Vector2 infoBoxOrigin{0.0f, 0.0f};
    std::shared_ptr<bool> lifetime = std::make_shared<bool>(true);
};

}  // namespace ZellCore::Screens
