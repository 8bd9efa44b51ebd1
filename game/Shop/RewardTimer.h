#pragma once
// The free-coin offers' cool-downs: a stamp is the UTC time of the last claim, kept in the save store
// under the offer's key, so a cool-down lasts across launches. A cool-down of hours and minutes is over
// once strictly more than that time has passed since the stamp.
#include <string>

#include "framework/core/DateTime.h"
#include "framework/core/TimeSpan.h"

namespace ZellCore::Shop {

class RewardTimer {
public:
    static bool IsReady(const std::string& key, int hours, int minutes = 0);
    // Stamps now when ready; false (and nothing stored) otherwise.
    static bool StampIfReady(const std::string& key, int hours, int minutes = 0);
    static void SetNow(const std::string& key);
    // Now minus the stamp; the longest span when there is no stamp (or one of another kind).
    static Corbel::Framework::TimeSpan GetElapsed(const std::string& key);
    static Corbel::Framework::TimeSpan GetRemaining(const std::string& key, int hours, int minutes = 0);
};

}  // namespace ZellCore::Shop
