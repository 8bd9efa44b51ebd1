/*
 * Puts a counting filter under each TLS connection's read side and keeps the connection in a set
 * that a watcher thread scans for passed deadlines. OnInfo registers a connection at its
 * handshake; freeing the filter along with the TLS object unregisters it. In between, the worker
 * reports progress through HeadRead and then Answering, which lift the byte budget and the
 * deadline in turn. Cutting only shuts the socket down, so the blocked worker wakes and does its
 * own cleanup.
 */
#include "tools/sdkserver/ConnectionGuard.h"

#include <openssl/bio.h>
#include <sys/socket.h>

#include <algorithm>

namespace SdkServer {

struct ConnectionGuard::Connection {
    ConnectionGuard* guard;
    int fd;
    size_t headBytes;
    std::chrono::steady_clock::time_point deadline;
    bool reading = true, cut = false;  // under the guard's mutex
    // Touched by the connection's own worker alone, so these need no lock.
    bool head = true, overBudget = false;
    // Raw bytes below TLS: the handshake and record overhead count too, not just the request's
    // text.
    size_t received = 0;
};

namespace {

// Set by OnInfo on the thread that runs the handshake. Where it is null, the static calls do
// nothing or answer false or 0.
thread_local ConnectionGuard::Connection* current = nullptr;

int GuardIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// A filter under the TLS layer: counts what the client sends, and ends the stream once the head's budget is spent.
struct Filter {
    static int Read(BIO* b, char* out, int size) {
        BIO* next = BIO_next(b);
        auto* c = static_cast<ConnectionGuard::Connection*>(BIO_get_data(b));
        BIO_clear_retry_flags(b);
        if (!next || !c || size <= 0) return 0;
        if (c->head) {
            const size_t left = c->received < c->headBytes ? c->headBytes - c->received : 0;
            if (left == 0) {
                c->overBudget = true;
                return 0;
            }
            // With a budget of 65536 and 65000 received, a read of 16384 is trimmed to 536; the
            // next finds nothing left and reports an end of stream.
            size = int(std::min<size_t>(size_t(size), left));
        }
        const int n = BIO_read(next, out, size);
        // The TLS layer looks at this filter's flags, not the socket's: without the copy, a read
        // that should be retried would look like a failure.
        BIO_copy_next_retry(b);
        if (n > 0) c->received += size_t(n);
        return n;
    }
    static int Write(BIO* b, const char* in, int size) {
        BIO* next = BIO_next(b);
        BIO_clear_retry_flags(b);
        if (!next) return 0;
        const int n = BIO_write(next, in, size);
        BIO_copy_next_retry(b);
        return n;
    }
    static long Ctrl(BIO* b, int cmd, long num, void* ptr) {
        BIO* next = BIO_next(b);
        return next ? BIO_ctrl(next, cmd, num, ptr) : 0;
    }
    static int Create(BIO* b) {
        // OpenSSL refuses reads and writes on a BIO not marked initialised.
        BIO_set_init(b, 1);
        return 1;
    }
    static int Destroy(BIO* b);
    static int Type() {
        static const int type = BIO_get_new_index() | BIO_TYPE_FILTER;
        return type;
    }
    static const BIO_METHOD* Method() {
        static BIO_METHOD* method = [] {
            BIO_METHOD* m = BIO_meth_new(Type(), "sdkserver connection guard");
            BIO_meth_set_read(m, Read);
            BIO_meth_set_write(m, Write);
            BIO_meth_set_ctrl(m, Ctrl);
            BIO_meth_set_create(m, Create);
            BIO_meth_set_destroy(m, Destroy);
            return m;
        }();
        return method;
    }
};

}  // namespace

ConnectionGuard::ConnectionGuard(SSL_CTX* context, Limits limits) : limits_(limits) {
    if (context) {
        SSL_CTX_set_ex_data(context, GuardIndex(), this);
        SSL_CTX_set_info_callback(context, OnInfo);
        // A stream ended by the budget still lets the answer be written.
        SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    }
    watcher_ = std::thread([this] { Watch(); });
}

ConnectionGuard::~ConnectionGuard() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    watcher_.join();
}

