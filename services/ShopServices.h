#pragma once
// Starting the shop's platform services, in the service start-up's order: Twitter availability, the rate
// prompt and Facebook (StartSocial), then, after the analytics session, video ads (StartVideoAds) and
// the store with its seven products and the first product request (StartStore). Each runs once; a
// second call does nothing.
namespace ZellCore::ShopServices {

// The publisher's Facebook application identifier: a setting of the build.
inline constexpr const char* FacebookAppId = "100000000000001";  // 15 characters

void StartSocial();
void StartVideoAds();
void StartStore();
// All three, in order.
void Start();

}  // namespace ZellCore::ShopServices
