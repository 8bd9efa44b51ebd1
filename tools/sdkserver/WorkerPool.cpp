/*
 * Runs queued jobs on threads that are started on demand up to a bound and joined at shutdown. One
 * mutex guards the queue, the idle count and the thread list, and is released while a job runs.
 */
#include "tools/sdkserver/WorkerPool.h"

namespace SdkServer {

void WorkerPool::enqueue(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // A notified thread counts as idle until it wakes, so the count is held against the whole
    // queue: one idle thread and two jobs start another thread.
    if (idle_ >= jobs_.size() || threads_.size() >= most_)
        ready_.notify_one();
    else
        threads_.emplace_back([this] { Work(); });
}

void WorkerPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        threads.swap(threads_);
    }
    ready_.notify_all();
    for (auto& t : threads) t.join();
}

void WorkerPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        ready_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace SdkServer
