#pragma once
// The four cheats' state: which one is active (at most one; 0 for none) and which were bought, all kept in
// the save store, so a choice lasts across races and launches; and the cheats' icons. Buying a cheat does
// not switch it on.
#include <map>
#include <string>

#include "engine/Display/QBAsset.h"

namespace ZellCore::Cheats {

enum class Cheat : int32_t { None = 0, One = 1, Two = 2, Three = 3, Four = 4 };

class CheatManager {
public:
    // The active cheat, as a boxed enumeration of this type name.
    static constexpr const char* ActiveCheatKey = "ActiveCheat";
    static constexpr const char* CheatTypeName = "ZellCore.Cheats.Cheat";
    // Present (true) once cheat n was bought: prefix + n.
    static constexpr const char* UnlockedKeyPrefix = "CheatOwned";
    static constexpr const char* HelpShownKey = "CheatHelpShown";
    static constexpr const char* IconTextures[4] = {"Cheats/icon1", "Cheats/icon2", "Cheats/icon3", "Cheats/icon4"};
    static constexpr const char* HelpTitle = "Cheats";
    static constexpr const char* HelpMessage =
        "Switch one bought cheat on before a race starts. Races run with a cheat earn no best times, scores or "
        "rating bonus.";
    static constexpr const char* HelpButton = "OK";

    // Builds the icons; reads the active cheat from the store, or stores none. A stored value that is not
    // a cheat (a damaged file) counts as none.
    static void Init();
    static void LoadContent(Quenby::Content::ContentCache& cache);

    static bool IsCheatActive() { return activeCheat != Cheat::None; }
    static Cheat ActiveCheat() { return activeCheat; }
    static void SetActiveCheatUnstored(Cheat cheat) { activeCheat = cheat; }
    static int CheatCount() { return int(icons.size()); }
    // Sets and stores (the store is written at the next screen change).
    static void SetActiveCheat(Cheat cheat);
    static void Clear() { SetActiveCheat(Cheat::None); }
    static bool IsUnlocked(int n);
    static std::string UnlockedKey(int n) { return UnlockedKeyPrefix + std::to_string(n); }
    // Shows the help alert the first time only.
    static void ShowHelpOnce();
    // Cheats 1..4 only; no icon is drawn for another value.
    static void DrawIcon(Corbel::Framework::Graphics::SpriteBatch& batch, Cheat cheat, float x, float y, float scaleFactor);
    // The icon drawn for the cheat; null for another value.
    static const Quenby::Display::QBAsset* Icon(Cheat cheat);

private:
    static inline std::map<Cheat, Quenby::Display::QBAsset> icons;
    static inline Cheat activeCheat = Cheat::None;
};

}  // namespace ZellCore::Cheats
