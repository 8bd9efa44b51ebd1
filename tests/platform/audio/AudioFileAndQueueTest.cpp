/*
 * Exercises the audio layer from decoded files up to the mixed output. SoundMaker writes test
 * tones to temporary files, and AudioFile reads them back as 16-bit PCM packets. The queue tests
 * put AudioOutput in manual mode, where buffers complete only as CompleteBuffers is called, so
 * each state change can be checked step by step without a sound device. One test plays through the
 * dummy device in a child process, and the mix tests pull blocks from AudioOutput::Mix or drive
 * MixLimiter directly. The output mode and the session are static state shared by the tests, so a
 * test sets the mode it needs before it makes queues.
 */
#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioQueue.h"
#include "platform/audio/AudioSession.h"
#include "platform/audio/MixLimiter.h"
#include "tools/soundmaker/GameSounds.h"
#include "tools/soundmaker/SoundMaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

using namespace Platform;

// The prefix keeps these files apart from those of other tests in the same directory. Files stay
// there after a run, so no test may ever write "missing.wav", which has to be absent.
std::string TempPath(const std::string& name) {
    return (std::filesystem::path(testing::TempDir()) / ("platform_audio_" + name)).string();
}

// The parameter is the file extension, the only thing that differs from one run of the test to the
// next.
class AudioFileTest : public testing::TestWithParam<const char*> {};

// Two channels of 16 bits make a packet of one frame and 4 bytes, whatever the container. 0.1 s at
// 22050 Hz is 2205 frames; the count may be off by two, so later checks go by PacketCount() and
// not by 2205.
TEST_P(AudioFileTest, ReadsEveryContainerAsPcm16) {
    const std::string path = TempPath(std::string("tone.") + GetParam());
    SoundMaker::Options options;
    options.SampleRate = 22050;
    options.Channels = 2;
    SoundMaker::Write(path, {{440.0, 0.1}}, options);

    auto file = AudioFile::OpenForReading(path);
    ASSERT_NE(file, nullptr);
    const AudioStreamFormat& f = file->DataFormat();
    EXPECT_EQ(f.SampleRate, 22050.0);
    EXPECT_EQ(f.FormatId, kAudioFormatLinearPCM);
    EXPECT_EQ(f.ChannelsPerFrame, 2u);
    EXPECT_EQ(f.FramesPerPacket, 1u);
    EXPECT_EQ(f.BytesPerPacket, 4u);
    EXPECT_EQ(file->MaximumPacketSize(), 4u);
    EXPECT_NEAR(double(file->PacketCount()), 2205.0, 2.0);

    // Read the whole file in two pieces, then again from the start.
    std::vector<std::int16_t> samples(2 * 4000);
    // The packet count goes both ways: the number wanted going in, the number read coming out. It
    // must be set again before every call. Here 1000 packets of 4 bytes give 4000 bytes.
    std::uint32_t packets = 1000, bytes = 0;
    ASSERT_EQ(file->ReadPackets(0, packets, samples.data(), bytes, nullptr), kAudioOk);
    EXPECT_EQ(packets, 1000u);
    EXPECT_EQ(bytes, 4000u);
    // Asks for more than is left: of about 2205 packets some 1205 remain after the first 1000, and
    // the call succeeds with just those.
    packets = 4000;
    std::vector<AudioPacketDescription> descriptions(4000);
    ASSERT_EQ(file->ReadPackets(1000, packets, samples.data(), bytes, descriptions.data()), kAudioOk);
    EXPECT_EQ(std::int64_t(packets), file->PacketCount() - 1000);
    // Offsets count from the start of the caller's buffer, not of the file: this read began at
    // packet 1000, yet its second packet starts at byte 4.
    EXPECT_EQ(descriptions[1].StartOffset, 4);
    // A read at the very end is no error: it succeeds with zero packets, which is how a caller
    // knows the file is over. Reading from 0 afterwards works again.
    packets = 10;
    ASSERT_EQ(file->ReadPackets(file->PacketCount(), packets, samples.data(), bytes, nullptr), kAudioOk);
    EXPECT_EQ(packets, 0u);
    packets = 10;
    ASSERT_EQ(file->ReadPackets(0, packets, samples.data(), bytes, nullptr), kAudioOk);
    EXPECT_EQ(packets, 10u);
}

INSTANTIATE_TEST_SUITE_P(Containers, AudioFileTest, testing::Values("wav", "aiff", "caf", "ogg"));

