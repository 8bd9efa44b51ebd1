/*
 * Keeps scores and achievements in one queue per player until the game service confirms them, and
 * mirrors the queues in a file so they outlast the run. scheduleDataForPost adds an item,
 * processOutstandingData reports those of the current player, and each answer reaches
 * postItemFinished, which drops the item or marks it failed. Failed items rest until the network
 * changes or retryAllPosts is called. Items under way or failed are tracked by pointer, not by
 * content. Adding sends at once only while isPosting_ is set, which startPosting does and
 * clearData undoes.
 */
#include "sdk/services/VLGameCenterPostManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/host/Folders.h"
#include "platform/host/RunLoop.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLArchive.h"
#include "sdk/services/VLServiceNetwork.h"
#include "sdk/session/VLPrivateSession.h"

namespace {

// These names are part of the file format: after a change, items in existing files would no longer
// decode.
constexpr const char* KindKey = "kind";
constexpr const char* IdKey = "id";
constexpr const char* ValueKey = "value";

// A score is written as its decimal text: a double holds whole numbers exactly only up to 2^53.
VLValue EncodeItem(const VLGameCenterItem& item) {
    bool score = item.kind == VLGameCenterItem::Kind::Score;
    // As text, 9007199254740993 comes back unchanged, where a double would return
    // 9007199254740992. A percentage needs no such care and stays a number.
    return VLValue::Dictionary{{KindKey, score ? "score" : "achievement"},
                               {IdKey, item.identifier},
                               {ValueKey, score ? VLValue(std::to_string(item.value)) : VLValue(item.percent)}};
}

// A score's value: its decimal text, or a number (files written before scores were kept as text).
std::optional<int64_t> ScoreValue(const VLValue& v) {
    if (const std::string* text = v.string()) {
        int64_t n = 0;
        auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), n);
        // The whole text has to be a number in range: an empty text, "12x" or a value beyond 64
        // bits is refused.
        if (error != std::errc() || end != text->data() + text->size() || text->empty()) return std::nullopt;
        return n;
    }
    auto number = v.doubleValue();
    // The limit lies just below 2^63, about 9.22e18, so the conversion to a 64-bit integer cannot
    // overflow.
    if (!number || !std::isfinite(*number) || std::fabs(*number) >= 9.2e18) return std::nullopt;
    return int64_t(*number);
}

// Gives null for anything malformed; DecodeList skips those, so one bad entry does not cost the
// rest of the queue.
VLGameCenterPostManager::Item DecodeItem(const VLValue& v) {
    auto d = v.get<VLValue::Dictionary>();
    if (!d) return nullptr;
    auto kind = d->find(KindKey), id = d->find(IdKey), value = d->find(ValueKey);
    if (kind == d->end() || id == d->end() || value == d->end() || !kind->second.string() || !id->second.string())
        return nullptr;
    if (*kind->second.string() == "score") {
        auto score = ScoreValue(value->second);
        return score ? VLGameCenterItem::score(*id->second.string(), *score) : nullptr;
    }
    auto number = value->second.doubleValue();
    if (!number || !std::isfinite(*number)) return nullptr;
    if (*kind->second.string() == "achievement") return VLGameCenterItem::achievement(*id->second.string(), *number);
    return nullptr;
}

std::vector<VLGameCenterPostManager::Item> DecodeList(const VLValue::Array& a) {
    std::vector<VLGameCenterPostManager::Item> items;
    items.reserve(std::max<size_t>(a.size(), 2));
    for (const auto& e : a)
        if (auto item = DecodeItem(e)) items.push_back(std::move(item));
    return items;
}

VLPrivateSession* SessionIfAny() { return VLPrivateSession::sharedInstance(); }

}  // namespace

std::shared_ptr<VLGameCenterItem> VLGameCenterItem::score(std::string category, int64_t value) {
    auto item = std::make_shared<VLGameCenterItem>();
    item->kind = Kind::Score;
    item->identifier = std::move(category);
    item->value = value;
    return item;
}

