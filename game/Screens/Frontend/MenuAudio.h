#pragma once
// The menus' sounds and songs by name: one the content lacks is logged and skipped, so a missing file
// never stops a menu.
#include <string>

namespace ZellCore::Screens {

inline constexpr const char* ClickSound = "click";
inline constexpr const char* MenuSound = "menu";
inline constexpr const char* BackSound = "back";
inline constexpr float ButtonVolume = 0.7f;

void PlayMenuSound(const std::string& name, float volume = ButtonVolume);
void PlayMenuSong(const std::string& name);
// Plays world song 0..3 as the screens' PlayWorldMusic does, but a missing song is only logged.
void PlayWorldSong(int index);

}  // namespace ZellCore::Screens
