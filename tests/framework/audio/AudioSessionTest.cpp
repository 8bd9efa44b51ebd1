/*
 * Drives the audio session, sound effect instances and the command queue through interruptions,
 * busy hardware and shutdown, on an output that the tests step by hand. Calls on an instance take
 * effect once the worker has run their commands, so the tests drain the queue before they read a
 * state. The fixture tests share one process-wide session and output, while the shutdown tests run
 * in a child process because they end it.
 */
#include "AudioTestSupport.h"

#include "framework/audio/InternalSoundEffectInstance.h"
#include "framework/audio/MediaPlayer.h"
#include "framework/audio/SoundEffect.h"
#include "framework/audio/SoundEffectInstance.h"
#include "framework/core/Exceptions.h"

namespace {

using namespace Corbel::Framework;
using namespace Corbel::Framework::Audio;
using namespace AudioTest;

class AudioSessionTest : public AudioFixture {};

TEST_F(AudioSessionTest, CategoryFollowsOtherAudio) {
    for (bool other : {true, false}) {
        // Setup reads this flag, so it has to be set first; the fixture has already run Setup once
        // with false.
        Platform::AudioSession::SetOtherAudioPlaying(other);
        AudioSessionManager::Setup();
        EXPECT_EQ(Platform::AudioSession::Category(), other ? Platform::kAudioSessionCategoryAmbientSound
                                                            : Platform::kAudioSessionCategorySoloAmbientSound);
        EXPECT_EQ(AudioSessionManager::OtherAudioWasPlayingAtStart(), other);
        EXPECT_EQ(Media::MediaPlayer::GameHasControl(), !other);
        EXPECT_TRUE(AudioSessionManager::IsSessionActive());
        EXPECT_TRUE(Platform::AudioSession::IsActive());
    }
    // A refused category change is tolerated: Setup neither throws nor leaves the session
    // inactive. The next fixture set-up turns the refusal off again.
    Platform::AudioSession::FailCategoryChanges(true);
    EXPECT_NO_THROW(AudioSessionManager::Setup());
    EXPECT_TRUE(AudioSessionManager::IsSessionActive());
}

TEST_F(AudioSessionTest, InterruptionRestartsLoopingSoundsRetryingWhileHardwareIsBusy) {
    SoundEffect effect(Tone("long.wav", 2.0), false);
    SoundEffectInstance looped(effect, false);
    SoundEffectInstance once(effect, false);
    // No buffer completes before Play(4) at the end, so neither sound can run out by itself and
    // blur what the interruption did.
    looped.IsLooped(true);
    looped.Play();
    once.Play();
    Drain();
    ASSERT_EQ(looped.State(), SoundState::Playing);

    Platform::AudioSession::BeginInterruption();
    EXPECT_FALSE(AudioSessionManager::IsSessionActive());
    EXPECT_FALSE(Platform::AudioSession::IsActive());
    Drain();
    EXPECT_EQ(looped.State(), SoundState::Stopped);

    // Plays during the interruption: the one-shot is dropped, the looping one waits.
    SoundEffectInstance late(effect, false);
    late.Play();
    Drain();
    EXPECT_TRUE(late.IsFinished());
    EXPECT_EQ(late.State(), SoundState::Stopped);

    const auto slept = Platform::AudioOutput::ManualTimeSlept();
    // The restart and its first retry fail, and the second retry starts the queue. Each retry is
    // posted by the attempt before it, which is why three drain rounds follow.
    Platform::AudioOutput::FailNextStarts(2, Platform::kAudioHardwareInUse);
    Platform::AudioSession::EndInterruption();
    EXPECT_TRUE(AudioSessionManager::IsSessionActive());
    Drain(3);  // restart, then two retries
    EXPECT_EQ((Platform::AudioOutput::ManualTimeSlept() - slept).count(), 20);
    EXPECT_EQ(looped.State(), SoundState::Playing);
    EXPECT_EQ(once.State(), SoundState::Stopped);  // only registered looping sounds come back
    // Four buffers of 0.5 s cover the 2 s tone once, so the restarted sound has to wrap round to
    // keep playing.
    Play(4);
    EXPECT_EQ(looped.State(), SoundState::Playing);
}

TEST_F(AudioSessionTest, RetryEndsWhenTheInstanceIsNoLongerRegistered) {
    SoundEffect effect(Tone("long.wav", 2.0), false);
    SoundEffectInstance looped(effect, false);
    looped.IsLooped(true);
    looped.Play();
    Drain();
    Platform::AudioSession::BeginInterruption();
    Platform::AudioOutput::FailNextStarts(1, Platform::kAudioHardwareInUse);
    // The restart and the stop queue up behind the hold, so the stop (it unregisters) runs before the retry the
    // failed restart posts.
    WorkerHold hold;
    Platform::AudioSession::EndInterruption();
    looped.Stop();
    // Read while the worker is still held, so no wait can slip in before the snapshot.
    const auto slept = Platform::AudioOutput::ManualTimeSlept();
    hold.Release();
    // Three rounds give a further retry time to run and sleep; unchanged slept time shows that
    // none did.
    Drain(3);
    EXPECT_EQ(Platform::AudioOutput::ManualTimeSlept(), slept);
    EXPECT_EQ(looped.State(), SoundState::Stopped);
    EXPECT_EQ(InternalSoundEffectInstance::RegisteredCount(), 0u);
}

TEST(AudioWorker, ShutsDownCleanlyAtExit) {
    // This style runs the test binary afresh for the child instead of carrying on from a fork,
    // which matters when the parent already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit runs the static destructors in reverse order of construction, so one effect goes after
    // the audio statics and the other before them. Code 0 means that both orders end normally.
    EXPECT_EXIT(
        {
            // Made before the audio statics, so released after them at exit.
            static std::unique_ptr<SoundEffect> early;
            Platform::AudioOutput::SetMode(Platform::AudioOutput::Mode::Manual);
            AudioSessionManager::Setup();
            early = std::make_unique<SoundEffect>(Tone("short.wav", 0.1), false);
            static SoundEffect late(Tone("short.wav", 0.1), false);
            early->Play();
            late.Play();
            Drain();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(AudioWorker, PostingAfterShutdownIsAnError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Platform::AudioOutput::SetMode(Platform::AudioOutput::Mode::Manual);
            Drain();
            AudioCommandQueue::Shutdown();
            try {
                // The refusal is thrown to the caller. Code 3 tells it apart from a post that went
                // through, which ends with code 1.
                AudioCommandQueue::Post({nullptr, AudioCommands::NoOp});
            } catch (const ObjectDisposedException&) {
                std::exit(3);
            }
            std::exit(1);
        },
        testing::ExitedWithCode(3), "");
}

}  // namespace