std::shared_ptr<VLGameCenterItem> VLGameCenterItem::achievement(std::string identifier, double percent) {
    auto item = std::make_shared<VLGameCenterItem>();
    item->kind = Kind::Achievement;
    item->identifier = std::move(identifier);
    item->percent = percent;
    return item;
}

// The queues are loaded before the observer is added, so a network change finds them filled.
VLGameCenterPostManager::VLGameCenterPostManager() {
    readFromFile();
    Platform::NotificationCenter::Default().AddObserver(this, "VelluminNetworkReachabilityChangedNotification", nullptr,
                                                        [this](const Platform::Notification&) { reachabilityChanged(); });
}

// Callbacks hold a weak pointer to alive_, which expires with this object, so a late answer
// returns without touching it. The observer holds this directly and has to be removed.
VLGameCenterPostManager::~VLGameCenterPostManager() {
    *alive_ = false;
    writeToFile();
    Platform::NotificationCenter::Default().RemoveObserver(this);
}

std::string VLGameCenterPostManager::saveFilePath() { return Platform::Folders::Documents() + Platform::Folders::DirectorySeparator + FileName; }

bool VLGameCenterPostManager::writeToFile() {
    // Unset means nothing was loaded or added so far, and an existing file is left as it is.
    // Queues that are set but empty are written, which is how a fully posted queue disappears from
    // the file.
    if (!queues_) return false;
    VLValue::Dictionary file;
    for (const auto& [user, items] : *queues_) {
        VLValue::Array list;
        for (const auto& item : items) list.push_back(EncodeItem(*item));
        file[user] = VLValue(std::move(list));
    }
    std::string why;
    const std::string path = saveFilePath();
    if (Platform::AtomicFile::Write(path, VLArchive::archivedDataWithRootObject(VLValue(file)), 0600, &why)) return true;
    if (Platform::AtomicFile::FirstFailure(path, why))
        VLLog("%s:%d exception in writeToFile %s", __func__, __LINE__, why.c_str());
    return false;
}

// Accepts the same two root types that readFromFile adopts, so the two must change together.
bool VLGameCenterPostManager::takes(const std::string& bytes) {
    const auto root = VLArchive::unarchiveObjectWithData(bytes);
    return root && (root->get<VLValue::Dictionary>() || root->get<VLValue::Array>());
}

void VLGameCenterPostManager::readFromFile() {
    std::string said;
    auto bytes = Platform::AtomicFile::ReadKept(saveFilePath(), MaxFileBytes, &said);
    if (!said.empty()) VLLog("[VLGameCenterPostManager] %s", said.c_str());
    if (!bytes) return;
    auto root = VLArchive::unarchiveObjectWithData(*bytes);
    if (!root) {
        // Not a queue file: nothing is adopted, and the file is kept aside before the next write replaces it.
        said = Platform::AtomicFile::SetAside(saveFilePath(), "not an archive");
        if (!said.empty()) VLLog("[VLGameCenterPostManager] %s", said.c_str());
        return;
    }
    VLLog("[VLGameCenterPostManager] readFromFile successful");
    // The usual layout maps each player to a list. Lists without a single readable item are
    // dropped.
    if (auto d = root->get<VLValue::Dictionary>()) {
        Queues q;
        for (const auto& [user, list] : *d)
            if (auto a = list.get<VLValue::Array>()) {
                auto items = DecodeList(*a);
                if (!items.empty()) q[user] = std::move(items);
            }
        queues_ = std::move(q);
    } else if (auto a = root->get<VLValue::Array>()) {
        if (!queues_) queues_.emplace();
        auto items = DecodeList(*a);
        // A bare list names no player, so it is kept under NoUser until
        // convertNullUserDataToUseCurrentGameCenterUser hands it to one.
        if (!items.empty()) (*queues_)[NoUser] = std::move(items);
    } else {
        said = Platform::AtomicFile::SetAside(saveFilePath(), "its root is neither players' queues nor a queue");
        if (!said.empty()) VLLog("[VLGameCenterPostManager] %s", said.c_str());
    }
}

