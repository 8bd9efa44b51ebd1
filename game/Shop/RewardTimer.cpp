/*
 * Keeps each cool-down as one stored UTC stamp and works out readiness from it on demand, so
 * nothing has to count down.
 */
#include "game/Shop/RewardTimer.h"

#include "engine/Storage/KeyValueStore.h"

namespace ZellCore::Shop {

using Corbel::Framework::DateTime;
using Corbel::Framework::TimeSpan;
using Quenby::Storage::KeyValueStore;

namespace {
TimeSpan Duration(int hours, int minutes) { return TimeSpan(hours, minutes, 0); }
}  // namespace

bool RewardTimer::IsReady(const std::string& key, int hours, int minutes) {
    // A missing stamp gives the longest span, so a first claim is ready; at exactly five minutes a
    // five-minute wait is still on.
    return GetElapsed(key).Ticks > Duration(hours, minutes).Ticks;
}

bool RewardTimer::StampIfReady(const std::string& key, int hours, int minutes) {
    if (!IsReady(key, hours, minutes)) return false;
    SetNow(key);
    return true;
}

void RewardTimer::SetNow(const std::string& key) { KeyValueStore::Set(key, DateTime::UtcNow()); }

TimeSpan RewardTimer::GetElapsed(const std::string& key) {
    if (const DateTime* stamp = KeyValueStore::Find<DateTime>(key)) return DateTime::UtcNow() - *stamp;
    return TimeSpan::MaxValue();
}

TimeSpan RewardTimer::GetRemaining(const std::string& key, int hours, int minutes) {
    // Negative once the wait is over.
    return TimeSpan(Duration(hours, minutes).Ticks - GetElapsed(key).Ticks);
}

}  // namespace ZellCore::Shop
