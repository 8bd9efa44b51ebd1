#pragma once
// Watches a TLS server context's connections so that no client holds a worker for long: each connection has a
// deadline for its whole request (handshake, head and body), a budget of bytes it may send before its head is read,
// and a stop cuts every connection at once, and any that starts after it. The calls without a guard act on the
// connection of the calling worker thread, the one a request is being read or answered on.
#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace SdkServer {

class ConnectionGuard {
public:
    struct Limits {
        std::chrono::milliseconds requestTime{4000};  // from the handshake's start until the request is read whole
        size_t headBytes = 64 * 1024;                 // bytes taken from the socket until the head is read
    };
    ConnectionGuard(SSL_CTX* context, Limits limits);
    ~ConnectionGuard();
    ConnectionGuard(const ConnectionGuard&) = delete;
    ConnectionGuard& operator=(const ConnectionGuard&) = delete;

    // The head was read: its byte budget no longer applies, the deadline still does.
    static void HeadRead();
    // The request was read whole (or refused): its answer is written without a deadline.
    static void Answering();
    // Whether the calling worker's connection is still reading its head.
    static bool ReadingHead();
    // Bytes the calling worker's connection has sent so far, and whether its head ran out of budget.
    static size_t BytesReceived();
    static bool OverBudget();

    // Cuts every connection still reading its request, and each one that starts until Resume; those writing an
    // answer are given the grace to finish it, then cut too.
    void CutAll(std::chrono::milliseconds grace);
    void Resume();

    struct Connection;
    // At a connection's end (its TLS object freed, before its socket is closed).
    void Forget(Connection* c);

private:
    static void OnInfo(const SSL* ssl, int where, int ret);
    void Watch();

    Limits limits_;
    std::mutex mutex_;
    std::condition_variable wake_, forgotten_;
    std::set<Connection*> open_;
    bool cutting_ = false, ending_ = false;
    std::thread watcher_;
};

}  // namespace SdkServer
