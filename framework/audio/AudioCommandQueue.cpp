/*
 * Passes audio commands from the calling threads to a single worker through a mutex-guarded deque
 * and a condition variable. The static functions share one lazily built worker, whose loop pops a
 * command, runs it and logs a thrown std::exception. A process-wide flag, set at shutdown, is
 * tested before the worker is touched. State reads skip the queue and ask the instance directly.
 */
#include "framework/audio/AudioCommandQueue.h"

#include "framework/audio/InternalSoundEffectInstance.h"
#include "framework/core/Exceptions.h"
#include "platform/audio/AudioOutput.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace Corbel::Framework::Audio {

namespace {

// Trivially destructible, so posts made while statics are torn down still find it.
std::atomic<bool> shutDown{false};

class Worker {
public:
    Worker() {
        // What the commands use must outlive the worker: build it first.
        Platform::AudioOutput::GetMode();
        // The count is discarded: the call constructs the registry, so static destruction reaches
        // it only after the worker is joined.
        InternalSoundEffectInstance::RegisteredCount();
        thread_ = std::thread([this] { Loop(); });
    }

    ~Worker() {
        if (!shutDown.load()) Shutdown();
        // Shutdown does not wait, and destroying a joinable std::thread would terminate the
        // process.
        if (thread_.joinable()) thread_.join();
    }

    void Post(AudioCommand command) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(command));
        }
        wake_.notify_one();
    }

    void Shutdown() {
        {
            std::lock_guard lock(mutex_);
            stopRequested_ = true;
        }
        // Wakes a worker waiting on an empty queue, which would not otherwise see the stop
        // request.
        Post({nullptr, AudioCommands::NoOp, 0.0f});
        shutDown.store(true);
    }

private:
    void Loop() {
        for (;;) {
            AudioCommand command;
            {
                std::unique_lock lock(mutex_);
                if (stopRequested_) return;
                wake_.wait(lock, [this] { return !queue_.empty(); });
                command = std::move(queue_.front());
                queue_.pop_front();
            }
            try {
                // Runs with the queue's mutex released, so a command may post another, as the
                // interruption retry does, without deadlock.
                if (command.Action) command.Action(command.Instance.get(), command.Value);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "audio: %s\n", error.what());
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<AudioCommand> queue_;
    bool stopRequested_ = false;
    std::thread thread_;
};

Worker& TheWorker() {
    static Worker worker;
    return worker;
}

}  // namespace

void AudioCommandQueue::Post(AudioCommand command) {
    // Once the flag is set the static worker may already be destroyed, so it must not be reached.
    if (shutDown.load()) throw ObjectDisposedException("AudioCommandQueue");
    TheWorker().Post(std::move(command));
}

void AudioCommandQueue::Shutdown() {
    if (shutDown.load()) return;
    TheWorker().Shutdown();
}

bool AudioCommandQueue::IsShutDown() { return shutDown.load(); }

SoundState AudioCommandQueue::GetState(const InternalSoundEffectInstance& instance) { return instance.GetState(); }

void AudioCommandQueue::RestartRegistered() {
    Post({nullptr, [](InternalSoundEffectInstance*, float) { InternalSoundEffectInstance::RestartRegistered(); }, 0.0f});
}

}  // namespace Corbel::Framework::Audio
