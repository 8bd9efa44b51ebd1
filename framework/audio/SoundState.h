/*
 * Names three playback states, with values fixed at 0 to 2.
 */
#pragma once

namespace Corbel::Framework::Audio {

enum class SoundState { Playing = 0, Paused = 1, Stopped = 2 };

}  // namespace Corbel::Framework::Audio