void VLGameCenterPostManager::scheduleDataForPost(Item item, const std::string& user) {
    if (!item) return;
    if (!queues_) queues_.emplace();
    auto& list = (*queues_)[user];
    list.reserve(std::max<size_t>(list.size() + 1, 2));
    list.push_back(std::move(item));
    // A report may be answered at once and erase this player's queue, so list must not be used
    // after this call.
    if (isPosting_) processOutstandingData();
    // Outside the condition on purpose: the item must reach the file also when posting is off or
    // processOutstandingData returns before its own write.
    writeToFile();
}

// Changes only the queue in memory; the file follows with the next write. A report already under
// way is not recalled.
void VLGameCenterPostManager::clearPostQueueWithGameCenterId(const std::string& identifier, const std::string& user) {
    if (!queues_) return;
    auto it = queues_->find(user);
    if (it == queues_->end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Item& i) { return i->identifier == identifier; }), list.end());
}

void VLGameCenterPostManager::convertNullUserDataToUseCurrentGameCenterUser() {
    if (!queues_ || queues_->empty()) return;
    auto kit = VLGameKit::current();
    auto player = kit ? kit->playerID() : std::nullopt;
    auto none = queues_->find(NoUser);
    // Without a signed-in player the items stay under NoUser. An id equal to NoUser is turned away
    // because source and target would be one entry, and the erase below would lose it.
    if (!player || none == queues_->end() || *player == NoUser) return;
    // Joined after the player's own queue, so nothing is lost and the player's earlier reports stay first.
    auto& target = (*queues_)[*player];
    // Taken out before the entry is erased: a player's a, b and an unnamed c become a, b, c.
    auto moved = std::move(queues_->at(NoUser));
    queues_->erase(NoUser);
    target.insert(target.end(), moved.begin(), moved.end());
    writeToFile();
}

// Compares pointers, so two reports with the same id and value are still separate items.
bool VLGameCenterPostManager::Contains(const Queues& q, const std::string& user, const Item& item) {
    auto it = q.find(user);
    return it != q.end() && std::find(it->second.begin(), it->second.end(), item) != it->second.end();
}

void VLGameCenterPostManager::Remove(Queues& q, const std::string& user, const Item& item) {
    auto it = q.find(user);
    if (it == q.end()) return;
    it->second.erase(std::remove(it->second.begin(), it->second.end(), item), it->second.end());
}

bool VLGameCenterPostManager::isItemBeingPosted(const Item& item, const std::string& user) const {
    return Contains(requestsBeingProcessed_, user, item);
}

bool VLGameCenterPostManager::hasItemBeenPostedAndFailed(const Item& item, const std::string& user) const {
    return Contains(requestsFailed_, user, item);
}

void VLGameCenterPostManager::processOutstandingData() {
    VLLog("[VLGameCenterPostManager] processOutstandingData");
    VLPrivateSession* session = SessionIfAny();
    if (session && session->settingIsYes(2)) {
        VLLog("[VLGameCenterPostManager] processOutstandingData not bothering as VelluminSettingAvoidBackgroundActivity set");
        return;
    }
    writeToFile();
    if (!queues_ || queues_->empty()) {
        VLLog("[VLGameCenterPostManager] processOutstandingData not bothering as nothing to process");
        return;
    }
    // Changes of the network arrive from now on, so failed reports are tried again when it returns.
    if (session && session->getReachability()) session->getReachability()->startNotifier();
    auto kit = VLGameKit::current();
    // The returns from here on leave the items queued, so a later call can still send them.
    if (!session || !session->isGameCenterSupportEnabled() || !kit) {
        VLLog("[VLGameCenterPostManager] game center disabled");
        return;
    }
    if (!kit->isAuthenticated()) {
        VLLog("[VLGameCenterPostManager] game center local player not authenticated");
        return;
    }
    auto player = kit->playerID();
    if (!player) {
        VLLog("[VLGameCenterPostManager] Game Center user ID invalid %s:%d", __FILE__, __LINE__);
        return;
    }
    // Only the signed-in player's queue is sent; those of other players and of NoUser wait.
    auto it = queues_->find(*player);
    if (it == queues_->end() || it->second.empty()) return;
    // Limits how many reports one call starts. Skipped items do not count, and each success
    // schedules another pass that takes up the rest.
    int budget = Budget;
    std::vector<Item> pass = it->second;  // reports may answer at once and change the queue
    for (const Item& item : pass) {
        // Keeps an item from being sent twice while its answer is pending, and a failed one from
        // being tried again in every pass.
        if (isItemBeingPosted(item, *player) || hasItemBeenPostedAndFailed(item, *player)) continue;
        VLLog("[VLGameCenterPostManager] Kicking off post for %s", item->identifier.c_str());
        doGameCenterPost(item, *player);
        if (--budget == 0) break;
    }
}

