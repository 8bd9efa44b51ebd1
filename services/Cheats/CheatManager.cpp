/*
 * Keeps the active cheat in memory and in the key-value store, and the icons in a static map. Init
 * has to run before LoadContent, which only gives textures to the icons Init made.
 */
#include "services/Cheats/CheatManager.h"

#include <cstdio>

#include "content/ContentNames.h"
#include "engine/Storage/KeyValueStore.h"
#include "services/Alerts/QBAlert.h"
#include "services/Content/OptionalContent.h"

namespace ZellCore::Cheats {

using Quenby::Storage::KeyValueStore;

void CheatManager::Init() {
    // Emptied first because emplace would keep the old entries on a second Init.
    icons.clear();
    for (int n = 1; n <= 4; ++n) {
        Quenby::Display::QBAsset icon(Corbel::Framework::Vector2(0.0f, 0.0f), 0.0f, ContentNames::CheatIconScales[n - 1]);
        icons.emplace(Cheat(n), icon);
    }
    activeCheat = Cheat::None;
    // A value of another kind is logged by the store; an enumeration of another type or range here.
    const auto* stored = KeyValueStore::Find<Quenby::Storage::EnumValue>(ActiveCheatKey);
    // Type and range are checked before the cast: a stored 5 or -1 ends as None, while a stored 0
    // is valid and is not written again.
    if (stored && stored->TypeName == CheatTypeName && stored->Value >= 0 && stored->Value <= 4) {
        activeCheat = Cheat(stored->Value);
    } else {
        if (stored) std::fprintf(stderr, "CheatManager: the stored active cheat is not a cheat; none is active\n");
        SetActiveCheat(Cheat::None);
    }
}

void CheatManager::LoadContent(Quenby::Content::ContentCache& cache) {
    for (auto& [cheat, icon] : icons) {
        // Saved and put back, so the icon keeps Init's scale whatever SetTexture does to it.
        const float scale = icon.Scale.X;
        UI::OptionalContent::SetTexture(icon, cache, IconTextures[int(cheat) - 1]);
        icon.Scale = Corbel::Framework::Vector2(scale, scale);
    }
}

void CheatManager::SetActiveCheat(Cheat cheat) {
    activeCheat = cheat;
    KeyValueStore::Set(ActiveCheatKey, Quenby::Storage::EnumValue(CheatTypeName, int32_t(cheat)));
}

// Only the key's presence counts, not the value under it.
bool CheatManager::IsUnlocked(int n) { return KeyValueStore::ContainsKey(UnlockedKey(n)); }

void CheatManager::ShowHelpOnce() {
    if (KeyValueStore::ContainsKey(HelpShownKey)) return;
    Quenby::UI::Alerts::QBAlert::ShowSimple(nullptr, HelpTitle, HelpMessage, HelpButton);
    KeyValueStore::Set(HelpShownKey, true);
}

const Quenby::Display::QBAsset* CheatManager::Icon(Cheat cheat) {
    // A lookup with find adds no entry for None, which would change CheatCount.
    auto found = icons.find(cheat);
    return found == icons.end() ? nullptr : &found->second;
}

void CheatManager::DrawIcon(Corbel::Framework::Graphics::SpriteBatch& batch, Cheat cheat, float x, float y,
                            float scaleFactor) {
    if (const auto* icon = Icon(cheat)) icon->Draw(batch, Corbel::Framework::Vector2(x, y), scaleFactor);
}

}  // namespace ZellCore::Cheats
