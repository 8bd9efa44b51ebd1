#pragma once
// The game's seven store products, in the order the store manager is given them: the unlock of every
// world, the double-coins item, then the five coin packs, smallest first. The first two are
// non-consumable (a restore gives them back); a coin pack credits again at every purchase.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZellCore::Store::Products {

inline constexpr const char* UnlockWorlds = "com.zellgames.zell.unlockworlds";
inline constexpr const char* DoubleCoins = "com.zellgames.zell.doublecoins";
inline constexpr std::array<const char*, 5> CoinPacks = {
    "com.zellgames.zell.coins4000", "com.zellgames.zell.coins10000", "com.zellgames.zell.coins20000",
    "com.zellgames.zell.coins50000", "com.zellgames.zell.coins200000"};
inline constexpr std::array<int32_t, 5> CoinPackAmounts = {4000, 10000, 20000, 50000, 200000};
// The text of the toast a coin pack's credit shows.
inline constexpr const char* CoinPackText = "Coins bought";

// The seven identifiers in the manager's order.
std::vector<std::string> All();
// The pack index 0..4 of a coin pack's identifier.
std::optional<int> CoinPackIndex(const std::string& identifier);
bool IsKnown(const std::string& identifier);
bool IsConsumable(const std::string& identifier);

// Gives the player what a product stands for: the coins of a pack, double coins, every world unlocked.
// Unknown identifiers give nothing (false). Saves nothing itself beyond what progress saves.
bool Credit(const std::string& identifier);

}  // namespace ZellCore::Store::Products
