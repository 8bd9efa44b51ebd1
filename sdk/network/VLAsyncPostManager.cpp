/*
 * Keeps a queue of posts, sends them a few at a time and saves the queue so that unsent posts
 * survive a restart. Posts come in from the queue file or scheduleDataForPost, and
 * processOutstandingData is where sends start; the completion handler removes or marks the post
 * and runs another pass, which is how the queue drains. isPosting_ decides only whether scheduling
 * a post starts a pass: completions, retries and reachability changes start one regardless. Saving
 * goes through one delayed timer on the main run loop, and a background writer puts the bytes on
 * disk.
 */
#include "sdk/network/VLAsyncPostManager.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/WallClock.h"
#include "platform/host/HostClock.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/login/VLLoginHandler.h"
#include "sdk/protocol/VLProtocolFormat.h"
#include "sdk/network/VLSessionBridge.h"

namespace F = VLProtocolFormat;

namespace {
constexpr const char* GlobalNewsKey = "PostManager_haveSeenGlobalNews";
// Changes within three seconds of the first request share one write.
constexpr int64_t PostWriteDelayTicks = 3 * Platform::HostClock::TicksPerSecond;
}  // namespace

VLAsyncPostManager::VLAsyncPostManager() {
    // Must come before the observers are set up, since the stored flag decides whether the profile
    // page needs watching at all.
    readFromFile();
    auto& center = Platform::NotificationCenter::Default();
    if (!haveSeenGlobalNews_)
        center.AddObserver(this, VLServerConfig::pageBase() + "profile.cuid", nullptr, [this](const Platform::Notification& n) {
            // A notification without a status counts as -1, which the handler ignores.
            fetchUpdateNotification(n.Integer(F::InfoStatus).value_or(-1));
        });
    center.AddObserver(this, F::ReachabilityChangedNotification, nullptr,
                       [this](const Platform::Notification&) { reachabilityChanged(); });
}

VLAsyncPostManager::~VLAsyncPostManager() {
    live_ = false;
    {
        std::lock_guard lock(timerMutex_);
        // The timer's closure holds a plain pointer to this object, so it must not fire after
        // destruction.
        if (writeTimer_) Platform::RunLoop::Main().Invalidate(writeTimer_);
        writeTimer_ = 0;
    }
    // Waits for the background write first; otherwise older bytes could land on top of the final
    // ones written next.
    writer_.join();
    VLBackgroundWriter::writeNow(VLQueueFile::path(F::PostQueueFile), VLQueueFile::serialise(pending_));
    Platform::NotificationCenter::Default().RemoveObserver(this);
    // Others may still hold a post, so its pointer back to this manager is cleared.
    for (auto& p : pending_) p->clearDelegate();
}

// Drops posts by age and then by number. The queue is in arrival order, so the front is the
// oldest: with 502 posts and the first in flight, the second and third go and 500 stay. Posts in
// flight are kept even if that leaves the queue over the cap.
void VLAsyncPostManager::trim() {
    double now = Platform::WallClock::SecondsSince1970();
    // A post without a time stamp has no known age, so only the cap can drop it.
    auto old = [&](const std::shared_ptr<VLAbstractServerData>& p) {
        return !p->_networkOpInProgress() && p->_timeStamp() && now - *p->_timeStamp() > MaxAgeSeconds;
    };
    size_t before = pending_.size();
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), old), pending_.end());
    // Over the cap, the oldest idle posts go first.
    for (auto it = pending_.begin(); pending_.size() > MaxPending && it != pending_.end();)
        it = (*it)->_networkOpInProgress() ? it + 1 : pending_.erase(it);
    if (pending_.size() != before) VLLog("[VLAsyncPostManager] dropped %zu old posts", before - pending_.size());
}

void VLAsyncPostManager::scheduleDataForPost(std::shared_ptr<VLServerData> data) {
    // Null, or data that is not a VLAbstractServerData, gives null here and is not queued.
    auto post = std::dynamic_pointer_cast<VLAbstractServerData>(data);
    VLLog("Scheduling data for post");
    if (!post) return;
    pending_.push_back(std::move(post));
    trim();
    if (isPosting_) processOutstandingData();
    // Asked for here as well because the pass above may be skipped, or may return before it
    // requests a write; a second request finds the timer already running.
    writeToFile();
}

