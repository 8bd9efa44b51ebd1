#pragma once
// The nineteen screen names by which every screen is requested (the number is the screen's key), and for
// each whether the change to it drops content priority 1. Only the game maps names to screen classes.
#include <array>

namespace ZellCore::ScreenNames {

inline constexpr int Count = 19;

inline constexpr int StartupScene = 0;
inline constexpr int IntroStory = 1;
inline constexpr int Title = 2;
inline constexpr int WorldSelect = 3;
inline constexpr int LevelSelect = 4;
inline constexpr int ShopHub = 5;
inline constexpr int LookShopA = 6;
inline constexpr int LookShopB = 7;
inline constexpr int CoinsShop = 8;
inline constexpr int CheatsShop = 9;
inline constexpr int Race = 10;
inline constexpr int WorldStory = 11;
inline constexpr int EndingStory = 12;
inline constexpr int Information = 13;
inline constexpr int VersusMenu = 14;
inline constexpr int VersusNotice = 15;
inline constexpr int VersusRound = 16;
inline constexpr int VersusResult = 17;
inline constexpr int Links = 18;

inline constexpr std::array<const char*, Count> Names = {
    "StartScene", "StoryOpener", "Menu",        "WorldSelect",     "LevelSelect",  "ShopFront", "LookShopA",
    "LookShopTwo", "CoinPurchase", "CheatShop", "Raceway",         "StoryWorldBreak", "StoryClosing", "Credits",
    "VersusLobby", "VsNotice",     "VsBetween", "VsFinal",         "Links"};

inline constexpr std::array<bool, Count> UnloadsSharedContent = {false, false, true,  true,  false, true,  true,
                                                                 true,  false, false, false, true,  true,  true,
                                                                 true,  false, true,  false, false};

inline constexpr const char* Name(int key) { return Names[static_cast<size_t>(key)]; }

// The race screen's argument: world, this separator, level.
inline constexpr char ArgumentSeparator = ' ';

}  // namespace ZellCore::ScreenNames
