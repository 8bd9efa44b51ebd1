#pragma once
// The texts the platform-service helpers show, in one place: the one button every service alert has,
// and the offline alert all online services share (title), with each service's own message.
namespace ZellCore::ServiceTexts {

inline constexpr const char* Button = "Close";
inline constexpr const char* OfflineTitle = "No Network Access";
inline constexpr const char* StoreOffline = "Connect to the internet to buy in the store, then try it again.";
inline constexpr const char* FacebookOffline = "Connect to the internet to post to Facebook, then try.";
inline constexpr const char* TwitterOffline = "Connect to the internet to send a tweet, then try it.";
inline constexpr const char* VideoOffline = "Connect to the internet to watch a video, then try again";

}  // namespace ZellCore::ServiceTexts
