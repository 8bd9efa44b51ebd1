#pragma once
#include <string>
#include <vector>

namespace ZellCore::Shop {
class ListPage;
class ShopItem;
}  // namespace ZellCore::Shop

namespace StoredKinds {

// The offers' store keys and rows, kept apart: the offers' headers and the game's do not meet in one file
// (the social services' result callback and the game kit's share a name).
std::vector<std::string> OfferStampKeys();    // cool-down stamps (date-times)
std::vector<std::string> OfferClaimedKeys();  // claimed links (present once claimed)
// The coins page's first link offer and first coin pack, or null.
ZellCore::Shop::ShopItem* LinkOfferRow(ZellCore::Shop::ListPage& coinsPage);
ZellCore::Shop::ShopItem* CoinPackRow(ZellCore::Shop::ListPage& coinsPage);

}  // namespace StoredKinds
