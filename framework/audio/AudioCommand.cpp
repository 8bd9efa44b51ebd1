/*
 * Wraps the operations of a sound instance in functions of one shape, an instance and a float, so
 * that a caller can invoke any of them alike. Each forwards at once to the instance, apart from
 * the one that does nothing.
 */
#include "framework/audio/AudioCommand.h"

#include "framework/audio/InternalSoundEffectInstance.h"

namespace Corbel::Framework::Audio {

// Uses neither argument, so the instance may be null here.
void AudioCommands::NoOp(InternalSoundEffectInstance*, float) {}
void AudioCommands::Play(InternalSoundEffectInstance* instance, float) { instance->Play(); }
void AudioCommands::Stop(InternalSoundEffectInstance* instance, float) { instance->Stop(); }
void AudioCommands::Pause(InternalSoundEffectInstance* instance, float) { instance->Pause(); }
// The one command that reads the float.
void AudioCommands::SetVolume(InternalSoundEffectInstance* instance, float value) { instance->SetVolume(value); }
void AudioCommands::LoopOn(InternalSoundEffectInstance* instance, float) { instance->SetLooping(true); }
void AudioCommands::LoopOff(InternalSoundEffectInstance* instance, float) { instance->SetLooping(false); }
void AudioCommands::Create(InternalSoundEffectInstance* instance, float) { instance->Create(); }
void AudioCommands::Dispose(InternalSoundEffectInstance* instance, float) { instance->Dispose(); }

}  // namespace Corbel::Framework::Audio
