#pragma once
// Scores to the game service. No report is lost: each is first put in a pending queue kept in the
// key/value store (saved at once), taken out only when the service confirms that very report, and what is
// still pending is sent again after the next sign-in, the best score of each leaderboard only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/ServiceCallback.h"

namespace Quenby::APIs::GameKit {

class GCLeaderboard {
public:
    static constexpr const char* PendingScoresKey = "GCPendScore";
    static constexpr int TimeScopeToday = 0;
    using ScoresHandler = std::function<void(std::optional<std::vector<int64_t>> scores)>;

    static void ReportScore(int64_t score, const std::string& category, ZellCore::ServiceCallback callback);
    // The service's answer to one report: a confirmation removes that report's pending entry.
    static void OnScoreReported(bool ok, int64_t score, const std::string& category);
    // After sign-in: the highest pending score of each category, reported again.
    static void FlushPendingScores();
    // The local player's score on the category.
    static void LoadScore(const std::string& category, ScoresHandler handler);
    // The leaderboard in the game's own panel (an alert listing the local player's scores); offline or
    // signed out, an alert says so.
    static void ShowLeaderboards(const std::string& category, int timeScope);
    // The pending queue (created empty when the store lacks it or holds something else there).
    static std::vector<std::pair<int64_t, std::string>> Pending();
    static void EnsureQueue();

private:
    static inline ZellCore::ServiceCallback reportCallback;
};

}  // namespace Quenby::APIs::GameKit
