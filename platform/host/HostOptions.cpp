/*
 * Turns the command line into a HostOptions, or into a single error text. Define ties the options
 * to fields and gives those that take a value a check, which the parser runs on the raw text
 * before the value is stored. The small parse functions therefore serve twice, first to refuse a
 * bad value and then to convert a good one. Finish compares what no single check can see, the
 * frame numbers against the length of the run. Parse runs these steps in that order on a CLI11 app
 * of its own.
 */
#include "platform/host/HostOptions.h"

#include <CLI/CLI.hpp>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/foundation/RegularFile.h"
#include "platform/match/MatchAddress.h"

namespace Platform {
namespace {

// Accepts groups of digits joined by single dots, 15 characters at most: 6.1 and 10.3.3 pass,
// while .6, 6. and 6..1 are refused.
bool ValidVersion(const std::string& v) {
    // Digits, optionally followed by ".digits" parts.
    if (v.empty() || !std::isdigit(static_cast<unsigned char>(v.front())) || v.back() == '.') return false;
    for (size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        if (c == '.' ? (i + 1 < v.size() && v[i + 1] == '.') : !std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return v.size() < 16;
}

// The limit of nine digits keeps the value at 999999999 or less, inside a 32-bit int, so atoi
// cannot overflow. Signs, spaces and zero are refused, which leaves 0 in Frames free to mean that
// no limit was given. For a zero, out has already been written when false comes back.
bool ParseCount(const std::string& text, int& out) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::atoi(text.c_str());
    return out > 0;
}

bool ParseLocation(const std::string& text, std::pair<double, double>& out) {
    char* end = nullptr;
    const double lat = std::strtod(text.c_str(), &end);
    // strtod leaves end at the start when it finds no number, so ",5" stops here. For "51.5,-0.12"
    // it stops at the comma and the second number starts just after it.
    if (end == text.c_str() || *end != ',') return false;
    const char* start = end + 1;
    const double lon = std::strtod(start, &end);
    // The comparison with the size catches a NUL byte inside the text, where *end is '\0' although
    // characters remain.
    if (end == start || *end != '\0' || end != text.c_str() + text.size()) return false;
    // The ranges are tested in negated form so that NaN, which strtod accepts and which fails
    // every comparison, is refused as well.
    if (!(lat >= -90 && lat <= 90) || !(lon >= -180 && lon <= 180)) return false;
    out = {lat, lon};
    return true;
}

// A path whose form names a folder: it ends in a separator, ".", or "..". Made absolute it would lose that and name
// the file beside.
bool NamesAFolder(const std::string& path) {
    // filename() is the part after the last separator: empty for "shots/" and for an empty path,
    // ".." for "shots/..", and "last.png" for "shots/last.png".
    const std::filesystem::path name = std::filesystem::path(path).filename();
    return name.empty() || name == "." || name == "..";
}

bool ParseShot(const std::string& text, std::pair<int, std::string>& out) {
    // The first colon splits the text, so the file name may hold more of them: "10:a:b.png" gives
    // frame 10 and the file "a:b.png".
    const size_t colon = text.find(':');
    int frame = 0;
    if (colon == std::string::npos || !ParseCount(text.substr(0, colon), frame) || colon + 1 == text.size() ||
        NamesAFolder(text.substr(colon + 1)))
        return false;
    out = {frame, text.substr(colon + 1)};
    return true;
}

// A check that refuses with the text `refusal` (the value quoted after it) where `good` says no.
template <typename Good>
std::function<std::string(const std::string&)> Refuse(const std::string& refusal, Good good) {
    // CLI11 takes an empty string from a check as acceptance and any other string as the error.
    // Both values are captured by copy because the check runs during the parse, after Refuse and
    // Define have returned.
    return [refusal, good](const std::string& value) { return good(value) ? std::string() : refusal + ", not " + RegularFile::Quoted(value); };
}

std::string NotEmpty(const std::string& value) { return value.empty() ? "needs a value" : std::string(); }

// A folder option: a path that is there must be a folder (a missing one is made or stays absent).
std::string FolderOrAbsent(const std::string& value) {
    // stat follows symbolic links, so a link to a folder passes. Any failure of stat counts as
    // absent here, whatever its cause.
    struct stat st {};
    if (::stat(value.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return RegularFile::Quoted(value) + " is not a folder";
    return {};
}

// A folder option for a folder that must be there, as --content's.
std::string ExistingFolder(const std::string& value) {
    struct stat st {};
    if (::stat(value.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return RegularFile::Quoted(value) + " is not a folder";
    return {};
}

// A file option: the path must name a file, not a folder by its form.
std::string FileForm(const std::string& value) {
    return NamesAFolder(value) ? RegularFile::Quoted(value) + " names a folder, not a file" : std::string();
}

bool MatchAddressText(const std::string& text) { return MatchAddress::Parse(text).has_value(); }

bool SdkServerText(const std::string& text) {
    auto address = MatchAddress::Parse(text);
    // On top of a parsable address, the host may hold no blank, bracket or character that
    // separates the parts of a URL.
    return address && address->Host.find_first_of("/@?#[] \t") == std::string::npos;
}

}  // namespace

// The options refer to this object's own fields and the callbacks hold its this pointer, so a copy
// made between Define and the parse would not receive the values.
void HostOptions::Define(CLI::App& app) {
    app.add_flag("--headless", Headless);
    app.add_flag("--offline", Offline);
    app.add_flag("--demo", Demo);
    app.add_option("--device", Device)->check(Refuse("must be phone, phone-tall or tablet", [](const std::string& v) {
        return v == "phone" || v == "phone-tall" || v == "tablet";
    }));
    app.add_option("--os", OsVersion)->check(Refuse("takes a version such as 6.1", ValidVersion));
    // The result of ParseCount can be ignored because the check below has already accepted the
    // same text by the time this callback runs. The same holds for the callbacks of
    // --screenshot-at and --location.
    app.add_option_function<std::string>("--frames", [this](const std::string& v) { ParseCount(v, Frames); })
        ->check(Refuse("takes a positive whole number", [](const std::string& v) {
            int n = 0;
            return ParseCount(v, n);
        }));
    app.add_option("--screenshot", Screenshot)->check(NotEmpty)->check(FileForm);
    app.add_option_function<std::vector<std::string>>("--screenshot-at",
                                                       [this](const std::vector<std::string>& shots) {
                                                           // The callback gets the texts of all uses of the
                                                           // option together, and appends them in the order
                                                           // given; the check sees them one by one.
                                                           for (const auto& text : shots) {
                                                               std::pair<int, std::string> shot;
                                                               ParseShot(text, shot);
                                                               ScreenshotsAt.push_back(shot);
                                                           }
                                                       })
        ->check(Refuse("takes FRAME:FILE.png with a positive frame and the path of a file", [](const std::string& v) {
            std::pair<int, std::string> shot;
            return ParseShot(v, shot);
        }));
    app.add_option("--documents", Documents)->check(NotEmpty)->check(FolderOrAbsent);
    app.add_option("--content", Content)->check(NotEmpty);
    app.add_option("--input", Input)->check(NotEmpty);
    app.add_option_function<std::string>("--location", [this](const std::string& v) {
           std::pair<double, double> at;
           ParseLocation(v, at);
           Location = at;
       })->check(Refuse("takes LAT,LON in degrees, such as 51.5,-0.12", [](const std::string& v) {
        std::pair<double, double> at;
        return ParseLocation(v, at);
    }));
    app.add_option("--cloud", Cloud)->check(NotEmpty)->check(ExistingFolder);
    app.add_option("--pictures", Pictures)->check(NotEmpty)->check(ExistingFolder);
    // The length is counted in bytes. Control characters and DEL are refused, while bytes from
    // 0x80 up pass, so UTF-8 names are accepted; this needs the unsigned loop variable, since a
    // negative char would fail the comparison with 0x20.
    app.add_option("--player", Player)->check([](const std::string& v) {
        bool printable = !v.empty() && v.size() <= 64;
        for (unsigned char c : v) printable = printable && c >= 0x20 && c != 0x7F;
        return printable ? std::string() : std::string("takes a name of at most 64 printable characters");
    });
    app.add_option("--match-address", MatchAddress)->check(Refuse("takes HOST:PORT with a port of 1 to 65535", MatchAddressText));
    app.add_option("--sdk-server", SdkServer)->check(Refuse("takes HOST:PORT with a port of 1 to 65535", SdkServerText));
}

// Frames is 0 only when --frames was not given, as its check refuses zero. Code that calls Define
// on an app of its own has to call this after the parse.
void HostOptions::Finish() const {
    if (!Screenshot.empty() && Frames == 0)
        throw CLI::ValidationError("--screenshot needs --frames N: the screenshot is the last frame of a run that stops");
    // A run without a limit allows any frame. With --frames 600 a shot at 600 is still taken, as
    // the last frame, and one at 601 is refused.
    for (const auto& [frame, file] : ScreenshotsAt)
        if (Frames > 0 && frame > Frames)
            throw CLI::ValidationError("--screenshot-at " + std::to_string(frame) + " is past the run's " + std::to_string(Frames) +
                                       " frames");
}

std::optional<HostOptions> HostOptions::Parse(int argc, const char* const* argv, std::string& error) {
    HostOptions o;
    CLI::App app("", argc > 0 ? argv[0] : "zell");
    o.Define(app);
    // CallForHelp is itself a kind of ParseError, so it has to be caught first, or --help would
    // come back as an error. With --help the options are returned with Help set and without Finish
    // having run. The errors Finish throws are ParseErrors too and take the same way out as the
    // parser's.
    try {
        app.parse(argc, argv);
        o.Finish();
    } catch (const CLI::CallForHelp&) {
        o.Help = true;
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return std::nullopt;
    }
    return o;
}

// This text is written by hand and the options in Define carry no descriptions, so a new option or
// a changed default has to be entered here as well.
std::string HostOptions::Usage(const std::string& program) {
    return "usage: " + program + " [options]\n"
           "  --device phone|phone-tall|tablet  the device the game is told it runs on (phone)\n"
           "  --os VERSION                      the OS version it reports (6.1; 5.1 runs the older paths)\n"
           "  --headless                        no window: an off-screen buffer and a virtual 1/60 s clock\n"
           "  --frames N                        stop after N frame ticks\n"
           "  --screenshot FILE.png             write the last frame as a PNG (with --frames)\n"
           "  --screenshot-at N:FILE.png        write frame N as a PNG, as a run of N frames would end (again for more)\n"
           "  --documents DIR                   the Documents folder ($XDG_DATA_HOME/zell/Documents)\n"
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
