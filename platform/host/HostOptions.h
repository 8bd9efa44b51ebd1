#pragma once
// The host's command line, on the build's shared CLI11 layer (tools/commandline): each option checks its own value
// as it is parsed; Finish checks them together. A misuse is a CLI::ParseError naming the option.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

namespace Platform {

struct HostOptions {
    std::string Device = "phone";
    std::string OsVersion = "6.1";
    bool Headless = false;
    int Frames = 0;  // 0: run until quit
    std::string Screenshot;
    // --screenshot-at N:FILE.png (again for more): frame N of the run written as a PNG, as a run of N frames
    // would end on it.
    std::vector<std::pair<int, std::string>> ScreenshotsAt;
    std::string Documents;
    std::string Content;
    std::string Input;
    // --location LAT,LON: the fixed position location services report (none: services disabled).
    std::optional<std::pair<double, double>> Location;
    std::string Cloud;  // --cloud DIR: the folder standing in for the shared cloud container (none without it)
    std::string Pictures;  // --pictures DIR: the photo library the image picker offers (none without it)
    std::string Player;        // --player NAME: the local player's name on the game service (the login name without it)
    std::string MatchAddress;  // --match-address HOST:PORT: where match searches meet (the loopback port without it)
    bool Offline = false;  // --offline: every network target is unreachable
    std::string SdkServer;  // --sdk-server HOST:PORT: the publisher SDK's server (the build's setting without it)
    bool Demo = false;  // the framework and engine demo in place of the game
    bool Help = false;

    // Puts the options on app; parsed values land in this object, which must outlive the parse.
    void Define(CLI::App& app);
    // The checks of several options together, after the parse; throws CLI::ValidationError.
    void Finish() const;
    // Defines, parses and finishes on an app of its own: the options, or nothing with the parser's message in error.
    static std::optional<HostOptions> Parse(int argc, const char* const* argv, std::string& error);
    static std::string Usage(const std::string& program);
};

}  // namespace Platform
