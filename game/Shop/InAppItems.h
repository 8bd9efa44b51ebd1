#pragma once
// The coins page's rows paid with real money, through the store manager: five coin packs and the
// double-coins item; and the restore of earlier purchases (the hub's restore button). The store manager
// credits what a purchase or a restore gives, checked and saved before the store is told it is done;
// these rows only show the result (a coin pack row never becomes owned; the double-coins row is owned
// from its first success on, with its badge).
#include <any>
#include <string>

#include "game/Shop/OfferItems.h"

namespace ZellCore::Shop {

class InAppItem : public OfferItem {
public:
    static constexpr const char* AttemptEvent = "PurchaseStarted";
    static constexpr const char* ViewedEvent = "ProductViewed";

    InAppItem(Quenby::UI::WidgetCallback callback, float x, float y, std::string title, std::string description,
              std::string iconTexture, std::string productId);

    // The store's localised price, or its placeholder until the products have come.
    std::string PriceText() const override;
    void OnBuyPressed() override;
    void RaiseClick() override;
    // Empty for success; a boxed -1 for failure or cancellation.
    virtual void OnPurchaseResult(std::any result) = 0;

    const std::string& ProductId() const { return productId; }

protected:
    std::string productId;
};

class CoinPackItem : public InAppItem {
public:
    // packIndex 0..4, smallest first.
    CoinPackItem(Quenby::UI::WidgetCallback callback, float x, float y, int packIndex);

    void OnPurchaseResult(std::any result) override;
    int PackIndex() const { return packIndex; }

private:
    int packIndex;
};

class DoubleCoinsItem : public InAppItem {
public:
    static constexpr const char* BoughtEvent = "DoubleCoinsBought";

    DoubleCoinsItem(Quenby::UI::WidgetCallback callback, float x, float y);

    void OnPurchaseResult(std::any result) override;
};

// The hub's restore: asks the store manager and says in an alert what came back.
class Restore {
public:
    static constexpr const char* Title = "Restore Purchases";
    static constexpr const char* NothingMessage = "There was nothing to restore.";
    static constexpr const char* DoneMessage = "Your purchases are restored.";
    static constexpr const char* Button = "OK";

    static void Start();
    // The store manager's answer: the restored identifiers, or empty when nothing came back.
    static void OnRestored(const std::any& result);
};

}  // namespace ZellCore::Shop
