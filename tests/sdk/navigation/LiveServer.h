#pragma once
// The local test server with an activated session (the build's keys), serving a fixture folder; kept apart from
// the page UI's headers (the session core's headers name a type like the page description class).
#include <functional>
#include <memory>
#include <string>

class LiveServer {
public:
    // Starts the server on a free port and points the SDK at it; the harness's own Documents folder and clock.
    explicit LiveServer(const std::string& fixtures);
    ~LiveServer();
    std::string Base() const;
    size_t Count(const std::string& path) const;
    // Why the server refused the last request of the path (empty: it did not).
    std::string Refusal(const std::string& path) const;
    bool RunUntil(const std::function<bool()>& done);
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
