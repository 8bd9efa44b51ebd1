#include "AudioTestSupport.h"

#include "framework/audio/InternalSoundEffectInstance.h"
#include "framework/audio/SoundEffect.h"
#include "framework/audio/SoundEffectInstance.h"
#include "framework/core/Exceptions.h"

#include <fstream>
#include <thread>

namespace {

using namespace Corbel::Framework;
using namespace Corbel::Framework::Audio;
using namespace AudioTest;

struct SizeCase {
    double SampleRate;
    std::uint32_t FramesPerPacket;
    std::uint32_t MaxPacket;
    std::int32_t BufferSize;
    std::int32_t PacketsPerRead;
};

TEST(SoundEffectBufferSize, HalfASecondWithinLimits) {
    const SizeCase cases[] = {
        {44100, 1024, 1000, 21533, 21},     // compressed: 43.066 packets a second
        {44100, 1, 4, 88200, 22050},        // 16-bit stereo PCM
        {0, 0, 400000, 400000, 1},          // one packet larger than the cap stays whole
        {0, 0, 100, 0x50000, 3276},         // unknown packet length: the cap
        {1000, 1, 2, 0x4000, 8192},         // 1,000 bytes: raised to the floor
        {48000, 1, 32, 0x50000, 10240},     // 768,000 bytes: capped
    };
    for (const SizeCase& c : cases) {
        Platform::AudioStreamFormat format;
        format.SampleRate = c.SampleRate;
        format.FramesPerPacket = c.FramesPerPacket;
        const auto sizes = SoundEffect::CalculateBufferSize(format, c.MaxPacket, 0.5);
        EXPECT_EQ(sizes.BufferSize, c.BufferSize) << c.SampleRate << " Hz, " << c.MaxPacket << " bytes";
        EXPECT_EQ(sizes.PacketsPerRead, c.PacketsPerRead) << c.SampleRate << " Hz, " << c.MaxPacket << " bytes";
    }
}

class SoundEffectTest : public AudioFixture {};

TEST_F(SoundEffectTest, UnloadableFilesAreContentLoadErrors) {
    const std::string text = TempPath("text.wav");
    std::ofstream(text) << "not a sound";
    const std::string empty = TempPath("empty.wav");
    SoundMaker::Write(empty, {});
    for (const std::string& path : {TempPath("missing.wav"), text, empty}) {
        try {
            SoundEffect effect(path, false);
            ADD_FAILURE() << path << " loaded";
        } catch (const Content::ContentLoadException& error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    }
}

TEST_F(SoundEffectTest, MeasuresTheFileAndPreparesOneInstance) {
    const auto created = Platform::AudioOutput::QueuesCreated();
    SoundEffect effect(Tone("short.wav", 0.1), false);
    const auto& source = *effect.Source();
    EXPECT_EQ(source.BufferSize, 22050);  // 22,050 Hz x 0.5 s x 2 bytes
    EXPECT_EQ(source.PacketsPerRead, 11025);
    EXPECT_FALSE(source.VariablePackets);
    Drain();
    EXPECT_EQ(Platform::AudioOutput::QueuesCreated(), created + 1);
    const auto queue = NewestQueue();
    EXPECT_EQ(queue->CodecPolicy(), Platform::kAudioQueueCodecPolicyPreferSoftware);
    EXPECT_EQ(queue->EnqueuedCount(), 1u);  // primed with the whole (short) file

    SoundEffect music(Tone("short.wav", 0.1), true);
    Drain();
    EXPECT_EQ(Platform::AudioOutput::QueuesCreated(), created + 1);  // music prepares none
}

TEST_F(SoundEffectTest, PoolReusesOnlyTheOldestFinishedInstance) {
    SoundEffect effect(Tone("short.wav", 0.1), false);
    Drain();
    const auto created = Platform::AudioOutput::QueuesCreated();
    for (int i = 0; i < 3; ++i) effect.Play();
    Drain();
    EXPECT_EQ(Platform::AudioOutput::QueuesCreated(), created + 2);  // the first was ready
    EXPECT_EQ(effect.PoolSize(), 3u);
    EXPECT_EQ(RunningQueues(), 3);

    Play(3);  // one buffer, then the queues run dry and stop
    EXPECT_EQ(RunningQueues(), 0);

    effect.Play();
    Drain();
    EXPECT_EQ(Platform::AudioOutput::QueuesCreated(), created + 2);
    EXPECT_EQ(effect.PoolSize(), 3u);
    EXPECT_EQ(RunningQueues(), 1);
    Play(3);

    // While the oldest still plays, a new instance is made.
    effect.Play();
    effect.Play();
    Drain();
    EXPECT_EQ(Platform::AudioOutput::QueuesCreated(), created + 2);  // the oldest two had finished
    effect.Play();
    effect.Play();
    Drain();
    EXPECT_EQ(Platform::AudioOutput::QueuesCreated(), created + 3);
    EXPECT_EQ(effect.PoolSize(), 4u);
    effect.Dispose();
    effect.Dispose();
    EXPECT_TRUE(effect.IsDisposed());
    EXPECT_THROW(effect.Play(), ObjectDisposedException);
}

TEST_F(SoundEffectTest, VolumeClampsAndLoopingChangesOnly) {
    SoundEffect effect(Tone("short.wav", 0.1), false);
    SoundEffectInstance instance(effect, false);
    Drain();
    const auto queue = NewestQueue();
    for (auto [given, stored] : {std::pair{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}}) {
        instance.Volume(given);
        EXPECT_EQ(instance.Volume(), stored);
        Drain();
        EXPECT_EQ(queue->Volume(), stored);
    }
    EXPECT_FALSE(instance.IsLooped());
    instance.IsLooped(true);
    EXPECT_TRUE(instance.IsLooped());

    instance.Dispose();
    instance.Dispose();
    EXPECT_THROW(instance.Play(), ObjectDisposedException);
    EXPECT_THROW(instance.Volume(0.5f), ObjectDisposedException);
    EXPECT_THROW((void)instance.State(), ObjectDisposedException);
}

TEST_F(SoundEffectTest, PlayPauseStopStates) {
    SoundEffect effect(Tone("long.wav", 2.0), false);  // four buffers of audio
    SoundEffectInstance instance(effect, false);
    Drain();
    EXPECT_EQ(instance.State(), SoundState::Stopped);
    instance.Play();
    Drain();
    EXPECT_EQ(instance.State(), SoundState::Playing);
    Play(1);
    instance.Pause();
    Drain();
    EXPECT_EQ(instance.State(), SoundState::Paused);
    instance.Resume();
    Drain();
    EXPECT_EQ(instance.State(), SoundState::Playing);

    const auto queue = instance.Internal()->Queue();
    instance.Stop();
    Drain();
    EXPECT_EQ(instance.State(), SoundState::Stopped);
    EXPECT_EQ(queue->EnqueuedCount(), 3u);  // primed again from the start
    const auto before = queue->BytesPlayed();
    instance.Play();
    Play(6);  // 2 s of audio is four buffers; the queue then runs dry
    EXPECT_EQ(queue->BytesPlayed() - before, 88200u);
    EXPECT_EQ(instance.State(), SoundState::Stopped);
    EXPECT_TRUE(instance.IsFinished());
}

TEST_F(SoundEffectTest, LoopingWrapsWithoutStopping) {
    SoundEffect effect(Tone("short.wav", 0.1), false);
    SoundEffectInstance instance(effect, false);
    instance.IsLooped(true);
    instance.Play();
    Play(10);
    EXPECT_EQ(instance.State(), SoundState::Playing);
    EXPECT_GE(instance.Internal()->Queue()->BytesPlayed(), 8 * 4410u);
    instance.IsLooped(false);
    Play(6);
    EXPECT_EQ(instance.State(), SoundState::Stopped);
    EXPECT_TRUE(instance.IsFinished());
}

TEST_F(SoundEffectTest, ReadErrorStopsTheInstance) {
    SoundEffect effect(Tone("long.wav", 2.0), false);
    SoundEffectInstance instance(effect, false);
    Drain();
    effect.Source()->File->FailReadsFrom(0);
    instance.Play();
    Play(6);  // the three primed buffers play out
    EXPECT_EQ(instance.State(), SoundState::Stopped);
    EXPECT_TRUE(instance.IsFinished());
    EXPECT_EQ(instance.Internal()->Queue()->BytesPlayed(), 3 * 22050u);
    effect.Source()->File->FailReadsFrom(-1);
}

// Buffer callbacks arrive on another thread while the game thread posts: every command still takes effect in
// the order posted (the last stop and the last volume hold, and a looped instance stopped stays silent), and under
// ThreadSanitizer the two never touch an instance at the same time.
TEST_F(SoundEffectTest, CallbacksAndCommandsDoNotRace) {
    SoundEffect effect(Tone("short.wav", 0.1), false);
    SoundEffectInstance looped(effect, false);
    looped.IsLooped(true);
    looped.Play();
    std::thread output([] {
        for (int i = 0; i < 300; ++i) Platform::AudioOutput::CompleteBuffers();
    });
    for (int i = 0; i < 100; ++i) {
        effect.Play(float(i % 10) / 10.0f, 0, 0);
        looped.Volume(float(i % 3) / 2.0f);
        if (i % 7 == 0) looped.Stop();
        if (i % 7 == 3) looped.Play();
        (void)looped.State();
    }
    output.join();
    Drain();
    EXPECT_EQ(looped.State(), SoundState::Stopped);  // stopped at i = 98, after its last play at i = 94
    EXPECT_FLOAT_EQ(looped.Volume(), 0.0f);          // set at i = 99
    const auto played = looped.Internal()->Queue()->BytesPlayed();
    Play(4);
    EXPECT_EQ(looped.State(), SoundState::Stopped);
    EXPECT_EQ(looped.Internal()->Queue()->BytesPlayed(), played);
}

}  // namespace