// A file that can't be opened or decoded gives null, and the status argument may be left out. A
// sound file with no samples does open, but its largest packet is 0 bytes, so a caller must not
// divide by that size.
TEST(AudioFile, MissingUndecodableAndEmptyFiles) {
    AudioStatus status = kAudioOk;
    EXPECT_EQ(AudioFile::OpenForReading(TempPath("missing.wav"), &status), nullptr);
    EXPECT_NE(status, kAudioOk);

    const std::string text = TempPath("text.wav");
    std::ofstream(text) << "not a sound";
    EXPECT_EQ(AudioFile::OpenForReading(text), nullptr);

    const std::string empty = TempPath("empty.wav");
    SoundMaker::Write(empty, {});
    auto file = AudioFile::OpenForReading(empty);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->MaximumPacketSize(), 0u);
}

TEST(AudioFile, InjectedReadFailure) {
    const std::string path = TempPath("fail.wav");
    SoundMaker::Write(path, {{440.0, 0.1}});
    auto file = AudioFile::OpenForReading(path);
    ASSERT_NE(file, nullptr);
    file->FailReadsFrom(100);
    std::vector<std::int16_t> samples(200);
    std::uint32_t packets = 100, bytes = 0;
    EXPECT_EQ(file->ReadPackets(0, packets, samples.data(), bytes, nullptr), kAudioOk);
    // Packets 50 to 149 reach past the failure point at 100. The whole read fails and reports 0
    // packets, although the first 50 lie before that point.
    packets = 100;
    EXPECT_NE(file->ReadPackets(50, packets, samples.data(), bytes, nullptr), kAudioOk);
    EXPECT_EQ(packets, 0u);
}

// One channel of 16 bits is 2 bytes a frame, and a packet is one frame. A caller that changes the
// channel count must also set both byte sizes.
AudioStreamFormat Mono16(double rate = 22050) {
    AudioStreamFormat f;
    f.SampleRate = rate;
    f.FormatId = kAudioFormatLinearPCM;
    f.ChannelsPerFrame = 1;
    f.BitsPerChannel = 16;
    f.BytesPerFrame = 2;
    f.BytesPerPacket = 2;
    f.FramesPerPacket = 1;
    return f;
}

// The completion callback only records the buffer and never enqueues it again, so a queue runs dry
// once its buffers are used up.
class ManualQueueTest : public testing::Test {
protected:
    void SetUp() override { AudioOutput::SetMode(AudioOutput::Mode::Manual); }

    // Called by each test and not by SetUp. Each buffer is marked as full with 64 bytes, since a
    // buffer of size 0 would be refused.
    void MakeQueue() {
        queue = AudioQueue::NewOutput(Mono16(), [this](AudioQueueBuffer* b) { completed.push_back(b); });
        ASSERT_NE(queue, nullptr);
        queue->SetRunningListener([this](bool running) { runningChanges.push_back(running); });
        for (auto& b : buffers) {
            ASSERT_EQ(queue->AllocateBuffer(64, &b), kAudioOk);
            b->AudioDataByteSize = 64;
        }
    }
    // Both callbacks capture the fixture, so the queue is disposed before the members they write
    // to are destroyed. The pointer is null when a test has already disposed of its queue and let
    // it go.
    void TearDown() override {
        if (queue) queue->Dispose();
    }

    std::shared_ptr<AudioQueue> queue;
    AudioQueueBuffer* buffers[2]{};
    std::vector<AudioQueueBuffer*> completed;
    std::vector<bool> runningChanges;
};

// One CompleteBuffers call finishes one buffer of the queue, though two are waiting, and a stopped
// or paused queue finishes none. Pausing keeps the second buffer for the next Start. Two buffers
// of 64 bytes make the 128 bytes played.
TEST_F(ManualQueueTest, BuffersCompleteInOrderOnlyWhileRunning) {
    MakeQueue();
    ASSERT_EQ(queue->EnqueueBuffer(buffers[0], 0, nullptr), kAudioOk);
    ASSERT_EQ(queue->EnqueueBuffer(buffers[1], 0, nullptr), kAudioOk);
    EXPECT_EQ(queue->EnqueueBuffer(buffers[0], 0, nullptr), kAudioQueueBufferEnqueuedTwice);
    EXPECT_EQ(AudioOutput::CompleteBuffers(), 0);  // not started

    ASSERT_EQ(queue->Start(), kAudioOk);
    EXPECT_TRUE(queue->IsRunning());
    EXPECT_EQ(AudioOutput::CompleteBuffers(), 1);
    ASSERT_EQ(queue->Pause(), kAudioOk);
    EXPECT_FALSE(queue->IsRunning());
    EXPECT_TRUE(queue->IsPaused());
    EXPECT_EQ(AudioOutput::CompleteBuffers(), 0);
    queue->Start();
    EXPECT_EQ(AudioOutput::CompleteBuffers(), 1);
    EXPECT_EQ(completed, (std::vector<AudioQueueBuffer*>{buffers[0], buffers[1]}));
    EXPECT_EQ(queue->BytesPlayed(), 128u);
    EXPECT_EQ(runningChanges, (std::vector<bool>{true, false, true}));
}

