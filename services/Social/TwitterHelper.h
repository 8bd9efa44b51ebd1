#pragma once
// Tweets through the system's tweet sheet. Each tweet keeps only its latest callback: a sent tweet reports
// success, anything else (cancelled, no network, no sheet, no account) failure.
#include <string>

#include "services/ServiceCallback.h"

namespace ZellCore::Social {

class TwitterHelper {
public:
    static constexpr const char* UnavailableTitle = "Twitter Unavailable";             // 19 characters
    static constexpr const char* OldSystemMessage = "Sending tweets needs a newer system version.";  // 44
    static constexpr const char* NoAccountMessage = "There is no Twitter account on this device. Add one in Settings.";

    // Set by the service start-up: the sheet exists from OS 5 on.
    static inline bool Available = false;

    static void Tweet(ServiceCallback callback, const std::string& text);
    static void OnTweetFinished(int result);

private:
    static inline ServiceCallback tweetCallback;
    static inline bool sheetShown = false;
};

}  // namespace ZellCore::Social
