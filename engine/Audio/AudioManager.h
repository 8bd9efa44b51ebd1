/*
 * Holds all audio state in static members, so every caller shares one current song, one volume and
 * one set of loaded sounds. Init comes first, then LoadContent; after that Update has to be called
 * regularly, because fades and the song changes that wait for them advance only there.
 */
#pragma once
// Sounds and songs by short name, the two mute settings kept in the save store, yielding to other
// applications' music, and song changes with a fade out and in.
#include <map>
#include <memory>
#include <string>

namespace Corbel::Framework::Audio {
class SoundEffect;
}
namespace Corbel::Framework::Media {
class Song;
}
namespace Quenby::Content {
class ContentCache;
}

namespace Quenby::Audio {

class AudioManager {
public:
    static constexpr const char* MusicMutedKey = "MusicMuted";
    static constexpr const char* SoundsMutedKey = "SfxMuted";
    static constexpr const char* MusicFolder = "Music";
    static constexpr const char* SoundFolder = "Sfx";
    // Share of the remaining gap closed per Update call, not per second, so the length of a fade
    // follows the call rate.
    static constexpr float FadeRate = 0.1f;
    // The steps shrink with the gap; within this distance Update jumps to the target and ends the
    // fade.
    static constexpr float FadeTolerance = 0.02f;
    static constexpr int LockingModel = 3;

    static void Init();
    static void LoadContent(Content::ContentCache& cache);
    static void Update();

    static void PlaySound(const std::string& name);
    static void PlaySound(const std::string& name, float volume);
    static void PlaySound(const std::string& name, float volume, float pitch);
    static void PlaySong(const std::string& name);
    static void ResumeMusic();
    static void StopMusic();
    static void PauseMusic();
    static void StopSong();
    static void SetTargetVolume(float volume);

    static void MuteMusic();
    static void UnmuteMusic();
    static void MuteSounds();
    static void UnmuteSounds();
    static bool IsMusicMuted();
    static bool IsSoundMuted();

    static float OtherAudioVolumeFactor() { return otherAudioVolumeFactor_; }
    static void SetOtherAudioVolumeFactor(float value) { otherAudioVolumeFactor_ = value; }
    static inline float MusicVolume = 0.0f;

    // The song last accepted, which may still be waiting for its predecessor to fade out.
    static const std::string& CurrentSong() { return currentSong_; }
    static float TargetVolume() { return targetVolume_; }
    static bool IsFadeDone() { return fadeDone_; }
    static size_t SoundCount() { return sounds_.size(); }
    static size_t SongCount() { return songs_.size(); }
    // The key a file is known by: its name without folders and file type, in lower case.
    static std::string FileKey(const std::string& path);

private:
    static void ApplyVolume();
    static void StartSong(const std::string& key);

    static inline std::string currentSong_;
    static inline bool pendingSongStart_ = false;
    static inline bool fadeDone_ = true;
    static inline float targetVolume_ = 0.0f;
    // A reading taken by ResumeMusic and UnmuteMusic; it is not refreshed in between.
    static inline bool otherAudioPlaying_ = false;
    // 0 leaves the sound volume unreduced.
    static inline float otherAudioVolumeFactor_ = 0.0f;
    static inline bool songChangesLocked_ = false;
    static inline std::map<std::string, std::shared_ptr<Corbel::Framework::Audio::SoundEffect>> sounds_;
    static inline std::map<std::string, std::shared_ptr<Corbel::Framework::Media::Song>> songs_;
};

}  // namespace Quenby::Audio
