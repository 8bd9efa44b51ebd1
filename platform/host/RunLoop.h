#pragma once
// The main run loop: repeating timers, delayed calls and an event source, all on the calling thread.
// With the virtual clock it jumps straight to the next due timer, so a run is repeatable and instant.
#include <cstdint>
#include <functional>
#include <vector>

namespace Platform {

class RunLoop {
public:
    using TimerId = uint64_t;

    static RunLoop& Main();

    // Fires every periodTicks (100 ns ticks), first one period from now.
    TimerId AddRepeatingTimer(int64_t periodTicks, std::function<void()> callback);
    // Calls once after delayTicks.
    TimerId PerformAfter(int64_t delayTicks, std::function<void()> callback);
    void Invalidate(TimerId id);
    // Whether the timer is still to fire: not invalidated, not a delayed call that has fired, not dropped by Reset.
    // Ids are never reused, so a holder can tell its timer is gone.
    bool IsScheduled(TimerId id) const;
    bool HasTimers() const { return !timers_.empty(); }

    // Polled once per loop turn (window events); returns false to end the loop.
    std::function<bool()> EventSource;

    // Runs until Stop, until the event source says so, or (virtual clock) until nothing is scheduled.
    // A termination signal (TerminationSignals) quits the application and stops the loop.
    void Run();
    void Stop() { stopped_ = true; }
    bool IsStopped() const { return stopped_; }
    // Fires the next due timer (virtual clock: advancing to it). Returns false when none is scheduled.
    bool RunOne();
    // Drops every timer and the stop request, then calls the reset observers in the order they were added, which
    // may schedule again what must outlive a reset (a pump that work still in flight needs).
    void Reset();
    // For the life of the process: there is no removal.
    void AddResetObserver(std::function<void()> observer);

private:
    struct Timer {
        TimerId id;
        int64_t due;
        int64_t period;  // 0 for a delayed call
        std::function<void()> callback;
    };
    size_t NextDue() const;

    std::vector<Timer> timers_;
    std::vector<std::function<void()>> resetObservers_;
    TimerId nextId_ = 1;
    bool stopped_ = false;
};

}  // namespace Platform