// At the start of a connection's handshake, on its worker: the filter goes under the TLS layer and the deadline
// starts.
void ConnectionGuard::OnInfo(const SSL* constSsl, int where, int) {
    if (!(where & SSL_CB_HANDSHAKE_START)) return;
    SSL* ssl = const_cast<SSL*>(constSsl);
    auto* guard = static_cast<ConnectionGuard*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), GuardIndex()));
    BIO* socket = SSL_get_rbio(ssl);
    // A handshake start can be reported again on the same connection; the type check stops a
    // second filter being stacked on the first.
    if (!guard || !socket || BIO_method_type(socket) == Filter::Type()) return;
    BIO* filter = BIO_new(Filter::Method());
    if (!filter) return;
    auto* c = new Connection{guard, SSL_get_rfd(ssl), guard->limits_.headBytes,
                             std::chrono::steady_clock::now() + guard->limits_.requestTime};
    BIO_set_data(filter, c);
    // SSL_set0_rbio releases the TLS object's reference to the old BIO, so the filter's chain
    // needs one of its own.
    BIO_up_ref(socket);
    BIO_push(filter, socket);
    SSL_set0_rbio(ssl, filter);
    {
        std::lock_guard lock(guard->mutex_);
        guard->open_.insert(c);
        // Checked under the lock that inserts it, so a connection starting during a stop cannot
        // slip past CutAll.
        if (guard->cutting_) {
            shutdown(c->fd, SHUT_RDWR);
            c->cut = true;
        }
    }
    current = c;
}

int Filter::Destroy(BIO* b) {
    // The data is null if the filter never got a connection. The guard must outlive its
    // connections, as it is called here.
    if (auto* c = static_cast<ConnectionGuard::Connection*>(BIO_get_data(b))) c->guard->Forget(c);
    BIO_set_data(b, nullptr);
    BIO_set_init(b, 0);
    return 1;
}

void ConnectionGuard::Forget(Connection* c) {
    {
        // Once erased under the lock, neither Watch nor CutAll can reach the connection, so
        // deleting it afterwards is sound.
        std::lock_guard lock(mutex_);
        open_.erase(c);
    }
    forgotten_.notify_all();
    if (current == c) current = nullptr;
    delete c;
}

void ConnectionGuard::HeadRead() {
    if (current) current->head = false;
}

void ConnectionGuard::Answering() {
    if (!current) return;
    current->head = false;
    std::lock_guard lock(current->guard->mutex_);
    current->reading = false;
}

bool ConnectionGuard::ReadingHead() { return current && current->head; }

size_t ConnectionGuard::BytesReceived() { return current ? current->received : 0; }

bool ConnectionGuard::OverBudget() { return current && current->overBudget; }

void ConnectionGuard::CutAll(std::chrono::milliseconds grace) {
    std::unique_lock lock(mutex_);
    cutting_ = true;
    auto cut = [this](bool answering) {
        for (Connection* c : open_)
            if (!c->cut && (c->reading || answering)) {
                shutdown(c->fd, SHUT_RDWR);
                c->cut = true;
            }
    };
    cut(false);
    // Waiting releases the mutex, so workers can finish and be forgotten. Connections already cut
    // don't prolong the wait, and may still be open on return.
    forgotten_.wait_for(lock, grace, [this] {
        for (Connection* c : open_)
            if (!c->cut) return false;
        return true;
    });
    cut(true);
}

void ConnectionGuard::Resume() {
    std::lock_guard lock(mutex_);
    cutting_ = false;
}

// Shutting a socket down wakes its worker at once, whatever it waits for; the worker then closes it.
void ConnectionGuard::Watch() {
    std::unique_lock lock(mutex_);
    while (!ending_) {
        // Deadlines are polled: one of 4000 ms is acted on within roughly 50 ms after it passes.
        // Only the destructor notifies, to end the wait early.
        wake_.wait_for(lock, std::chrono::milliseconds(50));
        const auto now = std::chrono::steady_clock::now();
        for (Connection* c : open_)
            if (c->reading && !c->cut && now >= c->deadline) {
                shutdown(c->fd, SHUT_RDWR);
                c->cut = true;
            }
    }
}

}  // namespace SdkServer
