#pragma once
// The public handle of one playing copy of a sound. Every operation only stores the public value and
// posts a command to the audio worker.
#include "framework/audio/SoundState.h"

#include <memory>

namespace Corbel::Framework::Audio {

class SoundEffect;
class InternalSoundEffectInstance;

class SoundEffectInstance {
public:
    SoundEffectInstance(SoundEffect& effect, bool preferHardwareCodec);
    // Disposes the instance if that has not been done.
    ~SoundEffectInstance();
    SoundEffectInstance(const SoundEffectInstance&) = delete;
    SoundEffectInstance& operator=(const SoundEffectInstance&) = delete;

    void Play();
    void Resume();
    void Stop();
    void Pause();

    float Volume() const;
    // Clamped to 0..1.
    void Volume(float value);
    bool IsLooped() const;
    void IsLooped(bool value);
    SoundState State() const;

    void Dispose();
    bool IsDisposed() const { return internal_ == nullptr; }

    // Whether playback ended (or was dropped while the session was inactive).
    bool IsFinished() const;
    const std::shared_ptr<InternalSoundEffectInstance>& Internal() const { return internal_; }

private:
    void ThrowIfDisposed() const;

    std::shared_ptr<InternalSoundEffectInstance> internal_;
    float volume_ = 1.0f;
    bool isLooped_ = false;
};

}  // namespace Corbel::Framework::Audio
