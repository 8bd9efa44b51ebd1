/*
 * Runs posted jobs on one detached thread, which the first Post starts and a mutex-guarded deque
 * feeds.
 */
#include "platform/image/ImageDecodeQueue.h"

#include <thread>
#include <utility>

namespace Platform {

ImageDecodeQueue& ImageDecodeQueue::Shared() {
    // Never destroyed: a job may still run while the process exits.
    static ImageDecodeQueue* queue = new ImageDecodeQueue();
    return *queue;
}

void ImageDecodeQueue::Post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (!started_) {
        std::thread([this] { Run(); }).detach();
        started_ = true;
    }
    posted_.notify_one();
}

void ImageDecodeQueue::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        posted_.wait(lock, [this] { return !jobs_.empty(); });
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        // The job runs without the lock, so Post need not wait for a decode and a job may itself
        // post another.
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace Platform
