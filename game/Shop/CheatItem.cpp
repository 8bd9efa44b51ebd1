/*
 * Adds a cheat's icon, saved unlock and analytics to the coin-bought shop row. Each override does
 * its own part and leaves the rest to BuyItem.
 */
#include "game/Shop/CheatItem.h"

#include "engine/Storage/KeyValueStore.h"
#include "services/Analytics.h"

namespace ZellCore::Cheats {

CheatItem::CheatItem(Quenby::UI::WidgetCallback callback, float x, float y, std::string itemTitle,
                     std::string itemDescription, int32_t id, int32_t itemPrice, Quenby::UI::WidgetCallback needCoinsCallback,
                     Cheat sold)
    : BuyItem(std::move(callback), x, y, std::move(itemTitle), std::move(itemDescription), id, itemPrice,
              std::move(needCoinsCallback)),
      cheat(sold) {
    if (CheatManager::IsUnlocked(int(cheat))) Owned = Equipped = true;
}

void CheatItem::SetPosition(Vector2 p) {
    // The icon's place depends on whether the row is open, so it is worked out afresh whenever the
    // row is placed.
    iconPosition = Shop::RowLayout::IconPosition(p, Selected);
    BuyItem::SetPosition(p);
}

void CheatItem::RaiseClick() {
    // Tested before the base handles the click, while Selected still tells the state the click
    // found.
    if (!Selected && !Owned) Analytics::LogEvent(ViewedEvent, {"item", std::to_string(itemId)});
    BuyItem::RaiseClick();
}

void CheatItem::OnConfirmResult(int button) {
    // Button 1 confirms. The unlock is stored and saved before the base gets the answer; other
    // buttons go straight to the base.
    if (button == 1) {
        Quenby::Storage::KeyValueStore::Set(CheatManager::UnlockedKey(int(cheat)), true);
        Quenby::Storage::KeyValueStore::SaveOrLog("a bought cheat");
        Equipped = true;
        Analytics::LogEvent(BoughtEvent, {"cheat", std::to_string(int(cheat))});
    }
    BuyItem::OnConfirmResult(button);
}

void CheatItem::Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) {
    BuyItem::Draw(batch, effects, alpha);
    CheatManager::DrawIcon(batch, cheat, iconPosition.X, iconPosition.Y, IconFactor);
}

}  // namespace ZellCore::Cheats
