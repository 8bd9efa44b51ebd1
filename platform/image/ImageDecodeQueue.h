#pragma once
// One worker thread that decodes pictures away from the main thread, so no frame waits for one. Jobs run one at a
// time in the order they were posted; a job hands its result back itself (to a queue the main thread empties).
// The worker lives to the end of the process and is never joined: a job still running at exit is cut short.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace Platform {

class ImageDecodeQueue {
public:
    static ImageDecodeQueue& Shared();
    void Post(std::function<void()> job);

private:
    ImageDecodeQueue() = default;
    void Run();

    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> jobs_;
    bool started_ = false;
};

}  // namespace Platform
