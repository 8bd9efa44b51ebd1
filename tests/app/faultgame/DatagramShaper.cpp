/*
 * Stands in for the C library's sendmsg so that a rule can settle the fate of each datagram: sent
 * at once, lost, or held for a time. A send copies the current rule under a mutex and asks it with
 * the datagram's bytes. Held datagrams go into a queue ordered by due time, which one background
 * thread empties through the real sendmsg. With no rule set, or on a socket of another type, the
 * call passes straight through.
 */
#include "tests/app/faultgame/DatagramShaper.h"

#include <dlfcn.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace {

using SendMessage = ssize_t (*)(int, const msghdr*, int);
using Clock = std::chrono::steady_clock;

SendMessage RealSend() {
    // RTLD_NEXT finds the sendmsg after this program's own; a plain call would come back to the
    // one below.
    static const auto real = reinterpret_cast<SendMessage>(::dlsym(RTLD_NEXT, "sendmsg"));
    return real;
}

struct Held {
    Clock::time_point due;
    uint64_t order;
    int fd, flags;
    sockaddr_storage to;
    socklen_t toSize;
    std::vector<char> bytes;
    // Reversed for std::greater, so the queue's top is the earliest due; datagrams due at the same
    // instant leave in the order they were held.
    bool operator>(const Held& o) const { return due != o.due ? due > o.due : order > o.order; }
};

// The held datagrams and the thread that sends them; never destroyed, so it serves to the process's end.
class Holder {
public:
    static Holder& Shared() {
        static Holder* holder = new Holder;
        return *holder;
    }
    void Hold(Held h) {
        std::lock_guard lock(mutex_);
        h.order = next_++;
        queue_.push(std::move(h));
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        wake_.notify_one();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (queue_.empty()) {
                wake_.wait(lock);
                continue;
            }
            if (const auto due = queue_.top().due; Clock::now() < due) {
                // Hold wakes this wait early, and the loop reads the top again: with the top due
                // in 50 ms, one newly held for 10 ms goes first.
                wake_.wait_until(lock, due);
                continue;
            }
            Held h = queue_.top();
            queue_.pop();
            // Sent without the lock, so a slow send does not block Hold; h is a copy, untouched by
            // changes to the queue.
            lock.unlock();
            iovec part{h.bytes.data(), h.bytes.size()};
            msghdr message{};
            message.msg_name = h.toSize > 0 ? &h.to : nullptr;
            message.msg_namelen = h.toSize;
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            RealSend()(h.fd, &message, h.flags);
            lock.lock();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::priority_queue<Held, std::vector<Held>, std::greater<Held>> queue_;
    uint64_t next_ = 0;
    std::thread thread_;
};

bool IsDatagramSocket(int fd) {
    int type = 0;
    socklen_t size = sizeof type;
    return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_DGRAM;
}

using Rule = std::function<FaultGame::DatagramFate(int, std::string_view)>;
// Never destroyed: sends at exit still ask them.
std::mutex& RuleMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::shared_ptr<Rule>& CurrentRule() {
    static auto* rule = new std::shared_ptr<Rule>;
    return *rule;
}

}  // namespace

void FaultGame::SetDatagramRule(std::function<DatagramFate(int socket, std::string_view bytes)> rule) {
    // Weak, so that it does not itself keep the old rule alive. A rule must not call this: the
    // send asking it holds it, and the wait below would never end.
    std::weak_ptr<Rule> before;
    {
        std::lock_guard lock(RuleMutex());
        before = CurrentRule();
        CurrentRule() = rule ? std::make_shared<Rule>(std::move(rule)) : nullptr;
    }
    // A send on another thread may still be asking the rule it took before: what that rule refers to may go once
    // it is done.
    while (!before.expired()) std::this_thread::yield();
}

extern "C" ssize_t sendmsg(int fd, const msghdr* message, int flags) {
    std::shared_ptr<Rule> rule;
    {
        std::lock_guard lock(RuleMutex());
        rule = CurrentRule();
    }
    if (!rule || !IsDatagramSocket(fd)) return RealSend()(fd, message, flags);
    std::vector<char> bytes;
    for (size_t i = 0; i < message->msg_iovlen; ++i) {
        const char* part = static_cast<const char*>(message->msg_iov[i].iov_base);
        bytes.insert(bytes.end(), part, part + message->msg_iov[i].iov_len);
    }
    const FaultGame::DatagramFate fate = (*rule)(fd, std::string_view(bytes.data(), bytes.size()));
    // The full size, as a successful send returns, so the caller cannot tell the loss.
    if (fate.lost) return ssize_t(bytes.size());
    const double delay = fate.holdMs;
    if (delay <= 0) return RealSend()(fd, message, flags);
    Held h{};
    // Fractions of a millisecond count: 1.5 gives 1500 microseconds.
    h.due = Clock::now() + std::chrono::microseconds(int64_t(delay * 1000));
    h.fd = fd;
    h.flags = flags;
    h.toSize = message->msg_name && message->msg_namelen <= sizeof h.to ? message->msg_namelen : 0;
    if (h.toSize > 0) std::memcpy(&h.to, message->msg_name, h.toSize);
    // Read before the move below empties bytes.
    const size_t size = bytes.size();
    h.bytes = std::move(bytes);
    Holder::Shared().Hold(std::move(h));
    return ssize_t(size);
}
