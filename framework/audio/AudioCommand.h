#pragma once
// A unit of audio work for the worker thread, and the actions the public handles post.
#include <functional>
#include <memory>

namespace Corbel::Framework::Audio {

class InternalSoundEffectInstance;

using AudioAction = std::function<void(InternalSoundEffectInstance* instance, float value)>;

struct AudioCommand {
    std::shared_ptr<InternalSoundEffectInstance> Instance;  // may be null
    AudioAction Action;
    float Value = 0.0f;
};

// One operation of the internal instance each.
struct AudioCommands {
    static void NoOp(InternalSoundEffectInstance* instance, float value);
    static void Play(InternalSoundEffectInstance* instance, float value);
    static void Stop(InternalSoundEffectInstance* instance, float value);
    static void Pause(InternalSoundEffectInstance* instance, float value);
    static void SetVolume(InternalSoundEffectInstance* instance, float value);
    static void LoopOn(InternalSoundEffectInstance* instance, float value);
    static void LoopOff(InternalSoundEffectInstance* instance, float value);
    static void Create(InternalSoundEffectInstance* instance, float value);
    static void Dispose(InternalSoundEffectInstance* instance, float value);
};

}  // namespace Corbel::Framework::Audio
