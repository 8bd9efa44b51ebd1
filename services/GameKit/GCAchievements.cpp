#include "services/GameKit/GCAchievements.h"

#include <algorithm>
#include <cmath>
#include <memory>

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

StringSingleQueue Queue() { return PendingQueues::Read<StringSingleQueue>(GCAchievements::PendingAchievementsKey); }
void Keep(StringSingleQueue queue) { PendingQueues::Write(GCAchievements::PendingAchievementsKey, std::move(queue)); }
}  // namespace

void GCAchievements::EnsureQueue() {
    if (!KeyValueStore::ContainsKey(PendingAchievementsKey)) Keep({});
}

std::vector<std::pair<std::string, float>> GCAchievements::Pending() { return Queue().Items; }

void GCAchievements::Report(const std::string& identifier, const std::string& name, float percent) {
    if (KeyValueStore::ContainsKey(identifier)) return;
    SubmitPercent(identifier, percent);
    if (double(percent) == 100.0) {
        ZellCore::UI::ToastQueue::Show(std::make_shared<ZellCore::UI::AchievementToast>(ToastTitle, name, ToastHoldSeconds, ""));
        KeyValueStore::Set(identifier, true);
    }
}

void GCAchievements::SubmitPercent(const std::string& identifier, float percent) {
    if (!std::isfinite(percent)) return;
    auto queue = Queue();
    auto it = std::find_if(queue.Items.begin(), queue.Items.end(), [&](const auto& e) { return e.first == identifier; });
    if (it == queue.Items.end()) queue.Enqueue(identifier, percent);
    else it->second = std::max(it->second, percent);
    Keep(std::move(queue));
    Platform::GameService::Shared().ReportAchievement(
        identifier, double(percent), [identifier, percent](bool ok) { OnAchievementReported(ok, identifier, percent); });
}

void GCAchievements::OnAchievementReported(bool ok, const std::string& identifier, float percent) {
    if (!ok) return;
    auto queue = Queue();
    auto it = std::find_if(queue.Items.begin(), queue.Items.end(), [&](const auto& e) { return e.first == identifier; });
    if (it == queue.Items.end() || it->second > percent) return;
    queue.Items.erase(it);
    Keep(std::move(queue));
}

void GCAchievements::ResubmitStored() {
    const auto entries = Queue().Items;
    Keep({});
    for (const auto& [identifier, percent] : entries) SubmitPercent(identifier, percent);
}

void GCAchievements::ShowAchievements() {
    using UI::Alerts::QBAlert;
    auto& service = Platform::GameService::Shared();
    if (!service.IsReachable()) {
        QBAlert::ShowSimple(nullptr, Texts::OfflineTitle, Texts::AchievementsOffline, Texts::Button);
        return;
    }
    if (!ZellCore::Services::GameCenterSession::SignedIn()) {
        QBAlert::ShowSimple(nullptr, Texts::SignInTitle, Texts::AchievementsSignIn, Texts::Button);
        return;
    }
    std::string text;
    for (const auto& [id, percent] : service.Achievements())
        text += id + ": " + std::to_string(int(std::floor(percent))) + "%\n";
    if (text.empty()) text = "No achievements yet.";
    QBAlert::ShowSimple(nullptr, "Achievements", text, Texts::Button);
}

}  // namespace Quenby::APIs::GameKit
