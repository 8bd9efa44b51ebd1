#include "platform/host/RunLoop.h"

#include <algorithm>
#include <thread>

#include <cstdio>

#include "platform/host/Application.h"
#include "platform/host/HostClock.h"
#include "platform/host/TerminationSignals.h"

namespace Platform {

RunLoop& RunLoop::Main() {
    static RunLoop loop;
    return loop;
}

RunLoop::TimerId RunLoop::AddRepeatingTimer(int64_t periodTicks, std::function<void()> callback) {
    if (periodTicks < 1) periodTicks = 1;
    TimerId id = nextId_++;
    timers_.push_back({id, HostClock::NowTicks() + periodTicks, periodTicks, std::move(callback)});
    return id;
}

RunLoop::TimerId RunLoop::PerformAfter(int64_t delayTicks, std::function<void()> callback) {
    TimerId id = nextId_++;
    timers_.push_back({id, HostClock::NowTicks() + std::max<int64_t>(delayTicks, 0), 0, std::move(callback)});
    return id;
}

void RunLoop::Invalidate(TimerId id) {
    std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

bool RunLoop::IsScheduled(TimerId id) const {
    return std::any_of(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
}

void RunLoop::Reset() {
    // What a dropped call holds may cancel other timers as it goes: the list is empty by then.
    auto dropped = std::move(timers_);
    timers_.clear();
    dropped.clear();
    stopped_ = false;
    EventSource = nullptr;
    for (size_t i = 0; i < resetObservers_.size(); ++i) resetObservers_[i]();
}

void RunLoop::AddResetObserver(std::function<void()> observer) { resetObservers_.push_back(std::move(observer)); }

size_t RunLoop::NextDue() const {
    size_t best = 0;
    for (size_t i = 1; i < timers_.size(); ++i)
        if (timers_[i].due < timers_[best].due) best = i;  // equal due times keep the order of scheduling
    return best;
}

bool RunLoop::RunOne() {
    if (timers_.empty()) return false;
    size_t i = NextDue();
    int64_t due = timers_[i].due;
    if (HostClock::IsVirtual()) {
        HostClock::AdvanceTo(due);
    } else {
        int64_t wait = due - HostClock::NowTicks();
        if (wait > 0) {
            // Sleep at most 2 ms at a time so window events stay responsive.
            std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(wait / 10, 2000)));
            if (HostClock::NowTicks() < due) return true;
        }
    }
    TimerId id = timers_[i].id;
    std::function<void()> callback = timers_[i].callback;
    if (timers_[i].period > 0) {
        // Repeating timers keep their phase; a late firing does not queue catch-up firings.
        int64_t next = due + timers_[i].period;
        int64_t now = HostClock::NowTicks();
        if (next <= now) next = now + timers_[i].period - (now - due) % timers_[i].period;
        timers_[i].due = next;
    } else {
        Invalidate(id);
    }
    callback();
    return true;
}

void RunLoop::Run() {
    stopped_ = false;
    while (!stopped_) {
        if (TerminationSignals::Pending()) {
            // Ends the run as a quit does: the application terminates (the game saves), then the loop stops.
            std::fprintf(stderr, "host: %s received; terminating\n", TerminationSignals::Name(TerminationSignals::Take()));
            Application::Shared().Quit();
            Stop();
            break;
        }
        if (EventSource && !EventSource()) break;
        if (stopped_) break;
        if (!RunOne()) {
            if (HostClock::IsVirtual() || !EventSource) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

}  // namespace Platform
