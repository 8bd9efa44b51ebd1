/*
 * Keeps one song, its playing instance and the mute, volume and repeat settings in a single static
 * state guarded by one mutex. The settings outlive a song: a change is stored, passed to the
 * current instance if there is one, and applied again by the next Play. The instance in turn posts
 * the calls to the audio worker.
 */
#include "framework/audio/MediaPlayer.h"

#include "framework/audio/AudioSessionManager.h"
#include "framework/audio/SoundEffectInstance.h"
#include "framework/core/Exceptions.h"
#include "platform/audio/AudioOutput.h"

#include <cstdio>
#include <mutex>

namespace Corbel::Framework::Media {

namespace {

struct PlayerState {
    PlayerState() {
        // The output must outlive the instance released at exit.
        Platform::AudioOutput::GetMode();
    }
    std::mutex Lock;
    // Held so that the song's destructor cannot mark its source disposed while the Create command
    // is still waiting on the worker.
    std::shared_ptr<Song> CurrentSong;
    std::unique_ptr<Audio::SoundEffectInstance> CurrentInstance;
    bool IsMuted = false;
    float Volume = 1.0f;
    bool IsRepeating = false;
};

PlayerState& Player() {
    static PlayerState state;
    return state;
}

// The old queue is disposed on every song change, so none is left allocated.
void ReleaseCurrent(PlayerState& player) {
    if (player.CurrentInstance) player.CurrentInstance->Dispose();
    player.CurrentInstance.reset();
    player.CurrentSong.reset();
}

void ApplyVolume(PlayerState& player) {
    // Muting keeps the stored volume: at 0.8, mute sends 0 and unmute sends 0.8 again.
    if (player.CurrentInstance) player.CurrentInstance->Volume(player.IsMuted ? 0.0f : player.Volume);
}

// Runs f on the player's state under the player lock.
template <typename F>
auto Locked(F&& f) {
    PlayerState& player = Player();
    std::lock_guard lock(player.Lock);
    return f(player);
}

}  // namespace

void MediaPlayer::Play(const std::shared_ptr<Song>& song) {
    // Checked before anything is released, so a null song leaves the current one playing.
    if (!song) throw ArgumentNullException("song");
    PlayerState& player = Player();
    std::lock_guard lock(player.Lock);
    ReleaseCurrent(player);
    player.CurrentSong = song;
    Audio::AudioSessionManager::SetCategory(Platform::kAudioSessionCategorySoloAmbientSound);
    player.CurrentInstance = std::make_unique<Audio::SoundEffectInstance>(song->Effect(), true);
    // Volume and looping are posted ahead of Play, because the worker registers the instance for
    // restarts only if looping is set by then.
    ApplyVolume(player);
    player.CurrentInstance->IsLooped(player.IsRepeating);
    player.CurrentInstance->Play();
}

void MediaPlayer::Stop() {
    PlayerState& player = Player();
    std::lock_guard lock(player.Lock);
    ReleaseCurrent(player);
    Audio::AudioSessionManager::SetCategory(Platform::kAudioSessionCategoryAmbientSound);
}

void MediaPlayer::Pause() {
    Locked([&](PlayerState& player) { if (player.CurrentInstance) player.CurrentInstance->Pause(); });
}

void MediaPlayer::Resume() {
    Locked([&](PlayerState& player) { if (player.CurrentInstance) player.CurrentInstance->Resume(); });
}

bool MediaPlayer::IsMuted() {
    return Locked([&](PlayerState& player) { return player.IsMuted; });
}

void MediaPlayer::IsMuted(bool muted) {
    Locked([&](PlayerState& player) {
        player.IsMuted = muted;
        ApplyVolume(player);
    });
}

float MediaPlayer::Volume() {
    return Locked([&](PlayerState& player) { return player.Volume; });
}

void MediaPlayer::Volume(float volume) {
    Locked([&](PlayerState& player) {
        // Volume(1.5) reads back as 1.5 although the instance is given 1.
        player.Volume = volume;
        ApplyVolume(player);
    });
}

bool MediaPlayer::IsRepeating() {
    return Locked([&](PlayerState& player) { return player.IsRepeating; });
}

void MediaPlayer::IsRepeating(bool repeating) {
    Locked([&](PlayerState& player) {
        player.IsRepeating = repeating;
        // The worker reads the loop flag as it fills buffers, so a change reaches a song already
        // playing.
        if (player.CurrentInstance) player.CurrentInstance->IsLooped(repeating);
    });
}

// A snapshot from session set-up, not the present state; true before set-up, as the flag starts
// out false.
bool MediaPlayer::GameHasControl() { return !Audio::AudioSessionManager::OtherAudioWasPlayingAtStart(); }

void MediaPlayer::ResumeAfterActivation() {
    PlayerState& player = Player();
    std::lock_guard lock(player.Lock);
    std::fprintf(stderr, "MediaPlayer: resuming after activation\n");
    // Starts the existing instance again instead of building a new one, so the song is not
    // reloaded.
    if (player.CurrentInstance && player.IsRepeating) player.CurrentInstance->Play();
}

}  // namespace Corbel::Framework::Media
