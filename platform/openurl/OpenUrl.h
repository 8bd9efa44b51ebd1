#pragma once
// The platform's open-URL stand-in: an address is handed to the system to open outside the game, and
// its result is not read. Every address is logged and kept in a list; in a window (not headless) a web
// address is handed to xdg-open when it is installed, as its own argument, without a shell. Only http and
// https addresses are opened; others are logged as refused. It opens no browser of its own.
//
// The other way round, UrlRouter is the application's open-URL entry point: an address opened into the
// application (a social login coming back) is logged and given to the handler the application set, on a
// later turn of the main run loop.
#include <functional>
#include <string>
#include <vector>

namespace Platform {

class OpenUrl {
public:
    // True when the address was taken (logged, and handed on in a window).
    static bool Open(const std::string& url);
    // The addresses taken so far, oldest first.
    static const std::vector<std::string>& Opened() { return opened_; }
    static void Reset() { opened_.clear(); }
    // Whether an address is one this stand-in opens: http or https, no control characters or spaces.
    static bool IsWebAddress(const std::string& url);

private:
    static inline std::vector<std::string> opened_;
};

class UrlRouter {
public:
    static void SetApplicationHandler(std::function<bool(const std::string& url)> handler) { handler_ = std::move(handler); }
    static void OpenIntoApplication(const std::string& url);

private:
    static inline std::function<bool(const std::string&)> handler_;
};

}  // namespace Platform
