#include "platform/host/HostOptions.h"

#include "platform/match/MatchAddress.h"

#include <cctype>
#include <cstdlib>

namespace Platform {
namespace {

bool ValidVersion(const std::string& v) {
    // Digits, optionally followed by ".digits" parts.
    if (v.empty() || !std::isdigit(static_cast<unsigned char>(v.front())) || v.back() == '.') return false;
    for (size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        if (c == '.' ? (i + 1 < v.size() && v[i + 1] == '.') : !std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return v.size() < 16;
}

bool ParseCount(const std::string& text, int& out) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::atoi(text.c_str());
    return out > 0;
}

}  // namespace

std::optional<HostOptions> HostOptions::Parse(int argc, const char* const* argv, std::string& error) {
    HostOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasInlineValue = false;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInlineValue = true;
        }
        auto takeValue = [&](std::string& out) {
            if (hasInlineValue) {
                out = value;
            } else if (i + 1 < argc) {
                out = argv[++i];
            } else {
                error = arg + " needs a value";
                return false;
            }
            if (out.empty()) {
                error = arg + " needs a value";
                return false;
            }
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            o.Help = true;
        } else if (arg == "--headless" && !hasInlineValue) {
            o.Headless = true;
        } else if (arg == "--offline" && !hasInlineValue) {
            o.Offline = true;
        } else if (arg == "--demo" && !hasInlineValue) {
            o.Demo = true;
        } else if (arg == "--device") {
            if (!takeValue(o.Device)) return std::nullopt;
            if (o.Device != "phone" && o.Device != "phone-tall" && o.Device != "tablet") {
                error = "--device must be phone, phone-tall or tablet, not '" + o.Device + "'";
                return std::nullopt;
            }
        } else if (arg == "--os") {
            if (!takeValue(o.OsVersion)) return std::nullopt;
            if (!ValidVersion(o.OsVersion)) {
                error = "--os takes a version such as 6.1, not '" + o.OsVersion + "'";
                return std::nullopt;
            }
        } else if (arg == "--frames") {
            std::string n;
            if (!takeValue(n)) return std::nullopt;
            if (!ParseCount(n, o.Frames)) {
                error = "--frames takes a positive whole number, not '" + n + "'";
                return std::nullopt;
            }
        } else if (arg == "--screenshot") {
            if (!takeValue(o.Screenshot)) return std::nullopt;
        } else if (arg == "--screenshot-at") {
            std::string text;
            if (!takeValue(text)) return std::nullopt;
            const size_t colon = text.find(':');
            int frame = 0;
            if (colon == std::string::npos || !ParseCount(text.substr(0, colon), frame) || colon + 1 == text.size()) {
                error = "--screenshot-at takes FRAME:FILE.png with a positive frame, not '" + text + "'";
                return std::nullopt;
            }
            o.ScreenshotsAt.emplace_back(frame, text.substr(colon + 1));
        } else if (arg == "--documents") {
            if (!takeValue(o.Documents)) return std::nullopt;
        } else if (arg == "--content") {
            if (!takeValue(o.Content)) return std::nullopt;
        } else if (arg == "--location") {
            std::string text;
            if (!takeValue(text)) return std::nullopt;
            char* end = nullptr;
            double lat = std::strtod(text.c_str(), &end);
            double lon = 0;
            bool ok = end != text.c_str() && *end == ',';
            if (ok) {
                const char* start = end + 1;
                lon = std::strtod(start, &end);
                ok = end != start && *end == '\0';
            }
            if (!ok || !(lat >= -90 && lat <= 90) || !(lon >= -180 && lon <= 180)) {
                error = "--location takes LAT,LON in degrees, such as 51.5,-0.12, not '" + text + "'";
                return std::nullopt;
            }
            o.Location = std::make_pair(lat, lon);
        } else if (arg == "--cloud") {
            if (!takeValue(o.Cloud)) return std::nullopt;
        } else if (arg == "--pictures") {
            if (!takeValue(o.Pictures)) return std::nullopt;
        } else if (arg == "--player") {
            if (!takeValue(o.Player)) return std::nullopt;
            bool printable = o.Player.size() <= 64;
            for (unsigned char c : o.Player) printable = printable && c >= 0x20 && c != 0x7F;
            if (!printable) {
                error = "--player takes a name of at most 64 printable characters";
                return std::nullopt;
            }
        } else if (arg == "--match-address") {
            if (!takeValue(o.MatchAddress)) return std::nullopt;
            if (!Platform::MatchAddress::Parse(o.MatchAddress)) {
                error = "--match-address takes HOST:PORT with a port of 1 to 65535, not '" + o.MatchAddress + "'";
                return std::nullopt;
            }
        } else if (arg == "--sdk-server") {
            if (!takeValue(o.SdkServer)) return std::nullopt;
            auto address = Platform::MatchAddress::Parse(o.SdkServer);
            if (!address || address->Host.find_first_of("/@?#[] \t") != std::string::npos) {
                error = "--sdk-server takes HOST:PORT with a port of 1 to 65535, not '" + o.SdkServer + "'";
                return std::nullopt;
            }
        } else if (arg == "--input") {
            if (!takeValue(o.Input)) return std::nullopt;
        } else {
            error = "unknown option '" + std::string(argv[i]) + "'";
            return std::nullopt;
        }
    }
    if (!o.Help && !o.Screenshot.empty() && o.Frames == 0) {
        error = "--screenshot needs --frames N: the screenshot is the last frame of a run that stops";
        return std::nullopt;
    }
    for (const auto& [frame, file] : o.ScreenshotsAt)
        if (!o.Help && o.Frames > 0 && frame > o.Frames) {
            error = "--screenshot-at " + std::to_string(frame) + " is past the run's " + std::to_string(o.Frames) + " frames";
            return std::nullopt;
        }
    return o;
}

std::string HostOptions::Usage(const std::string& program) {
    return "usage: " + program + " [options]\n"
           "  --device phone|phone-tall|tablet  the device the game is told it runs on (phone)\n"
           "  --os VERSION                      the OS version it reports (6.1; 5.1 runs the older paths)\n"
           "  --headless                        no window: an off-screen buffer and a virtual 1/60 s clock\n"
           "  --frames N                        stop after N frame ticks\n"
           "  --screenshot FILE.png             write the last frame as a PNG (with --frames)\n"
           "  --screenshot-at N:FILE.png        write frame N as a PNG, as a run of N frames would end (again for more)\n"
           "  --documents DIR                   the Documents folder\n"
           "  --content DIR                     the bundle root\n"
           "  --input FILE                      scripted touches, keys and alert answers, by frame\n"
           "  --location LAT,LON                the fixed position location services report (off without it)\n"
           "  --cloud DIR                       the folder standing in for the shared cloud container (none without it)\n"
           "  --pictures DIR                    the photo library the image picker offers (none without it)\n"
           "  --player NAME                     the local player's name on the game service (the login name)\n"
           "  --match-address HOST:PORT         where two-player searches meet (127.0.0.1:41917)\n"
           "  --offline                         the network is unreachable (online services show their offline alert)\n"
           "  --sdk-server HOST:PORT            the publisher SDK's HTTPS server (127.0.0.1:8443, scripts/run's local one)\n"
           "  --demo                            the framework and engine demo in place of the game\n"
           "  --help                            this text\n"
           "In a window, F12 turns the interface to the other orientation.\n";
}

}  // namespace Platform
