#pragma once
// The names of the shop pages' own pictures that the art tool draws beside the shared ones of
// ContentNames.h (rows, buy and equip buttons, coin icon, scroll bar): the pages' top bar and titles, the
// hub's buttons, the owned badge's two pictures, the offer and product icons. The appearance rows show the
// racer's own wheel and thrust pictures.
#include <string>

namespace ZellCore::ShopNames {

// Every page.
inline constexpr const char* TopBar = "Shop/top_bar";
inline constexpr const char* TitleHub = "Shop/title_hub";
inline constexpr const char* TitleLooksA = "Shop/title_wheels";
inline constexpr const char* TitleLooksB = "Shop/title_thrusters";
inline constexpr const char* TitleCoins = "Shop/title_coins";
inline constexpr const char* TitleCheats = "Shop/title_cheats";

// The hub: four icon buttons on one face, the restore button and the round coins button with its caption.
inline constexpr const char* HubButton = "Shop/hub_button";
inline constexpr const char* HubIconLooksA = "Shop/hub_wheels";
inline constexpr const char* HubIconLooksB = "Shop/hub_thrusters";
inline constexpr const char* HubIconCheats = "Shop/hub_cheats";
inline constexpr const char* HubIconSoon = "Shop/hub_soon";
inline constexpr const char* RestoreButton = "Shop/restore";
inline constexpr const char* CoinsButton = "Shop/coins_button";
inline constexpr const char* CoinsCaption = "Shop/coins_caption";

// The owned badge: the badge, then the shine strip that runs over it.
inline constexpr const char* BadgeImage = "Shop/owned";
inline constexpr const char* BadgeShine = "Shop/owned_shine";

// Rows of the coins page.
inline constexpr const char* OfferBuyButton = "Shop/get_button";
inline constexpr const char* OfferIconVideo = "Shop/offer_video";
inline constexpr const char* OfferIconFacebook = "Shop/offer_facebook";
inline constexpr const char* OfferIconTweet = "Shop/offer_tweet";
inline constexpr const char* DoubleCoinsIcon = "Shop/double_coins";
inline constexpr const char* CoinPackIconPrefix = "Shop/coin_pack_";  // + 1 .. 5
inline std::string CoinPackIcon(int packIndex) { return CoinPackIconPrefix + std::to_string(packIndex + 1); }

}  // namespace ZellCore::ShopNames
