/*
 * Runs the audio manager on real files: each fixture test builds a temporary content folder with
 * two songs and one sound, loads it through a content cache, then reads back the current song, the
 * volumes and the mute state. Fades are measured as a number of Update calls, so the expected
 * counts are exact. The manager, the key-value store and the platform flags are static and outlive
 * a test, which is why SetUp starts them again and tests undo the settings they change.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Audio/AudioManager.h"
#include "engine/Content/ContentCache.h"
#include "engine/Storage/KeyValueStore.h"
#include "framework/audio/AudioSessionManager.h"
#include "framework/content/ContentLoaders.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSession.h"
#include "tools/soundmaker/SoundMaker.h"

using Quenby::Audio::AudioManager;
using Quenby::Storage::KeyValueStore;
namespace fs = std::filesystem;

namespace {

class NoServices : public Corbel::Framework::IServiceProvider {
public:
    void* GetService(std::type_index) const override { return nullptr; }
};

class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::Platform::AudioOutput::SetMode(::Platform::AudioOutput::Mode::Manual);
        ::Platform::AudioSession::SetOtherAudioPlaying(false);
        Corbel::Framework::Audio::AudioSessionManager::Setup();
        Corbel::Framework::Content::ContentLoaders::RegisterAll();
        // The process id in the name keeps test processes that run side by side out of each
        // other's folders; clearing the folder first removes what an earlier run with the same id
        // left behind.
        dir = fs::path(testing::TempDir()) / ("engine_audio_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Content/Shared/Music");
        fs::create_directories(dir / "Content/Shared/Sfx");
        // The capital letter is deliberate: the tests ask for this song as "THEME" and get "theme"
        // back, which shows that keys are lower-cased on both sides.
        SoundMaker::Write((dir / "Content/Shared/Music/Theme.wav").string(), {{440.0, 0.2}});
        SoundMaker::Write((dir / "Content/Shared/Music/race.wav").string(), {{330.0, 0.2}});
        SoundMaker::WriteClick((dir / "Content/Shared/Sfx/Click.wav").string());
        std::ofstream(dir / "Content/Shared/Sfx/README") << "not a sound";
        // The path has to be set before the store starts, and the store before the audio manager,
        // whose mute settings are kept there. LoadContent comes last because it needs the cache.
        KeyValueStore::DocumentsPath = (dir / "Documents").string();
        KeyValueStore::Initialize();
        AudioManager::Init();
        cache = std::make_unique<Quenby::Content::ContentCache>(&services, (dir / "Content").string());
        AudioManager::LoadContent(*cache);
    }
    // Stops the song while the cache it was loaded through still exists, and deletes the files
    // only after both are done with.
    void TearDown() override {
        AudioManager::StopSong();
        cache.reset();
        fs::remove_all(dir);
    }
    // Updates until the fade settles; returns how many it took.
    static int Settle() {
        int n = 0;
        // The cap turns a fade that never settles into a wrong count instead of a test that hangs.
        while (!AudioManager::IsFadeDone() && n < 1000) {
            AudioManager::Update();
            ++n;
        }
        return n;
    }

    fs::path dir;
    NoServices services;
    std::unique_ptr<Quenby::Content::ContentCache> cache;
};

TEST_F(AudioManagerTest, LoadsByLowerCaseNameAndStoresTheMuteSettings) {
    EXPECT_EQ(AudioManager::SongCount(), 2u);
    EXPECT_EQ(AudioManager::SoundCount(), 1u);  // the stray text file is left out
    EXPECT_FALSE(KeyValueStore::GetAs<bool>(AudioManager::MusicMutedKey));
    EXPECT_FALSE(KeyValueStore::GetAs<bool>(AudioManager::SoundsMutedKey));
    EXPECT_NO_THROW(AudioManager::PlaySound("cLiCk"));
    EXPECT_THROW(AudioManager::PlaySound("missing"), Corbel::Framework::KeyNotFoundException);
    AudioManager::MuteSounds();
    EXPECT_TRUE(AudioManager::IsSoundMuted());
    // The same unknown name threw above; while sounds are muted the call returns without
    // complaint, so muting hides a wrong name.
    EXPECT_NO_THROW(AudioManager::PlaySound("missing"));
    AudioManager::UnmuteSounds();
    EXPECT_FALSE(AudioManager::IsSoundMuted());
}

TEST_F(AudioManagerTest, TheFirstSongFadesInAndASecondCrossFades) {
    AudioManager::PlaySong("THEME");
    EXPECT_EQ(AudioManager::CurrentSong(), "theme");
    // A full fade takes 39 updates. After 38 the volume is within 0.02 of 1 but still below it,
    // and the 39th lands on exactly 1, so the end can be compared without a tolerance.
    for (int i = 0; i < 38; ++i) AudioManager::Update();
    EXPECT_NEAR(AudioManager::MusicVolume, 1.0f, 0.02f);
    EXPECT_LT(AudioManager::MusicVolume, 1.0f);
    AudioManager::Update();
    EXPECT_EQ(AudioManager::MusicVolume, 1.0f);
    EXPECT_TRUE(AudioManager::IsFadeDone());

    AudioManager::PlaySong("theme");  // the same song changes nothing
    EXPECT_TRUE(AudioManager::IsFadeDone());

    AudioManager::PlaySong("race");
    // Switching songs runs two fades in a row: the target drops to 0 for the old song, and it
    // leaves 0 only once the new song has started. The loop below uses that change to find the
    // moment of the switch.
    EXPECT_EQ(AudioManager::TargetVolume(), 0.0f);
    int out = 0;
    while (AudioManager::TargetVolume() == 0.0f && out < 1000) {
        AudioManager::Update();
        ++out;
    }
    // The fade-out ended and the new song started, fading in from silence.
    EXPECT_EQ(out, 39);
    EXPECT_EQ(AudioManager::MusicVolume, 0.0f);
    EXPECT_EQ(Settle(), 39);
    EXPECT_EQ(AudioManager::MusicVolume, 1.0f);
    EXPECT_EQ(AudioManager::CurrentSong(), "race");
}

TEST_F(AudioManagerTest, MutedMusicOnlyRecordsTheSongUntilUnmuted) {
    AudioManager::MuteMusic();
    AudioManager::PlaySong("theme");
    EXPECT_EQ(AudioManager::CurrentSong(), "theme");
    // No fade is started for a muted song; only its name is kept, so that unmuting has something
    // to bring up to volume 1.
    EXPECT_TRUE(AudioManager::IsFadeDone());
    AudioManager::UnmuteMusic();
    EXPECT_EQ(AudioManager::TargetVolume(), 1.0f);
    EXPECT_FALSE(AudioManager::IsMusicMuted());
}

TEST_F(AudioManagerTest, OtherAudioKeepsSongsFromStarting) {
    ::Platform::AudioSession::SetOtherAudioPlaying(true);
    AudioManager::ResumeMusic();
    AudioManager::SetOtherAudioVolumeFactor(0.3f);
    AudioManager::PlaySong("theme");
    EXPECT_EQ(AudioManager::CurrentSong(), "theme");
    EXPECT_TRUE(AudioManager::IsFadeDone());
    EXPECT_NO_THROW(AudioManager::PlaySound("click"));
    ::Platform::AudioSession::SetOtherAudioPlaying(false);
    // Both the flag and the factor are static, so they are put back for the tests that follow.
    AudioManager::SetOtherAudioVolumeFactor(0.0f);
}

TEST(AudioManagerKeys, FileKeysDropFoldersAndTheLastFileType) {
    EXPECT_EQ(AudioManager::FileKey("Content/Shared/Sfx/Boom.Big.WAV"), "boom.big");
    EXPECT_EQ(AudioManager::FileKey("Content\\Shared\\Sfx\\Tick"), "tick");
    // The folder is cut off before the file type is looked for; the other way round, the dot in
    // "a.b" would leave "a" as the key.
    EXPECT_EQ(AudioManager::FileKey("a.b/c"), "c");
}

}  // namespace