TEST_F(ManualQueueTest, StopLaterPlaysOutStopNowDrops) {
    MakeQueue();
    queue->EnqueueBuffer(buffers[0], 0, nullptr);
    queue->Start();
    // A deferred stop leaves the queue running while buffers remain. The first pass completes the
    // last buffer; only the next one, finding nothing, stops the queue and tells the listener.
    queue->Stop(false);
    EXPECT_TRUE(queue->IsRunning());
    EXPECT_EQ(AudioOutput::CompleteBuffers(), 1);
    EXPECT_TRUE(queue->IsRunning());
    AudioOutput::CompleteBuffers();  // ran dry: stops
    EXPECT_FALSE(queue->IsRunning());
    EXPECT_EQ(runningChanges, (std::vector<bool>{true, false}));

    queue->EnqueueBuffer(buffers[0], 0, nullptr);
    queue->EnqueueBuffer(buffers[1], 0, nullptr);
    queue->Start();
    queue->Stop(true);
    EXPECT_EQ(queue->EnqueuedCount(), 0u);
    EXPECT_FALSE(queue->IsBufferEnqueued(buffers[1]));
    EXPECT_EQ(completed.size(), 1u);  // dropped buffers are not handed back
}

// A buffer must come from the queue's own AllocateBuffer and hold at least one byte.
TEST_F(ManualQueueTest, RejectsForeignEmptyAndDisposedUse) {
    MakeQueue();
    AudioQueueBuffer stranger;
    stranger.AudioDataByteSize = 4;
    EXPECT_EQ(queue->EnqueueBuffer(&stranger, 0, nullptr), kAudioQueueInvalidBuffer);
    buffers[0]->AudioDataByteSize = 0;
    EXPECT_EQ(queue->EnqueueBuffer(buffers[0], 0, nullptr), kAudioQueueBufferEmpty);

    AudioStreamFormat floatFormat = Mono16();
    floatFormat.BitsPerChannel = 32;
    EXPECT_EQ(AudioQueue::NewOutput(floatFormat, nullptr), nullptr);

    // The mix turns the volume into an integer level: NaN must not get there.
    EXPECT_EQ(queue->SetVolume(std::numeric_limits<float>::quiet_NaN()), kAudioOk);
    EXPECT_EQ(queue->Volume(), 0.0f);

    const auto live = AudioOutput::LiveQueues().size();
    // Disposing takes the queue off the live list, but the shared pointer keeps the object, so a
    // late Start gets an error status. The pointer is then reset so that TearDown doesn't dispose
    // of it a second time.
    queue->Dispose();
    EXPECT_EQ(AudioOutput::LiveQueues().size(), live - 1);
    EXPECT_EQ(queue->Start(), kAudioQueueDisposed);
    queue.reset();
}

TEST_F(ManualQueueTest, InjectedStartFailuresAndInterruption) {
    MakeQueue();
    queue->EnqueueBuffer(buffers[0], 0, nullptr);
    // Just one start fails, with the status given here. The enqueued buffer survives the failure,
    // so a plain retry plays it.
    AudioOutput::FailNextStarts(1, kAudioHardwareInUse);
    EXPECT_EQ(queue->Start(), kAudioHardwareInUse);
    EXPECT_FALSE(queue->IsRunning());
    EXPECT_EQ(queue->Start(), kAudioOk);

    AudioSession::BeginInterruption();  // suspends, keeps the buffers
    EXPECT_FALSE(queue->IsRunning());
    EXPECT_EQ(queue->EnqueuedCount(), 1u);
    queue->Start();
    EXPECT_EQ(AudioOutput::CompleteBuffers(), 1);
}

