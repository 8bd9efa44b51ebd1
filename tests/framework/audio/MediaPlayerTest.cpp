/*
 * Checks how the static media player calls reach the output queue of the current song and the
 * category of the audio session. The player is process-wide, so the tear-down stops it and puts
 * mute, volume and repeat back for the next test. A category change shows as soon as Play or Stop
 * returns, whereas queue changes wait for the worker, hence the drains.
 */
#include "AudioTestSupport.h"

#include "framework/audio/MediaPlayer.h"
#include "framework/core/Exceptions.h"

namespace {

using namespace Corbel::Framework;
using namespace Corbel::Framework::Media;
using namespace AudioTest;

class MediaPlayerTest : public AudioFixture {
protected:
    void SetUp() override {
        // The base goes first, so the output is already in manual mode when the song is built.
        AudioFixture::SetUp();
        song = std::make_shared<Song>(Tone("song.wav", 2.0));
    }
    void TearDown() override {
        // The player is stopped and the song dropped before the base tear-down, because that
        // counts the live queues and fails the test if one is left over.
        MediaPlayer::Stop();
        MediaPlayer::IsMuted(false);
        MediaPlayer::Volume(1.0f);
        MediaPlayer::IsRepeating(false);
        song.reset();
        AudioFixture::TearDown();
    }
    std::shared_ptr<Song> song;
};

TEST_F(MediaPlayerTest, MuteAndVolumeReachTheQueueClamped) {
    // The volume is remembered while muted: the queue starts at 0 and gets 0.7 once the mute is
    // lifted.
    MediaPlayer::Volume(0.7f);
    MediaPlayer::IsMuted(true);
    MediaPlayer::Play(song);
    Drain();
    const auto queue = NewestQueue();
    EXPECT_EQ(queue->CodecPolicy(), Platform::kAudioQueueCodecPolicyPreferHardware);
    EXPECT_EQ(queue->Volume(), 0.0f);
    MediaPlayer::IsMuted(false);
    Drain();
    EXPECT_EQ(queue->Volume(), 0.7f);
    MediaPlayer::Volume(2.0f);
    // The getter returns the value as it was set; only what is handed to the queue is clamped.
    EXPECT_EQ(MediaPlayer::Volume(), 2.0f);
    Drain();
    EXPECT_EQ(queue->Volume(), 1.0f);
}

TEST_F(MediaPlayerTest, EverySongChangeReleasesTheOldQueue) {
    const auto live = Platform::AudioOutput::LiveQueues().size();
    const auto created = Platform::AudioOutput::QueuesCreated();
    MediaPlayer::Play(song);
    // The same song again still counts as a change: a second queue is created and the first one is
    // released.
    MediaPlayer::Play(song);
    Drain(2);
    EXPECT_EQ(Platform::AudioOutput::QueuesCreated(), created + 2);
    EXPECT_EQ(Platform::AudioOutput::LiveQueues().size(), live + 1);
    EXPECT_TRUE(NewestQueue()->IsRunning());
    MediaPlayer::Play(std::make_shared<Song>(Tone("short.wav", 0.1)));
    Drain(2);
    EXPECT_EQ(Platform::AudioOutput::LiveQueues().size(), live + 1);
    MediaPlayer::Stop();
    Drain(2);
    EXPECT_EQ(Platform::AudioOutput::LiveQueues().size(), live);
    EXPECT_THROW(MediaPlayer::Play(nullptr), ArgumentNullException);
}

TEST_F(MediaPlayerTest, PlayTakesTheSessionOutOfMixingAndStopPutsItBack) {
    MediaPlayer::Play(song);
    EXPECT_EQ(Platform::AudioSession::Category(), Platform::kAudioSessionCategorySoloAmbientSound);
    MediaPlayer::Stop();
    // Setup chose the solo category, as no other audio was playing, so Stop does not return to the
    // starting value but moves to ambient.
    EXPECT_EQ(Platform::AudioSession::Category(), Platform::kAudioSessionCategoryAmbientSound);

    Platform::AudioSession::FailCategoryChanges(true);
    MediaPlayer::Play(song);
    Drain();
    EXPECT_TRUE(NewestQueue()->IsRunning());
    EXPECT_EQ(Platform::AudioSession::Category(), Platform::kAudioSessionCategoryAmbientSound);
}

TEST_F(MediaPlayerTest, PauseResumeAndRepeatingSongs) {
    // Without a song only the stored values change.
    MediaPlayer::Pause();
    MediaPlayer::Resume();
    MediaPlayer::IsRepeating(true);
    EXPECT_TRUE(MediaPlayer::IsRepeating());

    MediaPlayer::Play(song);
    Drain();
    // Pause, resume and the later restart all work on this same queue, so one pointer serves the
    // whole test.
    const auto queue = NewestQueue();
    MediaPlayer::Pause();
    Drain();
    EXPECT_TRUE(queue->IsPaused());
    MediaPlayer::Resume();
    Drain();
    EXPECT_TRUE(queue->IsRunning());
    Play(12);  // three times through the song: it repeats
    EXPECT_TRUE(queue->IsRunning());

    MediaPlayer::IsRepeating(false);
    // Eight buffers are two passes of the four-buffer song: enough to finish the pass under way
    // and run the queue dry.
    Play(8);
    EXPECT_FALSE(queue->IsRunning());
    MediaPlayer::ResumeAfterActivation();  // not repeating: stays finished
    Drain();
    EXPECT_FALSE(queue->IsRunning());
    // The flag is read when the call is made, so a song that has already finished starts again.
    MediaPlayer::IsRepeating(true);
    MediaPlayer::ResumeAfterActivation();
    Drain();
    EXPECT_TRUE(queue->IsRunning());
}

}  // namespace
