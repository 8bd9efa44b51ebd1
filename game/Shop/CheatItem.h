#pragma once
// A row of the cheats page: buys one of the four cheats with coins. A bought cheat shows as owned and
// equipped (the badge, never an equip button); buying it does not switch it on, the race's cheat menu does.
#include "game/Shop/ShopItem.h"
#include "services/Cheats/CheatManager.h"

namespace ZellCore::Cheats {

class CheatItem : public Shop::BuyItem {
public:
    static constexpr const char* ViewedEvent = "CheatViewed";
    static constexpr const char* BoughtEvent = "CheatBought";
    // The cheat's icon is drawn at its own scale times this.
    static constexpr float IconFactor = 1.0f;

    CheatItem(Quenby::UI::WidgetCallback callback, float x, float y, std::string title, std::string description,
              int32_t id, int32_t price, Quenby::UI::WidgetCallback needCoins, Cheat cheat);

    using Widget::Draw;
    void Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) override;
    void SetPosition(Vector2 p) override;
    void RaiseClick() override;
    void OnConfirmResult(int button) override;

    Cheat Sold() const { return cheat; }
    Vector2 IconPosition() const { return iconPosition; }

private:
    Cheat cheat;
    Vector2 iconPosition{0.0f, 0.0f};
};

}  // namespace ZellCore::Cheats