// The device path converts every channel count the converter takes; frames must reach it whole.
TEST(AudioDeviceOutput, PlaysEveryByteOfMultiChannelBuffers) {
    // The threadsafe style runs the test binary afresh for the child instead of going on in a
    // fork, which matters where threads are in use.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports by exit code: 2 when a queue or buffer can't be made, 3 when playback
    // doesn't finish in 20 seconds, otherwise the number of channel counts that lost bytes. Only 0
    // passes.
    EXPECT_EXIT(
        {
            AudioOutput::SetMode(AudioOutput::Mode::Dummy);
            int failures = 0;
            for (std::uint32_t channels : {1u, 3u, 6u, 8u}) {
                AudioStreamFormat format = Mono16();
                format.ChannelsPerFrame = channels;
                format.BytesPerFrame = format.BytesPerPacket = 2 * channels;
                // Declared before the queue, so these outlive it: its callback refers to all
                // three.
                std::mutex mutex;
                std::condition_variable played;
                bool done = false;
                auto queue = AudioQueue::NewOutput(format, [&](AudioQueueBuffer*) {
                    std::lock_guard lock(mutex);
                    done = true;
                    played.notify_all();
                });
                AudioQueueBuffer* buffer = nullptr;
                const std::uint32_t bytes = 1000 * format.BytesPerFrame;
                if (!queue || queue->AllocateBuffer(bytes, &buffer) != kAudioOk) std::exit(2);
                buffer->AudioDataByteSize = bytes;
                queue->EnqueueBuffer(buffer, 0, nullptr);
                queue->Start();
                std::unique_lock lock(mutex);
                // The predicate covers a callback that came before the wait began; without it that
                // notification would be missed.
                if (!played.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) std::exit(3);
                lock.unlock();
                if (queue->BytesPlayed() != bytes) {
                    std::fprintf(stderr, "%u channels: %llu of %u bytes\n", channels,
                                 static_cast<unsigned long long>(queue->BytesPlayed()), bytes);
                    ++failures;
                }
                queue->Dispose();
            }
            std::exit(failures);
        },
        testing::ExitedWithCode(0), "");
}

// The loudest the game plays: every effect and every song at once, each at full volume, mixed as the device
// mixes them. No sample of the mix sits at full scale, and the mix is still loud (turned down only as far as
// it must be).
TEST(AudioMix, EverySoundAtOnceNeverReachesFullScale) {
    AudioOutput::SetMode(AudioOutput::Mode::Manual);
    constexpr int Rate = 22050;
    std::vector<std::vector<float>> sounds;
    for (const SoundMaker::Effect& effect : SoundMaker::GameEffects()) sounds.push_back(SoundMaker::Render(effect.Voices, Rate));
    for (int theme = 0; theme <= 5; ++theme) sounds.push_back(SoundMaker::RenderSong(theme, Rate));
    std::vector<std::shared_ptr<AudioQueue>> queues;
    // Queues are mono at 22050 Hz, so two seconds are at most 44100 frames or 88200 bytes.
    for (const auto& sound : sounds) {
        // The first two seconds of each.
        const std::uint32_t frames = std::uint32_t(std::min<size_t>(sound.size(), 2 * Rate));
        auto queue = AudioQueue::NewOutput(Mono16(Rate), [](AudioQueueBuffer*) {});
        ASSERT_NE(queue, nullptr);
        AudioQueueBuffer* buffer = nullptr;
        ASSERT_EQ(queue->AllocateBuffer(2 * frames, &buffer), kAudioOk);
        auto* pcm = static_cast<std::int16_t*>(buffer->AudioData);
        // Clamping comes first, as a sample beyond 1.0 would overflow 16 bits. A single sound may
        // still hold 32767, so the inputs can be at full scale even though the mix must not be.
        for (std::uint32_t i = 0; i < frames; ++i) pcm[i] = std::int16_t(std::lround(std::clamp(sound[i], -1.0f, 1.0f) * 32767.0f));
        buffer->AudioDataByteSize = 2 * frames;
        ASSERT_EQ(queue->EnqueueBuffer(buffer, 0, nullptr), kAudioOk);
        ASSERT_EQ(queue->SetVolume(1.0f), kAudioOk);
        ASSERT_EQ(queue->Start(), kAudioOk);
        queues.push_back(queue);
    }
    std::vector<std::uint8_t> block(4096);
    long samples = 0, fullScale = 0, peak = 0;
    // Taken as 16-bit stereo at 44100 Hz, a block of 4096 bytes is 1024 frames. The 86 blocks make
    // 88064 frames, just short of the two seconds enqueued.
    for (int i = 0; i < 2 * 44100 / 1024; ++i) {
        AudioOutput::Mix(block.data(), int(block.size()));
        for (size_t at = 0; at < block.size(); at += 2) {
            std::int16_t sample;
            std::memcpy(&sample, block.data() + at, 2);
            ++samples;
            if (sample == 32767 || sample == -32768) ++fullScale;
            peak = std::max(peak, std::labs(long(sample)));
        }
    }
    for (const auto& queue : queues) queue->Dispose();
    EXPECT_EQ(fullScale, 0) << "of " << samples << " samples";
    // Half of full scale. Without this check, a mix turned down to near silence would pass.
    EXPECT_GT(peak, 16384);
}

