#pragma once
// Opens a web or store address outside the game, as the platform's open-URL does: every address is logged
// and recorded; a launcher set by the host (in a window, one that hands it to xdg-open) opens it too.
#include <functional>
#include <string>
#include <vector>

namespace Platform {

class UrlOpener {
public:
    static void Open(const std::string& url);
    static void SetLauncher(std::function<void(const std::string&)> launcher) { launcher_ = std::move(launcher); }
    static const std::vector<std::string>& Opened() { return opened_; }
    static void Reset() { opened_.clear(); }

private:
    static inline std::function<void(const std::string&)> launcher_;
    static inline std::vector<std::string> opened_;
};

}  // namespace Platform
