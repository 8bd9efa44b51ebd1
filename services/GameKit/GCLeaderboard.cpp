/*
 * Reports scores to the game service through a stored pending queue, and shows the local player's
 * scores in an alert. ReportScore queues a score and sends it; OnScoreReported takes the entry out
 * on success and passes the outcome to the callback; FlushPendingScores feeds the leftovers back
 * through ReportScore.
 */
#include "services/GameKit/GCLeaderboard.h"

#include <cstdio>
#include <map>

#include "engine/Storage/KeyValueStore.h"
#include "services/Alerts/QBAlert.h"
#include "platform/gameservice/GameService.h"
#include "services/GameKit/GameCenterSession.h"
#include "services/GameKit/GameKitTexts.h"
#include "services/GameKit/PendingQueues.h"

namespace Quenby::APIs::GameKit {
namespace {
using Storage::Int64StringQueue;
using Storage::KeyValueStore;

Int64StringQueue ScoreQueue() { return PendingQueues::Read<Int64StringQueue>(GCLeaderboard::PendingScoresKey); }
void KeepScores(Int64StringQueue queue) { PendingQueues::Write(GCLeaderboard::PendingScoresKey, std::move(queue)); }
}  // namespace

void GCLeaderboard::EnsureQueue() {
    // Writes just when the key is absent, so scores left from an earlier run are kept.
    if (!KeyValueStore::ContainsKey(PendingScoresKey)) KeepScores({});
}

std::vector<std::pair<int64_t, std::string>> GCLeaderboard::Pending() { return ScoreQueue().Items; }

void GCLeaderboard::ReportScore(int64_t score, const std::string& category, ZellCore::ServiceCallback callback) {
    reportCallback = std::move(callback);
    auto queue = ScoreQueue();
    queue.Enqueue(score, category);
    // Stored before sending, so that the entry is there for OnScoreReported however soon the
    // answer comes.
    KeepScores(std::move(queue));
    ::Platform::GameService::Shared().ReportScore(category, score,
                                                [score, category](bool ok) { OnScoreReported(ok, score, category); });
}

void GCLeaderboard::OnScoreReported(bool ok, int64_t score, const std::string& category) {
    if (ok) {
        auto queue = ScoreQueue();
        for (auto it = queue.Items.begin(); it != queue.Items.end(); ++it)
            if (it->first == score && it->second == category) {
                // One confirmation removes one entry: if 500 was reported twice on a category, the
                // second 500 waits for its own answer.
                queue.Items.erase(it);
                break;
            }
        KeepScores(std::move(queue));
    }
    // The callback gets no value for success and -1 for failure; a failed score stays queued.
    if (reportCallback) reportCallback(ok ? std::nullopt : std::optional<int32_t>(-1));
}

void GCLeaderboard::FlushPendingScores() {
    auto queue = ScoreQueue();
    // Emptied first because ReportScore queues each best score anew. Otherwise the old entries
    // would remain beside the new ones, and the lower scores, which are not sent, would never be
    // confirmed.
    KeepScores({});
    std::vector<std::pair<std::string, int64_t>> best;  // in first-seen order
    // Pending 300 on A, 500 on B and 450 on A become two reports: 450 on A, then 500 on B.
    for (const auto& item : queue.Items) {
        const int64_t score = item.first;
        const std::string& category = item.second;
        auto it = std::find_if(best.begin(), best.end(), [&](const auto& b) { return b.first == category; });
        if (it == best.end()) best.emplace_back(category, score);
        else if (score > it->second) it->second = score;
    }
    for (const auto& [category, score] : best) ReportScore(score, category, nullptr);
}

void GCLeaderboard::LoadScore(const std::string& category, ScoresHandler handler) {
    auto& service = ::Platform::GameService::Shared();
    service.LoadScores(category, {service.LocalPlayerId()}, std::move(handler));
}

void GCLeaderboard::ShowLeaderboards(const std::string& category, int) {
    using UI::Alerts::QBAlert;
    auto& service = ::Platform::GameService::Shared();
    if (!service.IsReachable()) {
        QBAlert::ShowSimple(nullptr, Texts::OfflineTitle, Texts::LeaderboardsOffline, Texts::Button);
        return;
    }
    if (!ZellCore::Services::GameCenterSession::SignedIn()) {
        QBAlert::ShowSimple(nullptr, Texts::SignInTitle, Texts::LeaderboardsSignIn, Texts::Button);
        return;
    }
    std::string text;
    for (const auto& [board, score] : service.LocalScores())
        if (board.rfind(category, 0) == 0) text += board + ": " + std::to_string(score) + "\n";
    if (text.empty()) text = "No scores yet.";
    QBAlert::ShowSimple(nullptr, "Leaderboards", text, Texts::Button);
}

}  // namespace Quenby::APIs::GameKit
