#pragma once
// Achievement progress to the game service, kept in a pending queue in the key/value store until the
// service confirms it and sent again after sign-in. The queue holds one entry per achievement, its highest
// percent, so it cannot grow while signed out. An achievement is completed once per device: the first
// report of 100 shows a toast and marks it in the store; later reports of it are dropped.
#include <functional>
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
    // The achievements list: every achievement the game has, by title, with the percent the service holds
    // (0 for one it has none of), in pages of PageSize, each an alert with Close, Next and Back as the page
    // has them. Ids the service holds that the game does not list come last, as they are.
    static void ShowAchievements();
    static constexpr size_t PageSize = 15;
    static constexpr const char* ListTitle = "Achievements";
    static constexpr const char* NextButton = "Next";
    static constexpr const char* BackButton = "Back";
    // The game's achievements as (identifier, title), in the order to list them.
    struct Listed {
        std::string Identifier;
        std::string Title;
    };
    static inline std::function<std::vector<Listed>()> Catalogue;
    // The list's lines ("title: percent%"), as the pages show them.
    static std::vector<std::string> ListLines();
    static std::vector<std::pair<std::string, float>> Pending();
    static void EnsureQueue();
};

}  // namespace Quenby::APIs::GameKit