void VLGameCenterPostManager::doGameCenterPost(const Item& item, const std::string& user) {
    auto kit = VLGameKit::current();
    if (!kit) return;
    // Must come before the report: if the answer arrived at once, postItemFinished would find
    // nothing to remove, and an entry added afterwards would block the item for good.
    requestsBeingProcessed_[user].push_back(item);
    std::weak_ptr<bool> alive = alive_;
    bool score = item->kind == VLGameCenterItem::Kind::Score;
    auto done = [this, alive, item, user, score](const std::optional<std::string>& error) {
        // Nothing of this object may be used before this check, as the answer can arrive after its
        // destruction.
        if (alive.expired()) return;
        if (error) {
            VLLog(score ? "An error occured posting to the game center leaderboards"
                        : "An error occured when posting Game Center acheivement");
            VLLog("Error: %s", error->c_str());
            postItemFinished(item, user, false);
            return;
        }
        if (score)
            VLLog("%s:%d Posting to the game center leaderboards successful", __func__, __LINE__);
        else
            VLLog("%s:%d Game Center Achievement posted successfully", __func__, __LINE__);
        postItemFinished(item, user, true);
        // Goes through the run loop instead of calling directly, so a service that answers at once
        // does not nest one pass inside another. A failure starts no new pass.
        Platform::RunLoop::Main().PerformAfter(0, [this, alive] {
            if (!alive.expired()) processOutstandingData();
        });
    };
    if (score)
        kit->reportScore(item->identifier, item->value, done);
    else
        kit->reportAchievement(item->identifier, item->percent, done);
}

// A failed item stays in its queue, and so in the file, and is only marked.
void VLGameCenterPostManager::postItemFinished(const Item& item, const std::string& user, bool success) {
    if (success) {
        if (queues_) {
            Remove(*queues_, user, item);
            auto it = queues_->find(user);
            // The emptied entry is dropped so that queues_->empty() again means there is nothing
            // to send.
            if (it != queues_->end() && it->second.empty()) queues_->erase(it);
        }
        writeToFile();
    } else {
        requestsFailed_[user].push_back(item);
    }
    Remove(requestsBeingProcessed_, user, item);
}

void VLGameCenterPostManager::reachabilityChanged() {
    VLLog("[VLGameCenterPostManager] reachabilityChanged");
    // Without this the failed items would be skipped by the pass that follows.
    requestsFailed_.clear();
    processOutstandingData();
}

void VLGameCenterPostManager::startPosting() {
    isPosting_ = true;
    processOutstandingData();
}

void VLGameCenterPostManager::retryAllPosts() {
    VLLog("[VLGameCenterPostManager] retryAllPosts");
    // Written here because processOutstandingData can return before its own write.
    writeToFile();
    requestsFailed_.clear();
    processOutstandingData();
}

// The queues stay set but empty, so the next write also empties the file; this call writes nothing
// itself. Reports under way still get their answers, which then find nothing to remove from the
// queue.
void VLGameCenterPostManager::clearData() {
    isPosting_ = false;
    if (queues_) queues_->clear();
}
