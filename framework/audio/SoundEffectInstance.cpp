/*
 * Turns calls into commands that carry a shared reference to the internal instance. The
 * constructor posts Create, so it runs ahead of the handle's other commands; Dispose gives the
 * reference away, after which playback calls throw. Volume and looping are answered from local
 * copies, while state and the finished mark are read straight from the internal instance.
 */
#include "framework/audio/SoundEffectInstance.h"

#include "framework/audio/AudioCommandQueue.h"
#include "framework/audio/InternalSoundEffectInstance.h"
#include "framework/audio/SoundEffect.h"
#include "framework/core/Exceptions.h"

#include <algorithm>
#include <cmath>

namespace Corbel::Framework::Audio {

SoundEffectInstance::SoundEffectInstance(SoundEffect& effect, bool preferHardwareCodec) {
    if (effect.IsDisposed()) throw ObjectDisposedException("SoundEffect");
    internal_ = std::make_shared<InternalSoundEffectInstance>(effect.Source(), preferHardwareCodec);
    AudioCommandQueue::Post({internal_, AudioCommands::Create});
}

SoundEffectInstance::~SoundEffectInstance() { Dispose(); }

void SoundEffectInstance::ThrowIfDisposed() const {
    if (!internal_) throw ObjectDisposedException("SoundEffectInstance");
}

void SoundEffectInstance::Play() {
    ThrowIfDisposed();
    // Cleared before posting, since clearing afterwards could erase a finish the worker had
    // already recorded.
    internal_->ClearFinished();
    AudioCommandQueue::Post({internal_, AudioCommands::Play});
}

// Play starts a paused queue without rewinding, so it serves as resume too.
void SoundEffectInstance::Resume() { Play(); }

void SoundEffectInstance::Stop() {
    ThrowIfDisposed();
    AudioCommandQueue::Post({internal_, AudioCommands::Stop});
}

void SoundEffectInstance::Pause() {
    ThrowIfDisposed();
    AudioCommandQueue::Post({internal_, AudioCommands::Pause});
}

float SoundEffectInstance::Volume() const {
    ThrowIfDisposed();
    return volume_;
}

void SoundEffectInstance::Volume(float value) {
    ThrowIfDisposed();
    // NaN is tested first because clamp would let it through: 1.7 gives 1, -0.2 gives 0 and NaN
    // gives 0.
    volume_ = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    AudioCommandQueue::Post({internal_, AudioCommands::SetVolume, volume_});
}

bool SoundEffectInstance::IsLooped() const {
    ThrowIfDisposed();
    return isLooped_;
}

void SoundEffectInstance::IsLooped(bool value) {
    ThrowIfDisposed();
    // Both sides start out not looping, so an unchanged value needs no command.
    if (value == isLooped_) return;
    isLooped_ = value;
    AudioCommandQueue::Post({internal_, value ? AudioCommands::LoopOn : AudioCommands::LoopOff});
}

SoundState SoundEffectInstance::State() const {
    ThrowIfDisposed();
    // Does not wait for posted commands: right after Play it may still read Stopped.
    return AudioCommandQueue::GetState(*internal_);
}

bool SoundEffectInstance::IsFinished() const {
    ThrowIfDisposed();
    return internal_->IsFinished();
}

void SoundEffectInstance::Dispose() {
    if (!internal_) return;
    // Emptied before posting, so the handle counts as disposed even if the post fails, and a
    // second call does nothing.
    auto internal = std::move(internal_);
    internal_.reset();
    try {
        AudioCommandQueue::Post({std::move(internal), AudioCommands::Dispose});
    } catch (const ObjectDisposedException&) {
        // The worker is gone; the queue is released with the last reference.
    }
}

}  // namespace Corbel::Framework::Audio
