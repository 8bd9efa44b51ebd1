#pragma once
// The analytics helper: starts the analytics session and logs named events whose parameters are a flat
// list key, value, key, value, ... (an odd count is refused before anything is logged).
#include <string>
#include <vector>

namespace ZellCore {

class Analytics {
public:
    static constexpr const char* OddParametersMessage = "analytics parameters come in key and value pairs";
    // The client option StartSession switches on: crash reporting.
    static constexpr const char* SessionOption = "reportCrashes";

    static void StartSession(const std::string& version, const std::string& key);
    // Empty parameters log the plain event. An odd count throws ArgumentException and logs nothing.
    static void LogEvent(const std::string& eventName, const std::vector<std::string>& parameters = {});
};

}  // namespace ZellCore
