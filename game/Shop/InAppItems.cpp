/*
 * Connects shop rows to StoreManager for purchases with real money. A press on buy starts the
 * purchase, and its answer reaches the row's own OnPurchaseResult, where an empty result means
 * success. The rows credit nothing themselves: they update their look and report to analytics.
 * Restore follows the same path without a row and ends in an alert.
 */
#include "game/Shop/InAppItems.h"

#include <vector>

#include "content/ContentNames.h"
#include "content/ShopNames.h"
#include "engine/Audio/AudioManager.h"
#include "game/Screens/Frontend/MenuAudio.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Alerts/QBAlert.h"
#include "services/Analytics.h"
#include "services/Store/Products.h"
#include "services/Store/StoreManager.h"

namespace ZellCore::Shop {

namespace {
namespace N = ContentNames;
namespace S = ShopNames;
using Store::StoreManager;

// Names and values alternate in one flat list, the form LogEvent takes, so entries must be added
// in pairs.
std::vector<std::string> Balances() {
    return {"coins", std::to_string(PlayerProgress::GetCoins()), "purchased", std::to_string(PlayerProgress::GetPurchasedCoins()),
            "spent", std::to_string(PlayerProgress::GetSpentCoins())};
}

std::string PackTitle(int pack) { return std::to_string(Store::Products::CoinPackAmounts[size_t(pack)]) + " Coins"; }
}  // namespace

InAppItem::InAppItem(Quenby::UI::WidgetCallback callback, float x, float y, std::string itemTitle,
                     std::string itemDescription, std::string iconName, std::string product)
    : OfferItem(std::move(callback), x, y, std::move(itemTitle), std::move(itemDescription), std::move(iconName),
                N::ButtonBuy),
      productId(std::move(product)) {}

// Asked anew at every call, so the row picks up the real price once the store has it.
std::string InAppItem::PriceText() const { return StoreManager::Price(productId); }

void InAppItem::OnBuyPressed() {
    StoreManager::Buy(productId, WhileAlive<std::any>([this](std::any result) { OnPurchaseResult(std::move(result)); }));
    // Counts the attempt, whatever its outcome; success is reported from OnPurchaseResult.
    Analytics::LogEvent(AttemptEvent, {"product", productId});
}

void InAppItem::RaiseClick() {
    // Logs the click that finds the row closed; a click on a row already open is not another view.
    if (!Selected) Analytics::LogEvent(ViewedEvent, {"product", productId});
    OfferItem::RaiseClick();
}

// The one index picks the amount, the icon and the product, so those tables must keep the same
// order. An amount of 500 would give the title "500 Coins".
CoinPackItem::CoinPackItem(Quenby::UI::WidgetCallback callback, float x, float y, int pack)
    : InAppItem(std::move(callback), x, y, PackTitle(pack), "A bag of " + PackTitle(pack) + " to spend in the shop.",
                S::CoinPackIcon(pack), Store::Products::CoinPacks[size_t(pack)]),
      packIndex(pack) {}

void CoinPackItem::OnPurchaseResult(std::any result) {
    // A value here means failure or cancellation, and the row stays as it was.
    if (result.has_value()) return;
    // The coins were credited by the store manager before the store was told; here only the report.
    Analytics::LogEvent(productId, Balances());
}

DoubleCoinsItem::DoubleCoinsItem(Quenby::UI::WidgetCallback callback, float x, float y)
    : InAppItem(std::move(callback), x, y, "Double Coins", "Every coin you pick up in a race counts twice. For good.",
                S::DoubleCoinsIcon, Store::Products::DoubleCoins) {
    badge = std::make_unique<OwnedBadge>();
    // Taken from saved progress, so a purchase made earlier shows as owned as soon as the row is
    // built.
    Owned = PlayerProgress::HasDoubleCoins();
}

void DoubleCoinsItem::OnPurchaseResult(std::any result) {
    if (result.has_value()) return;
    badge->Restart();
    Owned = true;
    Analytics::LogEvent(BoughtEvent, Balances());
    Bought = true;
}

void Restore::Start() {
    Screens::PlayMenuSound(N::SoundClick, 0.7f);
    // The callback is a static function and captures nothing, so it does not matter whether the
    // shop page is still there when the answer comes.
    StoreManager::Restore([](std::any result) { OnRestored(result); });
}

void Restore::OnRestored(const std::any& result) {
    using Quenby::UI::Alerts::QBAlert;
    // The pointer form of any_cast gives null instead of throwing when the result is empty or of
    // another type. That case and an empty list both lead to the "nothing" message.
    const auto* ids = std::any_cast<std::vector<std::string>>(&result);
    // The store manager has credited every restored product (the world unlock, double coins) already.
    QBAlert::ShowSimple(nullptr, Title, ids && !ids->empty() ? DoneMessage : NothingMessage, Button);
}

}  // namespace ZellCore::Shop
