/*
 * Hands out the offers' store keys and finds rows of the coins page by their class, returning them
 * as plain ShopItem pointers so that callers need no offer class.
 */
#include "tests/game/storedkinds/OfferKeys.h"

#include "game/Screens/Shop/ShopPages.h"
#include "game/Shop/InAppItems.h"
#include "game/Shop/OfferItems.h"

namespace StoredKinds {

std::vector<std::string> OfferStampKeys() { return {ZellCore::Shop::FacebookOfferItem::Key, ZellCore::Shop::TweetOfferItem::Key}; }

std::vector<std::string> OfferClaimedKeys() {
    return {ZellCore::Shop::UrlOfferItemA::ClaimedKey, ZellCore::Shop::UrlOfferItemB::ClaimedKey};
}

namespace {
template <typename Row>
ZellCore::Shop::ShopItem* FirstRow(ZellCore::Shop::ListPage& page) {
    // A row of a class derived from Row matches too, and the first in list order wins. The page
    // keeps the row, so the pointer must not outlive it.
    for (const auto& row : page.List().Items())
        if (dynamic_cast<Row*>(row.get())) return row.get();
    return nullptr;
}
}  // namespace

ZellCore::Shop::ShopItem* LinkOfferRow(ZellCore::Shop::ListPage& coinsPage) {
    return FirstRow<ZellCore::Shop::UrlOfferItem>(coinsPage);
}
ZellCore::Shop::ShopItem* CoinPackRow(ZellCore::Shop::ListPage& coinsPage) {
    return FirstRow<ZellCore::Shop::CoinPackItem>(coinsPage);
}

}  // namespace StoredKinds
