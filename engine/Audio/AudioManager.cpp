/*
 * Plays sound effects and songs looked up by lower-case file name, and fades between songs.
 * LoadContent fills the maps that PlaySound and PlaySong read, so it has to run after Init, which
 * empties them. When another song is current, PlaySong only records the new one and sets a target
 * volume; repeated calls to Update then fade the old song out and start the new one. While music
 * is muted or another application is playing, the recorded name lets ResumeMusic or UnmuteMusic
 * start the song later.
 */
#include "engine/Audio/AudioManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/Content/ContentCache.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Storage/KeyValueStore.h"
#include "framework/audio/AudioSessionManager.h"
#include "framework/audio/MediaPlayer.h"
#include "framework/audio/Song.h"
#include "framework/audio/SoundEffect.h"

namespace Quenby::Audio {

using Corbel::Framework::Audio::AudioSessionManager;
using Corbel::Framework::Media::MediaPlayer;
using Quenby::Storage::KeyValueStore;

namespace {

std::string Lower(std::string s) {
    // std::tolower is undefined for negative values, so each byte goes through unsigned char
    // first.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

template <typename Map>
auto& Find(Map& map, const std::string& key) {
    auto it = map.find(key);
    if (it == map.end()) throw Corbel::Framework::KeyNotFoundException("No sound or song named '" + key + "'.");
    return it->second;
}

template <typename T, typename Map>
void LoadFolder(Content::ContentCache& cache, const char* folder, Map& into) {
    for (const std::string& file : Content::ContentCache::ListContentFiles(cache.SharedFolderPath + folder)) {
        std::string key = AudioManager::FileKey(file);
        // Subfolders do not separate keys, so a/Hit.wav and b/hit.wav clash. The check stands
        // outside the try, so a clash reaches the caller instead of being skipped.
        if (into.count(key)) throw Corbel::Framework::DuplicateKeyException("Two audio files are named '" + key + "'.");
        try {
            // Load wants a name relative to the shared folder: with the shared path
            // "Content/Shared/", the file "Content/Shared/Music/Theme.ogg" is loaded as
            // "Music/Theme" and stored under "theme".
            into.emplace(key, cache.Load<T>(Content::ContentCache::ContentNameOf(file, cache.SharedFolderPath.size())));
        } catch (const Corbel::Framework::Content::ContentLoadException& e) {
            // A stray or broken file in an audio folder is left out; it must not stop the game.
            std::fprintf(stderr, "AudioManager: skipped '%s': %s\n", file.c_str(), e.what());
        }
    }
}

}  // namespace

std::string AudioManager::FileKey(const std::string& path) {
    std::string name = path;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    // Cut after the folders are gone, so a dot in a folder name has no effect. "Sfx\UI\Click.WAV"
    // gives "click", and "boss.intro.ogg" gives "boss.intro".
    if (size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    return Lower(name);
}

void AudioManager::Init() {
    // Written only when absent, so a saved choice survives the next start.
    if (!KeyValueStore::ContainsKey(MusicMutedKey)) KeyValueStore::Set(MusicMutedKey, false);
    songs_.clear();
    sounds_.clear();
    currentSong_.clear();
    pendingSongStart_ = false;
    songChangesLocked_ = false;
    targetVolume_ = 0.0f;
    fadeDone_ = true;
    MusicVolume = 0.0f;
    MediaPlayer::Volume(0.0f);
    MediaPlayer::IsRepeating(true);
    if (!KeyValueStore::ContainsKey(SoundsMutedKey)) KeyValueStore::Set(SoundsMutedKey, false);
    // With currentSong_ just cleared this starts nothing; it only reads whether another
    // application is playing.
    ResumeMusic();
}

void AudioManager::LoadContent(Content::ContentCache& cache) {
    LoadFolder<Corbel::Framework::Media::Song>(cache, MusicFolder, songs_);
    LoadFolder<Corbel::Framework::Audio::SoundEffect>(cache, SoundFolder, sounds_);
}

// A flag of another kind (an older build's, or a damaged store) reads as not muted.
bool AudioManager::IsMusicMuted() { return KeyValueStore::GetOr(MusicMutedKey, false); }

bool AudioManager::IsSoundMuted() { return KeyValueStore::GetOr(SoundsMutedKey, false); }

void AudioManager::StartSong(const std::string& key) { MediaPlayer::Play(Find(songs_, key)); }

void AudioManager::ResumeMusic() {
    otherAudioPlaying_ = AudioSessionManager::IsOtherAudioPlaying();
    if (otherAudioPlaying_ || IsMusicMuted()) return;
    if (!currentSong_.empty()) StartSong(currentSong_);
}

void AudioManager::StopMusic() {
    if (!otherAudioPlaying_) MediaPlayer::Stop();
}

void AudioManager::PauseMusic() { MediaPlayer::Pause(); }

void AudioManager::StopSong() {
    MediaPlayer::Stop();
    currentSong_.clear();
}

void AudioManager::SetTargetVolume(float volume) {
    targetVolume_ = volume;
    // Makes Update finish the change even when the target is within FadeTolerance of the present
    // volume, as from 1.0 to 0.99.
    fadeDone_ = false;
}

void AudioManager::PlaySound(const std::string& name) { PlaySound(name, 1.0f, 0.0f); }
void AudioManager::PlaySound(const std::string& name, float volume) { PlaySound(name, volume, 0.0f); }

void AudioManager::PlaySound(const std::string& name, float volume, float pitch) {
    if (IsSoundMuted()) return;
    auto& effect = Find(sounds_, Lower(name));
    // A factor of 0 means no reduction. With a factor of 0.4, volume 0.5 plays at 0.2 while
    // another application is heard.
    float v = otherAudioPlaying_ && otherAudioVolumeFactor_ > 0.0f ? float(double(volume) * double(otherAudioVolumeFactor_))
                                                                     : volume;
    effect->Play(v, pitch, 0.0f);
}

void AudioManager::PlaySong(const std::string& name) {
    if (songChangesLocked_) return;
    std::string key = Lower(name);
    if (otherAudioPlaying_ || IsMusicMuted()) {
        currentSong_ = key;
        return;
    }
    if (key != currentSong_) {
        if (currentSong_.empty()) {
            targetVolume_ = 1.0f;
            fadeDone_ = false;
            StartSong(key);
        } else {
            targetVolume_ = 0.0f;
            fadeDone_ = false;
            // The old song fades out first. currentSong_ already names the new one by then, so a
            // further request during the fade replaces it and the last one wins.
            pendingSongStart_ = true;
        }
        currentSong_ = key;
    }
    // On this model the first request that gets this far blocks later ones until Init; requests
    // held back above do not lock.
    if (Platform::DeviceInfo::ModelIndex == LockingModel) songChangesLocked_ = true;
}

void AudioManager::ApplyVolume() {
    if (!IsMusicMuted()) MediaPlayer::Volume(MusicVolume);
}

void AudioManager::Update() {
    // Each call closes a tenth of the gap. From 0 to 1 the gap after 38 calls is about 0.018,
    // under the tolerance, and the 39th call sets exactly 1.
    if (std::fabs(double(MusicVolume) - double(targetVolume_)) > double(FadeTolerance)) {
        MusicVolume = float(double(MusicVolume) + (double(targetVolume_) - double(MusicVolume)) * double(FadeRate));
        ApplyVolume();
    } else if (!fadeDone_) {
        MusicVolume = targetVolume_;
        ApplyVolume();
        fadeDone_ = true;
        if (pendingSongStart_) {
            StartSong(currentSong_);
            targetVolume_ = 1.0f;
            fadeDone_ = false;
            pendingSongStart_ = false;
        }
    }
}

void AudioManager::MuteMusic() {
    KeyValueStore::Set(MusicMutedKey, true);
    if (!otherAudioPlaying_) MediaPlayer::Stop();
}

void AudioManager::UnmuteMusic() {
    KeyValueStore::Set(MusicMutedKey, false);
    otherAudioPlaying_ = AudioSessionManager::IsOtherAudioPlaying();
    if (otherAudioPlaying_) return;
    targetVolume_ = 1.0f;
    fadeDone_ = false;
    if (!currentSong_.empty()) StartSong(currentSong_);
}

void AudioManager::MuteSounds() { KeyValueStore::Set(SoundsMutedKey, true); }
void AudioManager::UnmuteSounds() { KeyValueStore::Set(SoundsMutedKey, false); }

}  // namespace Quenby::Audio
