#pragma once
// Shared set-up for the audio tests: the manual output clock, generated sound files and a way to
// wait for the audio worker.
#include "framework/audio/AudioCommandQueue.h"
#include "framework/audio/AudioSessionManager.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioQueue.h"
#include "platform/audio/AudioSession.h"
#include "tools/soundmaker/SoundMaker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

namespace AudioTest {

inline std::string TempPath(const std::string& name) {
    return (std::filesystem::path(testing::TempDir()) / ("framework_audio_" + name)).string();
}

// A mono 22,050 Hz tone: 0.5 s fills one queue buffer (22,050 bytes).
inline std::string Tone(const std::string& name, double seconds) {
    const std::string path = TempPath(name);
    if (!std::filesystem::exists(path)) SoundMaker::Write(path, {{440.0, seconds}});
    return path;
}

// Returns once the worker has run everything posted before, `rounds` times over
// (a command posted by a command needs one more round).
inline void Drain(int rounds = 1) {
    for (int i = 0; i < rounds; ++i) {
        std::promise<void> done;
        auto finished = done.get_future();
        Corbel::Framework::Audio::AudioCommandQueue::Post(
            {nullptr, [&done](Corbel::Framework::Audio::InternalSoundEffectInstance*, float) { done.set_value(); }});
        finished.wait();
    }
}

// Holds the worker in a command of its own until released (or dropped): what is posted meanwhile waits behind it.
class WorkerHold {
public:
    WorkerHold() {
        Corbel::Framework::Audio::AudioCommandQueue::Post(
            {nullptr, [this, released = release_.get_future().share()](Corbel::Framework::Audio::InternalSoundEffectInstance*,
                                                                       float) {
                 released.wait();
                 left_.set_value();
             }});
    }
    ~WorkerHold() { Release(); }
    WorkerHold(const WorkerHold&) = delete;
    WorkerHold& operator=(const WorkerHold&) = delete;
    // Lets the worker go on, and returns once it has left the hold.
    void Release() {
        if (released_) return;
        released_ = true;
        release_.set_value();
        left_.get_future().wait();
    }

private:
    std::promise<void> release_, left_;
    bool released_ = false;
};

// Lets the output play `steps` buffers, the worker refilling after each.
inline void Play(int steps) {
    for (int i = 0; i < steps; ++i) {
        Platform::AudioOutput::CompleteBuffers();
        Drain();
    }
}

inline std::shared_ptr<Platform::AudioQueue> NewestQueue() {
    auto queues = Platform::AudioOutput::LiveQueues();
    return queues.empty() ? nullptr : queues.back();
}

inline int RunningQueues() {
    int running = 0;
    for (const auto& q : Platform::AudioOutput::LiveQueues()) running += q->IsRunning() ? 1 : 0;
    return running;
}

class AudioFixture : public testing::Test {
protected:
    void SetUp() override {
        Platform::AudioOutput::SetMode(Platform::AudioOutput::Mode::Manual);
        Platform::AudioSession::SetOtherAudioPlaying(false);
        Platform::AudioSession::FailCategoryChanges(false);
        Corbel::Framework::Audio::AudioSessionManager::Setup();
        Drain();
        liveAtStart_ = Platform::AudioOutput::LiveQueues().size();
    }
    void TearDown() override {
        Drain(2);
        EXPECT_EQ(Platform::AudioOutput::LiveQueues().size(), liveAtStart_) << "a queue outlived its test";
    }
    std::size_t liveAtStart_ = 0;
};

}  // namespace AudioTest