// The limiter: a block under the ceiling passes unchanged; a louder one is turned down at once, none of it past
// the ceiling; the gain comes back up over the release time, never past what a block allows.
TEST(AudioMix, TheLimiterTurnsDownOnlyWhatWouldPassTheCeiling) {
    MixLimiter limiter(44100, 2);
    std::vector<std::int32_t> sum(2048);
    std::vector<std::int16_t> out(sum.size());
    for (size_t i = 0; i < sum.size(); ++i) sum[i] = std::int32_t(i % 2 ? -20000 : 20000);
    limiter.Limit(sum.data(), out.data(), int(sum.size()));
    EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.end()), std::vector<std::int16_t>(sum.begin(), sum.end()));
    // 90000 doesn't fit in 16 bits, which is why the sum is held in 32. The gain has to reach
    // Ceiling / 90000 within this same block, as its first samples are already too loud.
    for (size_t i = 0; i < sum.size(); ++i) sum[i] = std::int32_t(i % 2 ? -90000 : 90000);
    limiter.Limit(sum.data(), out.data(), int(sum.size()));
    for (const std::int16_t sample : out) EXPECT_LE(std::abs(int(sample)), int(MixLimiter::Ceiling));
    EXPECT_NEAR(limiter.Gain(), MixLimiter::Ceiling / 90000.0f, 1e-4f);
    // Quiet again: back up by a share of the way per block, all of the way after the release time.
    for (size_t i = 0; i < sum.size(); ++i) sum[i] = std::int32_t(i % 2 ? -1000 : 1000);
    limiter.Limit(sum.data(), out.data(), int(sum.size()));
    const float once = limiter.Gain();
    EXPECT_GT(once, MixLimiter::Ceiling / 90000.0f);
    EXPECT_LT(once, 1.0f);
    // With the quiet block before, 13 blocks of 1024 stereo frames, about 0.3 s at 44100 Hz.
    for (int block = 0; block < 12; ++block) limiter.Limit(sum.data(), out.data(), int(sum.size()));
    EXPECT_GT(limiter.Gain(), 0.99f);
    // Coming back up, a loud block still never passes the ceiling.
    for (size_t i = 0; i < sum.size(); ++i) sum[i] = std::int32_t(i % 2 ? -40000 : 40000);
    limiter.Limit(sum.data(), out.data(), int(sum.size()));
    for (const std::int16_t sample : out) EXPECT_LE(std::abs(int(sample)), int(MixLimiter::Ceiling));
}

TEST(AudioOutputClock, ManualSleepOnlyCounts) {
    AudioOutput::SetMode(AudioOutput::Mode::Manual);
    // The total carries over from earlier sleeps, so only the difference is checked.
    const auto before = AudioOutput::ManualTimeSlept();
    AudioOutput::Sleep(std::chrono::milliseconds(10));
    AudioOutput::Sleep(std::chrono::milliseconds(10));
    EXPECT_EQ((AudioOutput::ManualTimeSlept() - before).count(), 20);
}

TEST(AudioSessionStandIn, CategoryFailuresAndActivation) {
    EXPECT_EQ(AudioSession::Initialize(), kAudioOk);
    EXPECT_EQ(AudioSession::SetCategory(kAudioSessionCategoryAmbientSound), kAudioOk);
    EXPECT_EQ(AudioSession::Category(), kAudioSessionCategoryAmbientSound);
    // A refused change leaves the earlier category in force. The switch is static and must be
    // turned off again, or later changes would fail too.
    AudioSession::FailCategoryChanges(true);
    EXPECT_NE(AudioSession::SetCategory(kAudioSessionCategorySoloAmbientSound), kAudioOk);
    EXPECT_EQ(AudioSession::Category(), kAudioSessionCategoryAmbientSound);
    AudioSession::FailCategoryChanges(false);
    EXPECT_EQ(AudioSession::SetActive(true), kAudioOk);
    EXPECT_TRUE(AudioSession::IsActive());
}

}  // namespace
