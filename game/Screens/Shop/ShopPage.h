#pragma once
// The shop's pages: five named screens over the shop scene, each with a live physics world behind its UI
// (the hub's preview racer stands in it), a header with the back button, the page's title, a spinning coin
// and the coin balance (read every frame, so a credit shows on the next one). The whole UI is drawn in the
// screen's last pass, in screen space.
//
// Where the hub's back leads is kept in the save store under ReturnKey: a page opened with an argument
// stores it there, in the form screen name, underscore, that screen's argument (the title, the race and
// the results panel open the shop that way); pages opened from the hub carry no argument and leave it.
#include <optional>
#include <string>

#include "engine/Display/QBAsset.h"
#include "engine/UI/WidgetPanel.h"
#include "framework/math/Rectangle.h"
#include "game/Screens/OverlayScreen.h"

namespace ZellCore::Shop {

// A button with a picture on its face, tinted with the button while pressed.
class IconButton : public Quenby::UI::RectWidget {
public:
    IconButton(Quenby::UI::WidgetCallback callback, float fx, float fy, std::string textureName, std::string iconTexture);

    using Widget::Draw;
    void Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) override;
    void SetTexture(Quenby::Content::ContentCache& cache) override;

private:
    Quenby::Display::QBAsset icon;
    std::string iconTexture;
};

class ShopPage : public Screens::OverlayScreen {
public:
    static constexpr const char* ReturnKey = "ShopReturnTo";
    static constexpr char ReturnSeparator = '_';

    // A non-null argument is kept under the return key.
    ShopPage(GraphicsDevice* device, int ownScreen, std::string titleTexture, const std::optional<std::string>& argument);

    void Update(GameClock& clock, InputState& input) override;
    void Enter(ContentCache& content) override;
    void DrawHud(SpriteBatch& batch) override;
    virtual void OnBack() = 0;

    // The coin balance's text scale in the header, and the share of the screen's width it keeps clear at the
    // right edge.
    static constexpr float BalanceScale = 0.75f;
    static constexpr double BalanceMargin = 0.02;

    // Integer part of 124 / display scale.
    static int HeaderHeight();
    // Below the header, the rest of the screen.
    static Corbel::Framework::Rectangle ListArea();

    int OwnScreen() const { return ownScreen; }
    Quenby::UI::WidgetPanel& Header() { return header; }
    float CoinRotation() const { return coinIcon.Rotation; }
    const Quenby::Display::QBAsset& CoinIcon() const { return coinIcon; }

protected:
    // Requests a screen, this page's argument field unchanged, with a sound at 0.7.
    void Go(int screen, const char* sound);

    Quenby::UI::WidgetPanel header;
    Quenby::Display::QBAsset topBar;
    Quenby::Display::QBAsset titleImage;
    Quenby::Display::QBAsset coinIcon;
    Corbel::Framework::Rectangle listArea;
    std::string titleTexture;
    int ownScreen;
};

}  // namespace ZellCore::Shop
