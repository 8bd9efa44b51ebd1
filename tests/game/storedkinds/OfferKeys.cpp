#include "tests/game/storedkinds/OfferKeys.h"

#include "game/Shop/OfferItems.h"

namespace StoredKinds {

std::vector<std::string> OfferStampKeys() { return {ZellCore::Shop::FacebookOfferItem::Key, ZellCore::Shop::TweetOfferItem::Key}; }

std::vector<std::string> OfferClaimedKeys() {
    return {ZellCore::Shop::UrlOfferItemA::ClaimedKey, ZellCore::Shop::UrlOfferItemB::ClaimedKey};
}

}  // namespace StoredKinds
