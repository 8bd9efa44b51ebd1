#pragma once
// Achievement progress to the game service, kept in a pending queue in the key/value store until the
// service confirms it and sent again after sign-in. The queue holds one entry per achievement, its highest
// percent, so it cannot grow while signed out. An achievement is completed once per device: the first
// report of 100 shows a toast and marks it in the store; later reports of it are dropped.
#include <string>
#include <utility>
#include <vector>

namespace Quenby::APIs::GameKit {

class GCAchievements {
public:
    static constexpr const char* PendingAchievementsKey = "GCPendAchievement";
    static constexpr const char* ToastTitle = "Achievement unlocked!";
    static constexpr const char* ToastCaption = "You earned it. Well done, and keep racing!";
    static constexpr float ToastHoldSeconds = 2.0f;

    static void Report(const std::string& identifier, const std::string& name, float percent);
    static void Complete(const std::string& identifier, const std::string& name) { Report(identifier, name, 100.0f); }
    static void SubmitPercent(const std::string& identifier, float percent);
    // The service's answer to one report: a confirmation removes that achievement's entry unless a higher
    // percent was queued since.
    static void OnAchievementReported(bool ok, const std::string& identifier, float percent);
    static void ResubmitStored();
    static void ShowAchievements();
    static std::vector<std::pair<std::string, float>> Pending();
    static void EnsureQueue();
};

}  // namespace Quenby::APIs::GameKit
