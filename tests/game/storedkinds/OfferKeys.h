#pragma once
#include <string>
#include <vector>

namespace StoredKinds {

// The offers' store keys, kept apart: the offers' headers and the game's do not meet in one file (the
// social services' result callback and the game kit's share a name).
std::vector<std::string> OfferStampKeys();    // cool-down stamps (date-times)
std::vector<std::string> OfferClaimedKeys();  // claimed links (present once claimed)

}  // namespace StoredKinds
