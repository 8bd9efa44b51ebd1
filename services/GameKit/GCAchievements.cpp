/*
 * Sends achievement progress to the game service and shows the player's list in paged alerts.
 * Report goes through SubmitPercent, which writes the percent to the stored queue before sending;
 * OnAchievementReported removes the entry on confirmation, and ResubmitStored sends what is left
 * again. The queue lives in the key/value store: a change reads it, alters the copy and writes
 * that copy back.
 */
#include "services/GameKit/GCAchievements.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/Storage/KeyValueStore.h"
#include "engine/UI/Toast.h"
#include "engine/UI/ToastQueue.h"
#include "services/Alerts/QBAlert.h"
#include "platform/gameservice/GameService.h"
#include "services/GameKit/GameCenterSession.h"
#include "services/GameKit/GameKitTexts.h"
#include "services/GameKit/PendingQueues.h"

namespace Quenby::APIs::GameKit {
namespace {
using Storage::KeyValueStore;
using Storage::StringSingleQueue;

// One page of the list; its buttons go to the pages beside it.
void ShowPage(std::vector<std::string> lines, size_t page) {
    using UI::Alerts::QBAlert;
    // Rounds up, with at least one page: 15 lines give 29 / 15 = 1, 16 give 30 / 15 = 2, and an
    // empty list still gets a page for its message.
    const size_t pages = std::max<size_t>(1, (lines.size() + GCAchievements::PageSize - 1) / GCAchievements::PageSize);
    std::string text;
    for (size_t i = page * GCAchievements::PageSize; i < lines.size() && i < (page + 1) * GCAchievements::PageSize; ++i)
        text += (text.empty() ? "" : "\n") + lines[i];
    if (text.empty()) text = "No achievements yet.";
    std::string title = GCAchievements::ListTitle;
    if (pages > 1) title += " (" + std::to_string(page + 1) + "/" + std::to_string(pages) + ")";
    // Pairs each button's label with the page it opens, in button order. Page index 1 of three has
    // Next to 2 and Back to 0; the last page has Back alone, which is then button 1.
    std::vector<std::pair<std::string, size_t>> turns;
    if (page + 1 < pages) turns.emplace_back(GCAchievements::NextButton, page + 1);
    if (page > 0) turns.emplace_back(GCAchievements::BackButton, page - 1);
    auto done = [lines = std::move(lines), turns](int button) mutable {
        // A button number outside 1 to turns.size() opens no further page.
        if (button >= 1 && size_t(button) <= turns.size()) ShowPage(std::move(lines), turns[size_t(button) - 1].second);
    };
    auto other = [&](size_t i) { return i < turns.size() ? std::optional<std::string>(turns[i].first) : std::nullopt; };
    QBAlert::Show(std::move(done), title, text, Texts::Button, other(0), other(1));
}

StringSingleQueue AchievementQueue() { return PendingQueues::Read<StringSingleQueue>(GCAchievements::PendingAchievementsKey); }
void KeepAchievements(StringSingleQueue queue) { PendingQueues::Write(GCAchievements::PendingAchievementsKey, std::move(queue)); }
}  // namespace

void GCAchievements::EnsureQueue() {
    if (!KeyValueStore::ContainsKey(PendingAchievementsKey)) KeepAchievements({});
}

std::vector<std::pair<std::string, float>> GCAchievements::Pending() { return AchievementQueue().Items; }

void GCAchievements::Report(const std::string& identifier, const std::string& name, float percent) {
    if (KeyValueStore::ContainsKey(identifier)) return;
    SubmitPercent(identifier, percent);
    // The test is exact: 99.9 is sent like any progress but neither shows the toast nor marks the
    // achievement.
    if (double(percent) == 100.0) {
        ZellCore::UI::ToastQueue::Show(std::make_shared<ZellCore::UI::AchievementToast>(ToastTitle, name, ToastHoldSeconds, ""));
        KeyValueStore::Set(identifier, true);
    }
}

void GCAchievements::SubmitPercent(const std::string& identifier, float percent) {
    // NaN and infinity must stay out of the queue: an infinite entry would win every max below,
    // and no finite confirmation could remove it.
    if (!std::isfinite(percent)) return;
    auto queue = AchievementQueue();
    auto it = std::find_if(queue.Items.begin(), queue.Items.end(), [&](const auto& e) { return e.first == identifier; });
    // The entry only rises, while the percent sent is the one reported. With 40 queued, a report
    // of 25 is sent as 25 and leaves 40 in place.
    if (it == queue.Items.end()) queue.Enqueue(identifier, percent);
    else it->second = std::max(it->second, percent);
    KeepAchievements(std::move(queue));
    ::Platform::GameService::Shared().ReportAchievement(
        identifier, double(percent), [identifier, percent](bool ok) { OnAchievementReported(ok, identifier, percent); });
}

void GCAchievements::OnAchievementReported(bool ok, const std::string& identifier, float percent) {
    if (!ok) return;
    auto queue = AchievementQueue();
    auto it = std::find_if(queue.Items.begin(), queue.Items.end(), [&](const auto& e) { return e.first == identifier; });
    // Confirming 25 while 40 is queued proves nothing about the 40, so the entry stays for its own
    // confirmation.
    if (it == queue.Items.end() || it->second > percent) return;
    queue.Items.erase(it);
    KeepAchievements(std::move(queue));
}

void GCAchievements::ResubmitStored() {
    const auto entries = AchievementQueue().Items;
    KeepAchievements({});
    // SubmitPercent queues each entry again as it sends it, so an unconfirmed one stays pending.
    // Report would not do here: it drops an achievement already marked complete, even if its 100
    // was never confirmed.
    for (const auto& [identifier, percent] : entries) SubmitPercent(identifier, percent);
}

std::vector<std::string> GCAchievements::ListLines() {
    auto held = ::Platform::GameService::Shared().Achievements();
    auto line = [](const std::string& name, double percent) {
        // Rounded down, so 99.9 reads 99% and not 100%.
        return name + ": " + std::to_string(int(std::floor(percent))) + "%";
    };
    std::vector<std::string> lines;
    for (const Listed& a : Catalogue ? Catalogue() : std::vector<Listed>{}) {
        const auto it = held.find(a.Identifier);
        lines.push_back(line(a.Title, it == held.end() ? 0.0 : it->second));
        // What the catalogue has used is taken out of this local copy, so the loop below lists
        // just the ids it lacks.
        if (it != held.end()) held.erase(it);
    }
    for (const auto& [id, percent] : held) lines.push_back(line(id, percent));
    return lines;
}

void GCAchievements::ShowAchievements() {
    using UI::Alerts::QBAlert;
    auto& service = ::Platform::GameService::Shared();
    if (!service.IsReachable()) {
        QBAlert::ShowSimple(nullptr, Texts::OfflineTitle, Texts::AchievementsOffline, Texts::Button);
        return;
    }
    if (!ZellCore::Services::GameCenterSession::SignedIn()) {
        QBAlert::ShowSimple(nullptr, Texts::SignInTitle, Texts::AchievementsSignIn, Texts::Button);
        return;
    }
    ShowPage(ListLines(), 0);
}

}  // namespace Quenby::APIs::GameKit
