#include "framework/audio/SoundEffectInstance.h"

namespace Corbel::Framework::Audio {

SoundEffectInstance::SoundEffectInstance(SoundEffect& effect, bool preferHardwareCodec) {}
SoundEffectInstance::~SoundEffectInstance() = default;

}  // namespace Corbel::Framework::Audio
