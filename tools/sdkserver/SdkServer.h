#pragma once
// The SDK's local test server: HTTPS on 127.0.0.1, serving the fixture pages and images under "/lite/" and
// "/vellumin/" from a folder, answering routes of routes.json (a status, or a redirect), and checking every
// request's identity headers and signatures the way the SDK makes them (the session secret, the Game Center
// secret, and the "sig" of the signed report, challenge and configuration requests). A request that fails a check
// is answered 403. Everything it receives is recorded (secrets and signatures only as whether they checked).
// It serves only what lies beneath its folder once every link is resolved, refuses heads and bodies beyond the
// limits below before reading them, refuses a compressed body (415, unread: the SDK sends none), gives each
// connection a bounded time to send its request, and a stop ends it at once whatever its clients do.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace SdkServer {

struct Keys {
    std::string signatureA, signatureB, secretKey;
    // Reads VELLUMIN_SIGNATURE_A/B and VELLUMIN_SECRET_KEY from a keys.env file (a regular file of at most
    // MostBytes), or from its text.
    static std::optional<Keys> Read(const std::string& path);
    static std::optional<Keys> Parse(const std::string& text);
    static constexpr std::uint64_t MostBytes = 64 * 1024;
};

struct Received {
    std::string method, path, query;
    std::map<std::string, std::string> headers;  // secrets left out
    size_t bodyBytes = 0;
    std::string bodyType;  // the envelope's "meta" "type", when the body is one
    int status = 0;
    std::string refusal;   // why a check failed, empty when every check held
};

struct Route {
    int status = 200;
    std::string body, contentType = "application/json", redirect;
    // Extra answer headers (Set-Cookie, ...).
    std::vector<std::pair<std::string, std::string>> headers;
};

class Server {
public:
    // Limits fit for the SDK's small requests: a larger body is answered 413, a larger head 431.
    static constexpr size_t MostBodyBytes = 256 * 1024;
    static constexpr size_t MostHeadBytes = 16 * 1024;
    static constexpr size_t MostHeaders = 100;
    // A fixture page or picture is a few kilobytes; a file of the folder over this is answered 500, unread.
    static constexpr size_t MostFixtureBytes = 16u << 20;
    // ReceivedRequests keeps the latest requests only, so a long run holds no more than these.
    static constexpr size_t KeptRequests = 4096;

    Server(std::string fixtures, std::string cert, std::string key, Keys keys);
    ~Server();
    // Listens on 127.0.0.1 (port 0: a free one); false when it cannot, Error() saying why (a port that another
    // server listens on is refused, never shared). Once it returns true, Stop returns however soon it is called.
    bool Start(int port = 0);
    void Stop();
    // For the program: stops, and ends the process at once should anything hold the stop longer than this.
    void StopOrEnd(std::chrono::milliseconds most);
    const std::string& Error() const { return error_; }
    int Port() const { return port_; }
    // Answers this path (without query) so until told otherwise, in place of its fixture.
    void SetRoute(const std::string& path, Route route);
    void ClearRoutes();
    // The latest requests received (at most KeptRequests), and how many of them were for this path. A server told
    // not to keep them (the program, which never reads them) answers none.
    void KeepRequests(bool keep) { keepRequests_ = keep; }
    std::vector<Received> ReceivedRequests() const;
    size_t Count(const std::string& path) const;
    // Answers (to this path only, when one is given) wait from now until released (at most ten seconds, after
    // which the server lets them all go).
    void HoldAnswers(const std::string& path = "");
    void ReleaseAnswers();
    // Whether answers are still held, and how many requests wait for theirs.
    bool Holding() const;
    size_t WaitingAnswers() const;
    // Appends each received request as one JSON line to this file. Its texts are UTF-8 with a backslash written
    // "\\" and each byte that is not UTF-8 as "\xNN". The record is a regular file, opened once, here: a FIFO, whose
    // reader could hold every answer, or a device is refused (false, with why naming the file and what it is). A
    // line that cannot be written whole (a full disk) is taken back, the failure said on stderr, and the record
    // ends there: RecordFailed then holds.
    bool RecordTo(const std::string& path, std::string* why = nullptr);
    bool RecordFailed() const;

    // The signature rule: the values, constant A, constant B, lower-cased, MD5, lower-case hex.
    std::string Sign(const std::string& values) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::string fixtures_, cert_, key_;
    std::string error_;
    std::atomic<bool> listenEnded_{false};
    Keys keys_;
    int port_ = 0;
    std::string recordFile_;
    int recordFd_ = -1;
    bool recordFailed_ = false;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool holding_ = false;
    std::string holdPath_;
    size_t waiting_ = 0;
    std::deque<Received> received_;
    std::atomic<bool> keepRequests_{true};
    std::map<std::string, Route> routes_;
    std::thread thread_;

    friend struct Handler;
};

}  // namespace SdkServer