void VLAsyncPostManager::startPosting() {
    VLLog("[VLAsyncPostManager] startPosting");
    isPosting_ = true;
    processOutstandingData();
}

void VLAsyncPostManager::stopPosting() {
    VLLog("[VLAsyncPostManager] stopPosting");
    isPosting_ = false;
}

// One pass over the queue. Posts that may not go yet stay in place for a later pass and do not use
// up the budget, so a blocked post at the front does not hold back those behind it.
void VLAsyncPostManager::processOutstandingData() {
    VLLog("[VLAsyncPostManager] processOutstandingData");
    if (VLSessionBridge::settingIsYes(2)) {
        VLLog("[VLAsyncPostManager] processOutstandingData not bothering as VelluminSettingAvoidBackgroundActivity set");
        return;
    }
    if (!VLSessionBridge::isReadyForNetworkTransfers()) return;
    // Comes before the check for an empty queue, so that a queue emptied by the last completion is
    // saved too.
    writeToFile();
    if (pending_.empty()) {
        VLLog("[VLAsyncPostManager] processOutstandingData not bothering as nothing to process");
        return;
    }
    VLSessionBridge::startReachabilityNotifier();
    int budget = Budget;
    // Starting a post can lead back into this manager and change pending_. The loop walks a copy,
    // whose shared pointers also keep the posts alive.
    Entries snapshot = pending_;
    for (const auto& p : snapshot) {
        if (budget < 1) return;
        if (p->_networkOpAttemptCount() >= MaxAttempts) {
            VLLog("[VLAsyncPostManager] Max post attempts reached - postponing post [url %s]", p->_url().c_str());
            continue;
        }
        if (p->_dataType() == 5) {
            if (!VLLoginHandler::sharedInstance().hasActivatedUI()) {
                VLLog("[VLAsyncPostManager] Vellumin UI not activated - postponing post of achievement/leaderboard data");
                continue;
            }
            // The limit is in minutes, 24 times 60; exactly 1440 still sends.
            if (VLSessionBridge::minsSinceVelluminLastViewed() > 1440.0) {
                VLLog("[VLAsyncPostManager] Not viewed Vellumin within the last 24 hours - postponing post of "
                      "achievement/leaderboard data");
                continue;
            }
        }
        if (p->_dataType() == 1 && !VLLoginHandler::sharedInstance().isUserTOSAccepted() &&
            !VLSessionBridge::alwaysPostAnalytics()) {
            VLLog("[VLAsyncPostManager] TOS not accepted yet - postponing post of analytic data");
            continue;
        }
        // Counted before the check for a post in flight, so running posts take up budget: with a
        // budget of 2 and one eligible post already running ahead of the others, one new post is
        // started.
        --budget;
        if (p->_networkOpInProgress()) continue;
        VLLog("[VLAsyncPostManager] Kicking off post for %s", p->description().c_str());
        p->initiatePostWithDelegate(this);
        if (!live_) return;
    }
}

void VLAsyncPostManager::postNotification(const VLAbstractServerData& d, int status) {
    // The URL is also the notification's name, so a post without one has nobody to address.
    if (d._url().empty()) return;
    Platform::NotificationCenter::Default().Post(d._url(), this, {{F::InfoUrl, d._url()}, {F::InfoStatus, int64_t(status)}});
}

void VLAsyncPostManager::serverDataFinishedNetworkOpWithStatus(VLAbstractServerData* data, int status) {
    VLLog("[VLAsyncPostManager] finishedNetworkOpWithStatus %d on item %s", status, data->description().c_str());
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p.get() == data; });
    // A post cleared from the queue while in flight is found through its own weak pointer. The
    // strong reference taken here keeps it alive through the removals below.
    std::shared_ptr<VLAbstractServerData> post = it != pending_.end() ? *it : data->weak_from_this().lock();
    if (!post) return;
    if (status == 0) {
        if (it != pending_.end()) pending_.erase(it);
        postNotification(*post, 1);
        processOutstandingData();
        return;
    }
    // These two statuses use up the attempts at once: later passes skip the post until
    // retryAllPosts or reachabilityChanged sets the count back to 0.
    if (status == 4 || status == 6) post->set_networkOpAttemptCount(MaxAttempts);
    // Drops all queued posts with exactly this URL, including those in flight.
    if (status == 5) removeServerDataFromManagerWithUrl(post->_url());
    // Observers hear of a failure when the count stands at the limit; below it, the post simply
    // stays for the next pass.
    if (post->_networkOpAttemptCount() == MaxAttempts) postNotification(*post, 0);
    processOutstandingData();
}

