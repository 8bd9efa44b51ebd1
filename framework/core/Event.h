#pragma once
// Multicast event: handlers are added and removed without locks by swapping an immutable list,
// and raised in the order they were added. An event with a result returns the last handler's.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Corbel::Framework {

// Identifies one added handler so it can be removed again. 0 is never issued.
using EventToken = uint64_t;

template <typename Signature>
class Event;

template <typename R, typename... Args>
class Event<R(Args...)> {
public:
    using Handler = std::function<R(Args...)>;

    Event() : handlers_(NoHandlers()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    EventToken Add(Handler handler) {
        if (!handler) return 0;
        EventToken token = NextToken();
        auto current = handlers_.load();
        for (;;) {
            auto next = std::make_shared<List>(*current);
            next->push_back({token, handler});
            std::shared_ptr<const List> replacement = std::move(next);
            if (handlers_.compare_exchange_weak(current, replacement)) return token;
        }
    }

    // Removes the handler; an unknown token does nothing.
    void Remove(EventToken token) {
        auto current = handlers_.load();
        for (;;) {
            auto next = std::make_shared<List>();
            bool found = false;
            for (const auto& e : *current) {
                if (e.token == token && !found) { found = true; continue; }
                next->push_back(e);
            }
            if (!found) return;
            std::shared_ptr<const List> replacement = std::move(next);
            if (handlers_.compare_exchange_weak(current, replacement)) return;
        }
    }

    void Clear() { handlers_.store(NoHandlers()); }

    bool HasHandlers() const { return !handlers_.load()->empty(); }
    size_t Count() const { return handlers_.load()->size(); }

    // Calls every handler in order on a snapshot of the list, so handlers may add or remove handlers.
    // Returns the last handler's result, or a value-initialised result when there is none.
    R Raise(Args... args) const {
        auto snapshot = handlers_.load();
        if constexpr (std::is_void_v<R>) {
            for (const auto& e : *snapshot) e.handler(args...);
        } else {
            R result{};
            for (const auto& e : *snapshot) result = e.handler(args...);
            return result;
        }
    }

    R operator()(Args... args) const { return Raise(std::forward<Args>(args)...); }
    EventToken operator+=(Handler handler) { return Add(std::move(handler)); }
    void operator-=(EventToken token) { Remove(token); }

private:
    struct Entry {
        EventToken token;
        Handler handler;
    };
    using List = std::vector<Entry>;

    // One empty list serves every event of the signature that has no handlers: it is never changed.
    static const std::shared_ptr<const List>& NoHandlers() {
        static const std::shared_ptr<const List> empty = std::make_shared<const List>();
        return empty;
    }

    static EventToken NextToken() {
        static std::atomic<EventToken> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }

    std::atomic<std::shared_ptr<const List>> handlers_;
};

// The empty event-arguments value passed by the framework's events.
struct EventArgs {
    static const EventArgs Empty;
};
inline const EventArgs EventArgs::Empty{};

}  // namespace Corbel::Framework
