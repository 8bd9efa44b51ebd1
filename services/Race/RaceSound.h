#pragma once
// Plays a race sound by name. A sound the content lacks is logged once and skipped, so a missing file
// never stops a race (a collision handler's error would end the physics step).
#include <string>

namespace ZellCore::Gameplay {

void PlayRaceSound(const std::string& name, float volume = 1.0f);

}  // namespace ZellCore::Gameplay
