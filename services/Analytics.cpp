/*
 * Passes session starts and events to the platform's analytics client. StartSession sets the
 * version before it opens the session, and LogEvent turns its flat list into a map.
 */
#include "services/Analytics.h"

#include <map>

#include "framework/core/Exceptions.h"
#include "platform/analytics/AnalyticsClient.h"

namespace ZellCore {

void Analytics::StartSession(const std::string& version, const std::string& key) {
    Platform::AnalyticsClient::SetAppVersion(version);
    Platform::AnalyticsClient::StartSession(key);
    Platform::AnalyticsClient::SetOption(SessionOption, true);
}

void Analytics::LogEvent(const std::string& eventName, const std::vector<std::string>& parameters) {
    if (parameters.empty()) {
        Platform::AnalyticsClient::LogEvent(eventName);
        return;
    }
    if (parameters.size() % 2 != 0) throw Corbel::Framework::ArgumentException(OddParametersMessage);
    std::map<std::string, std::string> values;
    // A repeated key keeps its last value: "a", "1", "a", "2" logs a = 2.
    for (size_t i = 0; i + 1 < parameters.size(); i += 2) values[parameters[i]] = parameters[i + 1];
    Platform::AnalyticsClient::LogEvent(eventName, values);
}

}  // namespace ZellCore