void VLAsyncPostManager::removeServerDataFromManagerWithUrl(const std::string& url) {
    for (auto it = pending_.begin(); it != pending_.end();) {
        if ((*it)->_url() == url) {
            VLLog("[VLAsyncPostManager] removeServerDataFromManagerWithUrl %s", url.c_str());
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

void VLAsyncPostManager::reachabilityChanged() {
    VLLog("[VLAsyncPostManager] reachabilityChanged");
    // Posts that had used up their attempts become eligible again for the pass that follows.
    for (auto& p : pending_) p->set_networkOpAttemptCount(0);
    processOutstandingData();
}

void VLAsyncPostManager::retryAllPosts() {
    VLLog("[VLAsyncPostManager] retryAllPosts");
    for (auto& p : pending_) p->set_networkOpAttemptCount(0);
    writeToFile();
    processOutstandingData();
}

// Matches the text anywhere in the URL and leaves posts in flight alone, unlike removal by full
// URL.
void VLAsyncPostManager::clearPostsWithPartialUrlString(const std::string& text) {
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (!(*it)->_networkOpInProgress() && (*it)->_url().find(text) != std::string::npos) {
            VLLog("[VLAsyncPostManager] removing pending post %s", (*it)->_url().c_str());
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    writeToFile();
}

// Empties the queue in memory and asks for no write itself, so the file follows at the next one.
void VLAsyncPostManager::clearData() {
    VLLog("[VLAsyncPostManager] clearData");
    isPosting_ = false;
    pending_.clear();
}

// Acts once, on the first status of 1: the flag is stored and the observer removed, so later
// launches that read the flag do not watch the page again.
void VLAsyncPostManager::fetchUpdateNotification(int64_t status) {
    if (status != 1 || haveSeenGlobalNews_) return;
    haveSeenGlobalNews_ = true;
    writeToFile();
    Platform::NotificationCenter::Default().RemoveObserver(this, VLServerConfig::pageBase() + "profile.cuid", nullptr);
    processOutstandingData();
}

bool VLAsyncPostManager::writeScheduled() const {
    std::lock_guard lock(timerMutex_);
    return writeTimer_ != 0 && Platform::RunLoop::Main().IsScheduled(writeTimer_);
}

void VLAsyncPostManager::writeToFile() {
    std::lock_guard lock(timerMutex_);
    // A reset of the run loop drops the timer with every other one.
    if (writeTimer_ && Platform::RunLoop::Main().IsScheduled(writeTimer_)) return;
    writeTimer_ = Platform::RunLoop::Main().PerformAfter(PostWriteDelayTicks, [this] {
        {
            // Held just to clear the id; the write itself runs without the lock, and a change made
            // after this point can schedule a new timer.
            std::lock_guard inner(timerMutex_);
            writeTimer_ = 0;
        }
        doWriteToFile();
    });
}

// The flag goes into the shared data store and the posts into their own file. The posts are
// serialised before the hand-over, so the writer gets finished bytes and not the live queue.
void VLAsyncPostManager::doWriteToFile() {
    auto& store = VLDataStore::sharedInstance();
    store.dictionary()[GlobalNewsKey] = VLValue(haveSeenGlobalNews_);
    store.writeToFile();
    writer_.write(VLQueueFile::path(F::PostQueueFile), VLQueueFile::serialise(pending_));
}

void VLAsyncPostManager::readFromFile() {
    auto& dict = VLDataStore::sharedInstance().dictionary();
    auto it = dict.find(GlobalNewsKey);
    // A missing entry or one that is not a boolean reads as not seen.
    haveSeenGlobalNews_ = it != dict.end() && it->second.boolValue().value_or(false);
    size_t dropped = 0;
    auto entries = VLQueueFile::read(VLQueueFile::path(F::PostQueueFile), &dropped);
    if (!entries) return;
    VLLog("[VLAsyncPostManager] readFromFile successful");
    if (dropped) VLLog("[VLAsyncPostManager] dropped %zu posts of the queue file that did not decode", dropped);
    pending_ = std::move(*entries);
    // Posts marked as not to be cached are not carried over from an earlier launch.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [](const auto& p) { return p->doNotCache(); }),
                   pending_.end());
    trim();
}
