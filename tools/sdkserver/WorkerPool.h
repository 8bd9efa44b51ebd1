#pragma once
// The server's workers: a thread for each connection, started when none is free, up to a bound; past it connections
// wait for a free one. Slow clients then cost a thread each for a bounded time instead of stopping everyone else.
#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace SdkServer {

class WorkerPool : public httplib::TaskQueue {
public:
    explicit WorkerPool(size_t most) : most_(most) {}
    ~WorkerPool() override { shutdown(); }
    void enqueue(std::function<void()> job) override;
    // Runs every job already queued, then ends the threads.
    void shutdown() override;

private:
    void Work();

    const size_t most_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool ending_ = false;
};

}  // namespace SdkServer
