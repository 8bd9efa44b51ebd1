/*
 * Lists the store's products and turns a bought identifier into its effect on the player's
 * progress. Credit makes the change; the other functions just answer questions about identifiers.
 */
#include "services/Store/Products.h"

#include "engine/Storage/KeyValueStore.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"

namespace ZellCore::Store::Products {

std::vector<std::string> All() {
    std::vector<std::string> ids = {UnlockWorlds, DoubleCoins};
    ids.insert(ids.end(), CoinPacks.begin(), CoinPacks.end());
    return ids;
}

std::optional<int> CoinPackIndex(const std::string& identifier) {
    for (size_t i = 0; i < CoinPacks.size(); ++i)
        if (identifier == CoinPacks[i]) return int(i);
    return std::nullopt;
}

bool IsKnown(const std::string& identifier) {
    return identifier == UnlockWorlds || identifier == DoubleCoins || CoinPackIndex(identifier).has_value();
}

bool IsConsumable(const std::string& identifier) { return CoinPackIndex(identifier).has_value(); }

bool Credit(const std::string& identifier) {
    if (auto pack = CoinPackIndex(identifier)) {
        // The pack's place in CoinPacks also picks its amount, so the two lists have to keep the
        // same order.
        PlayerProgress::AddPurchasedCoins(CoinPackAmounts[size_t(*pack)], CoinPackText);
        return true;
    }
    if (identifier == DoubleCoins) {
        PlayerProgress::EnableDoubleCoins();
        return true;
    }
    if (identifier == UnlockWorlds) {
        // Worlds count from 1, so the loop includes WorldCount itself. Crediting this twice sets
        // the same flags again, unlike a coin pack, which adds coins.
        for (int32_t world = 1; world <= PlayerProgress::WorldCount; ++world)
            Quenby::Storage::KeyValueStore::Set(ProgressKeys::WorldUnlocked(world), true);
        return true;
    }
    // An unknown identifier changes nothing, and false tells the caller so.
    return false;
}

}  // namespace ZellCore::Store::Products
