/*
 * Fetches pages and other server data by URL and keeps the results in two caches, one saved to the
 * queue file and one held in memory. Requests wait in queue_ until processOutstandingFetches sorts
 * and starts them; the completion handler then caches the answer, notifies observers under the URL
 * and runs the next pass. Failed requests stay queued behind a growing delay, with one timer for
 * the earliest of them. dirty_ records that the permanent cache has changed since it was last
 * handed over for writing. The queue and caches take no lock here.
 */
#include "sdk/network/VLFetchManager.h"

#include <algorithm>

#include "platform/cookies/CookieStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/host/HostClock.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLLog.h"
#include "sdk/protocol/VLProtocolFormat.h"
#include "sdk/protocol/VLServerDataKinds.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/network/VLSessionBridge.h"
#include "sdk/themes/VLTheming.h"

namespace F = VLProtocolFormat;

namespace {
// Guards the pointer to the shared instance, not the manager's own state.
std::mutex g_fetchManagerMutex;
std::unique_ptr<VLFetchManager> g_fetchManager;

constexpr int64_t FetchWriteDelayTicks = 3 * Platform::HostClock::TicksPerSecond;
// After a failed attempt a request waits this long before the next, doubled for each failure in a row, up to the
// cap: a page that is asked for again at each failure is tried again, but never in a tight loop.
constexpr int64_t RetryTicks = Platform::HostClock::TicksPerSecond;
constexpr int64_t MaxRetryTicks = 300 * Platform::HostClock::TicksPerSecond;

// Waits for 1, 2, 3 failures are 1, 2 and 4 seconds; the ninth gives 256, and the tenth would give
// 512 but is cut to 300. Doubling stops once the cap is reached, so a large count cannot overflow.
int64_t BackOff(int failures) {
    int64_t wait = RetryTicks;
    for (int i = 1; i < failures && wait < MaxRetryTicks; ++i) wait *= 2;
    return std::min(wait, MaxRetryTicks);
}

bool IsPage(const VLAbstractServerData& d) { return d._dataType() == 2; }
bool IsBaseData(const VLAbstractServerData& d) {
    // The cast relies on the type check before it: whatever reports data type 2 must be a
    // VLUIDescription.
    return IsPage(d) && static_cast<const VLUIDescription&>(d).isCacheControlInitial();
}
bool Live(const VLAbstractServerData& d) { return d._networkOpInProgress(); }
}  // namespace

VLFetchManager& VLFetchManager::sharedInstance() {
    std::lock_guard lock(g_fetchManagerMutex);
    if (!g_fetchManager) g_fetchManager.reset(new VLFetchManager(true));
    return *g_fetchManager;
}

// Differs from sharedInstance just in not reading the queue file, and has that effect only when it
// is the call that creates the instance.
VLFetchManager& VLFetchManager::sharedInstanceWithClearDataOnStart() {
    std::lock_guard lock(g_fetchManagerMutex);
    if (!g_fetchManager) g_fetchManager.reset(new VLFetchManager(false));
    return *g_fetchManager;
}

// Gives null when there is no instance, and never creates one.
VLFetchManager* VLFetchManager::existingInstance() {
    std::lock_guard lock(g_fetchManagerMutex);
    return g_fetchManager.get();
}

void VLFetchManager::releaseSharedInstance() {
    // Declared outside the lock's scope so that the manager is destroyed after the mutex is
    // released. The destructor waits for the writer, and a call to an accessor during it would
    // otherwise block on the mutex.
    std::unique_ptr<VLFetchManager> old;
    {
        std::lock_guard lock(g_fetchManagerMutex);
        old = std::move(g_fetchManager);
    }
    if (old) {
        old->stopFetching();
        old->cancelWriteToFileTimer();
    }
}

VLFetchManager::VLFetchManager(bool readFile) {
    static std::once_flag once;
    // Registered once per process. The observer looks up the current instance instead of holding
    // one, so it stays valid when the shared manager is released and made again.
    std::call_once(once, [] {
        Platform::RunLoop::Main().AddResetObserver([] {
            if (VLFetchManager* m = existingInstance()) m->runLoopWasReset();
        });
    });
    Platform::NotificationCenter::Default().AddObserver(this, F::ReachabilityChangedNotification, nullptr,
                                                        [this](const Platform::Notification&) { reachabilityChanged(); });
    if (readFile) readFromFile();
}

VLFetchManager::~VLFetchManager() {
    live_ = false;
    cancelWriteToFileTimer();
    if (retryTimer_) Platform::RunLoop::Main().Invalidate(retryTimer_);
    // The background write must finish first, or its older bytes could replace the final ones.
    writer_.join();
    // dirty_ is still set if a delayed write was cancelled above, so that change is saved here.
    if (dirty_) VLBackgroundWriter::writeNow(VLQueueFile::path(F::FetchQueueFile), VLQueueFile::serialise(permanent_));
    for (auto& e : queue_) e->clearDelegate();
    Platform::NotificationCenter::Default().RemoveObserver(this);
}

void VLFetchManager::startFetching() {
    VLLog("[VLFetchManager] start fetching");
    isFetching_ = true;
    processOutstandingFetches();
}

// Forgets the queued requests but keeps both caches. dirty_ is left as it is, so a write cancelled
// here is made by a later pass or by the destructor.
void VLFetchManager::stopFetching() {
    VLLog("[VLFetchManager] stop fetching");
    isFetching_ = false;
    for (auto& e : queue_) e->clearDelegate();
    queue_.clear();
    cancelWriteToFileTimer();
}

// Returns the status of the URL after the pass, with 0 also standing for null data. A URL is
// queued once by this route: when it is already there, the queued object takes the new priority
// and the one passed in is not added.
int VLFetchManager::queueServerDataForFetch(std::shared_ptr<VLAbstractServerData> data, int priority, int subPriority) {
    if (!data) return 0;
    // Added in 64 bits, because the sum of two large int values could overflow.
    int32_t effective = int32_t(int64_t(priority) + subPriority);
    VLLog("[VLFetchManager] queuing server data %s pri %d", data->description().c_str(), effective);
    VLLog("Current fetch queue:");
    for (const auto& e : queue_) VLLog("  - %s", e->_url().c_str());
    std::string url = data->_url();
    auto found = std::find_if(queue_.begin(), queue_.end(), [&](const auto& e) { return e->_url() == url; });
    if (found != queue_.end()) {
        VLLog("[VLFetchManager] Already fetching this item!");
        (*found)->set_fetchPriority(effective);
        // Fresh attempts; a request that failed still waits out its back-off first.
        (*found)->set_networkOpAttemptCount(0);
    } else {
        VLLog("[VLFetchManager] Fetching new item...");
        data->set_fetchPriority(effective);
        data->set_networkOpAttemptCount(0);
        data->set_networkOpInProgress(false);
        queue_.push_back(data);
    }
    processOutstandingFetches();
    return statusForURL(url);
}

// Posts are not merged by URL, as two posts to one address may carry different bodies. Priority 10
// is the highest number that the pass lets through even when its budget is spent.
int VLFetchManager::queueServerDataForPost(std::shared_ptr<VLAbstractServerData> data) {
    if (!data) return 0;
    VLLog("[VLFetchManager] Adding fetch item for post %s ...", data->description().c_str());
    data->set_fetchPriority(10);
    data->set_networkOpAttemptCount(0);
    data->set_networkOpInProgress(false);
    // Copied before data is moved into the queue, since the status is looked up afterwards.
    std::string url = data->_url();
    queue_.push_back(std::move(data));
    processOutstandingFetches();
    return statusForURL(url);
}

// One pass over the queue in priority order. Requests that are out of attempts or waiting out a
// delay stay queued without using the budget.
void VLFetchManager::processOutstandingFetches() {
    VLLog("[VLFetchManager] processOutstandingFetches");
    // Comes first, so that a changed permanent cache is saved even when the queue is empty or the
    // session is not ready.
    writeToFile();
    if (queue_.empty()) {
        VLLog("[VLFetchManager] processOutstandingFetches not bothering as nothing to process");
        return;
    }
    // Stable, so requests that compare equal keep the order in which they were queued.
    std::stable_sort(queue_.begin(), queue_.end(), [](const auto& a, const auto& b) { return a->fetchComparator(*b) < 0; });
    VLSessionBridge::startReachabilityNotifier();
    if (!VLSessionBridge::isReadyForNetworkTransfers()) {
        VLLog("[VLFetchManager] Private session isn't ready yet, waiting...");
        return;
    }
    int budget = Budget;
    int64_t now = Platform::HostClock::NowTicks();
    int64_t nextRetry = 0;
    // Starting a request can change queue_ through the completion handler, so the loop runs over a
    // copy that also keeps the requests alive.
    Entries snapshot = queue_;
    for (const auto& e : snapshot) {
        // Priorities 0 to 10 go ahead without budget. The unsigned cast turns a negative priority
        // into a very large number, so -1 is held to the budget like 11 and above.
        if (!(budget > 0 || uint32_t(e->_fetchPriority()) <= 10)) continue;
        // The request keeps its place in the queue; asking for it again or a reachability change
        // resets the count.
        if (e->_networkOpAttemptCount() >= MaxAttempts) {
            VLLog("Max attempts reached for %s - aborting request", e->description().c_str());
            continue;
        }
        if (!Live(*e) && e->retryNotBefore() > now) {
            // Just the earliest time is kept, since the pass it triggers works out the next one.
            if (!nextRetry || e->retryNotBefore() < nextRetry) nextRetry = e->retryNotBefore();
            continue;
        }
        // Also charged for requests already in flight, so the budget limits how many low-priority
        // requests run together rather than how many are started.
        --budget;
        if (Live(*e)) continue;
        if (e->_postData()) {
            VLLog("[VLFetchManager] Process outstanding kicking off POST for %s", e->description().c_str());
            e->initiatePostWithDelegate(this);
        } else {
            VLLog("[VLFetchManager] Process outstanding kicking off GET for %s", e->description().c_str());
            e->initiateGetWithDelegate(this);
        }
        if (!live_) return;
    }
    if (nextRetry) scheduleRetry(nextRetry);
}

void VLFetchManager::scheduleRetry(int64_t at) {
    auto& loop = Platform::RunLoop::Main();
    // There is one retry timer at most; a new time replaces the old one.
    if (retryTimer_) loop.Invalidate(retryTimer_);
    // A time that has already passed still gives a delay of one tick, so the retry runs from the
    // run loop and never from inside this call.
    retryTimer_ = loop.PerformAfter(std::max<int64_t>(1, at - Platform::HostClock::NowTicks()), [this] {
        retryTimer_ = 0;
        processOutstandingFetches();
    });
}

// The reset dropped the retry timer with every other one: a request waiting out its back-off gets it back.
void VLFetchManager::runLoopWasReset() {
    // Only the id is cleared: the timer it named no longer exists.
    retryTimer_ = 0;
    int64_t next = 0;
    for (const auto& e : queue_)
        if (!Live(*e) && e->_networkOpAttemptCount() < MaxAttempts && e->retryNotBefore() > 0 &&
            (!next || e->retryNotBefore() < next))
            next = e->retryNotBefore();
    if (next) scheduleRetry(next);
}

// Finds an owning pointer for the raw one a request reports with. The completion handler needs it
// because it takes the request out of the queue and goes on using it; null means nobody owns the
// data any more.
std::shared_ptr<VLAbstractServerData> VLFetchManager::holder(VLAbstractServerData* data) const {
    for (const Entries* list : {&queue_, &permanent_, &temporary_})
        for (const auto& e : *list)
            if (e.get() == data) return e;
    auto weak = data->weak_from_this();
    return weak.lock();
}

// Compares objects and not URLs, because several queued posts may share one URL.
void VLFetchManager::removeFromQueue(VLAbstractServerData* data) {
    auto it = std::find_if(queue_.begin(), queue_.end(), [&](const auto& e) { return e.get() == data; });
    if (it != queue_.end()) {
        VLLog("[VLFetchManager] removing %s from the fetch queue", data->description().c_str());
        queue_.erase(it);
    }
}

// With extras, observers also learn that the request was a post, and the final address when it
// differs from the one asked for.
void VLFetchManager::postNotification(const std::string& url, int status, const VLAbstractServerData* request, bool extras) {
    std::map<std::string, Platform::NotificationValue> info{{F::InfoUrl, url}, {F::InfoStatus, int64_t(status)}};
    if (extras && request) {
        if (request->_postData()) info[F::InfoWasPost] = std::string("YES");
        if (request->_urlResponse() && request->_urlResponse()->url != url)
            info[F::InfoRedirectUrl] = request->_urlResponse()->url;
    }
    Platform::NotificationCenter::Default().Post(url, this, std::move(info));
}

// Sorts new data into a cache. Pages marked as initial data go to the permanent one and other
// pages to the temporary one, unless they ask not to be cached. Type 3 is decided by
// imageDataShouldBeInPermanentCache, types 6 to 17 are held in memory, and other types are not
// kept.
void VLFetchManager::cacheNewData(const std::shared_ptr<VLAbstractServerData>& d) {
    if (IsPage(*d)) {
        if (d->doNotCache()) return;
        if (IsBaseData(*d)) {
            permanent_.push_back(d);
            dirty_ = true;
        } else {
            temporary_.push_back(d);
        }
        return;
    }
    int t = d->_dataType();
    if (t == 3) {
        if (imageDataShouldBeInPermanentCache(*d)) {
            permanent_.push_back(d);
            dirty_ = true;
        } else {
            temporary_.push_back(d);
        }
    } else if (t >= 6 && t <= 17) {
        temporary_.push_back(d);
    }
}

void VLFetchManager::failed(const std::shared_ptr<VLAbstractServerData>& request, int status) {
    // Counts failures in a row and drives the delay. It is separate from the attempt count:
    // queuing the URL again renews the attempts of the waiting request but leaves this count, and
    // so the delay, in place.
    request->setFailedAttempts(request->failedAttempts() + 1);
    request->setRetryNotBefore(Platform::HostClock::NowTicks() + BackOff(request->failedAttempts()));
    if (request->_networkOpAttemptCount() == MaxAttempts)
        postNotification(request->_url(), statusForURL(request->_url()), request.get(), false);
    (void)status;
    processOutstandingFetches();
}

// Status 0 stores the answer, 5 withdraws the URL, 7 gives the request up, and the remaining codes
// count as failed attempts that may be tried again.
void VLFetchManager::serverDataFinishedNetworkOpWithStatus(VLAbstractServerData* data, int status) {
    VLLog("[VLFetchManager] finishedNetworkOpWithStatus %d on item %s", status, data->description().c_str());
    auto request = holder(data);
    if (!request) return;
    if (!live_) {
        postNotification(request->_url(), status == 0 ? 1 : 0, request.get(), false);
        return;
    }
    // A copy, because the lists that hold the owners of this string are cleared below.
    const std::string url = request->_url();
    if (status == 0) {
        // Old cached data goes at the first successful answer and not earlier, so it remains
        // available until the server has been reached. It happens before the answer is stored,
        // which would otherwise be cleared with the rest.
        if (shouldClearOnInitialConnection_ && !haveClearedOnInitialConnection_) {
            VLLog("Fetch manager clear data on first connection");
            clearDataWithCompleteClean(true);
            shouldClearOnInitialConnection_ = false;
            haveClearedOnInitialConnection_ = true;
        }
        std::optional<std::string> notifyUrl;
        if (request->updatedDataAvailable()) {
            VLLog("[VLFetchManager] updated data available for %s", url.c_str());
            auto fresh = request->serverDataFromUpdatedData();
            if (!fresh) {
                // An answer that does not decode is a failed attempt: nothing is cached or marked fresh.
                failed(request, 3);
                return;
            }
            fresh->set_sourceUrl(request->_sourceUrl());
            fresh->set_freshThisSession(true);
            // clearUrl does not say whether it removed something, so the size before and after
            // tells whether the saved cache has changed.
            size_t before = permanent_.size();
            clearUrl(url, permanent_);
            if (permanent_.size() != before) dirty_ = true;
            clearUrl(url, temporary_);
            if (fresh.get() == request.get()) fresh->set_networkOpAttemptCount(0);
            cacheNewData(fresh);
            // The new data may carry a different URL from the request, and observers are addressed
            // by that one.
            notifyUrl = fresh->_url();
            writeToFile();
        } else if (request->dataAvailable()) {
            // The request object itself holds the data here, so it is moved from queue to cache
            // without making a new object.
            request->set_freshThisSession(true);
            VLLog("[VLFetchManager] first time data available for %s", url.c_str());
            if ((IsPage(*request) && !request->doNotCache()) || request->_dataType() == 3)
                cacheNewData(request);
            else
                VLLog("[VLFetchManager] New data of wrong type");
            notifyUrl = url;
        } else {
            // An empty answer still tells its observers.
            notifyUrl = url;
        }
        // Must come before the status is worked out: a URL both cached and still queued would
        // report 2, being refreshed, instead of 1.
        removeFromQueue(request.get());
        request->setFailedAttempts(0);
        request->setRetryNotBefore(0);
        if (notifyUrl) postNotification(*notifyUrl, statusForURL(url), request.get(), true);
        processOutstandingFetches();
        return;
    }
    if (status == 5) {
        // For these addresses status 5 still brings an answer worth keeping, so it is stored in
        // memory and observers get 1 instead of the URL being withdrawn.
        if (url.find("/challenge_start?challengeID=") != std::string::npos) {
            if (request->updatedDataAvailable()) {
                VLLog("[VLFetchManager] updated data available for 410 challenge start %s", url.c_str());
                if (auto fresh = request->serverDataFromUpdatedData()) temporary_.push_back(fresh);
            }
            // The answered request leaves the queue, so it is not asked again.
            removeFromQueue(request.get());
            postNotification(url, 1, request.get(), false);
            return;
        }
        // In other cases the URL is removed from both caches and from the queue, along with longer
        // URLs that begin with it.
        size_t before = permanent_.size();
        clearUrl(url, permanent_);
        if (permanent_.size() != before) dirty_ = true;
        clearUrl(url, temporary_);
        clearUrl(url, queue_);
        processOutstandingFetches();
        return;
    }
    if (status == 7) {
        // No delay and no further attempt: the request leaves the queue and observers get 3, while
        // cached copies stay.
        removeFromQueue(request.get());
        postNotification(url, 3, request.get(), false);
        return;
    }
    failed(request, status);
}

// Looks in the permanent cache, then the temporary one, then the queue, so stored data is
// preferred. A result from the queue may be a request that has not been answered yet.
std::shared_ptr<VLAbstractServerData> VLFetchManager::serverDataForURL(const std::string& url) {
    for (const auto& e : permanent_)
        if (e->_url() == url) {
            VLLog("[VLFetchManager] Cache hit! Permanent - %s", url.c_str());
            return e;
        }
    for (const auto& e : temporary_)
        if (e->_url() == url) {
            VLLog("[VLFetchManager] Cache hit! Temporary - %s", url.c_str());
            return e;
        }
    for (const auto& e : queue_)
        if (e->_url() == url) {
            VLLog("[VLFetchManager] Cache hit! Fetch queue - %s", url.c_str());
            return e;
        }
    VLLog("[VLFetchManager] Cache miss! %s", url.c_str());
    return nullptr;
}

// Gives 0 when nothing is cached, 1 when a copy is cached, and 2 when a copy is cached while a
// request for the same URL is queued. A URL that is only queued therefore gives 0.
int VLFetchManager::statusForURL(const std::string& url) const {
    auto has = [&](const Entries& list) {
        return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e->_url() == url; });
    };
    bool queued = has(queue_);
    bool cached = has(permanent_) || has(temporary_);
    return !cached ? 0 : queued ? 2 : 1;
}

void VLFetchManager::prefetchURL(const std::string& url) {
    VLLog("[VLFetchManager] prefetching url %s", url.c_str());
    auto found = serverDataForURL(url);
    // Data read from the queue file has not been marked fresh by an answer in this session, so it
    // is asked for again while the stored copy stays usable.
    if (found && found->_freshThisSession()) return;
    // Known data is queued as the same object, which then sits in the cache and the queue at once;
    // an unknown URL starts as a new page description.
    queueServerDataForFetch(found ? found : std::make_shared<VLUIDescription>(url, 100, 0), 100, 0);
}

void VLFetchManager::attemptToPrefetchTabs() {
    std::optional<std::string> caps = VLTheming::sharedInstance().themeCapsString();
    std::string base = VLServerConfig::pageBase();
    // Without a theme string, both optional tabs count as present.
    auto contains = [&](const char* word) { return !caps || caps->find(word) != std::string::npos; };
    for (const char* page : {"profile.cuid", "leaderboard.cuid", "achievements.cuid"}) prefetchURL(base + page);
    if (contains("challengestab")) prefetchURL(base + "challenges.cuid");
    if (contains("giftingtab")) prefetchURL(base + "gifts_and_market.cuid");
}

// Removes entries whose URL starts with the given one, and those with no URL at all. Clearing
// base/gifts.cuid thus also removes base/gifts.cuid?page=2.
void VLFetchManager::clearUrl(const std::string& url, Entries& entries) {
    // Keeps the removed entries alive until the end, since url is a reference and may belong to
    // one of them.
    Entries removed;
    for (auto it = entries.begin(); it != entries.end();) {
        const std::string& u = (*it)->_url();
        if (u.empty() || u.compare(0, url.size(), url) == 0) {
            VLLog("[VLFetchManager] ------------> Removing from cache: %s", u.c_str());
            (*it)->clearDelegate();
            removed.push_back(*it);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

// Marks the change but starts no write; the next pass does that.
void VLFetchManager::clearUrlFromCache(const std::string& url) {
    size_t before = permanent_.size();
    clearUrl(url, permanent_);
    clearUrl(url, temporary_);
    if (permanent_.size() != before) dirty_ = true;
}

void VLFetchManager::clearUrlFromFetchQueue(const std::string& url) { clearUrl(url, queue_); }

// Keeps initial pages, the global advert image and the splash page, and removes the rest.
void VLFetchManager::clearUnwantedItemsFromCache(Entries& entries) {
    for (auto it = entries.begin(); it != entries.end();) {
        const std::string& u = (*it)->_url();
        bool keep = IsBaseData(**it) || u.find("advert_global.img") != std::string::npos ||
                    u.find("splash.cuid") != std::string::npos;
        if (keep) {
            ++it;
        } else {
            VLLog("[VLFetchManager] -----------> Removing unwanted item from cache %s", u.c_str());
            it = entries.erase(it);
        }
    }
}

void VLFetchManager::clearDataWithCompleteClean(bool complete) {
    VLLog("[VLFetchManager] clearDataWithCompleteClean %d", complete ? 1 : 0);
    size_t before = permanent_.size();
    if (complete) {
        permanent_.clear();
        temporary_.clear();
    } else {
        clearUnwantedItemsFromCache(permanent_);
        clearUnwantedItemsFromCache(temporary_);
    }
    // A complete clean counts as a change even when the cache was already empty, because the queue
    // file may hold entries that were never read in.
    if (permanent_.size() != before || complete) dirty_ = true;
}

// Both the request's own flag and the file name must agree; other images stay in memory.
bool VLFetchManager::imageDataShouldBeInPermanentCache(const VLAbstractServerData& d) const {
    return d._placeInPermanentCache() && d._url().find("advert_global.img") != std::string::npos;
}

bool VLFetchManager::cookiesDefinedForServer() const {
    return !Platform::CookieStore::Shared().CookiesForUrl(VLServerConfig::pageBase()).empty();
}

// The type check must come before the cast, as the URL may belong to an image or other data.
bool VLFetchManager::isUIDescriptionUpdatingPlayerData(const std::string& url) {
    auto d = serverDataForURL(url);
    return d && IsPage(*d) && static_cast<VLUIDescription&>(*d).isCacheControlUpdatePlayerData();
}

void VLFetchManager::reachabilityChanged() {
    VLLog("[VLFetchManager] reachabilityChanged");
    // Earlier failures may have been due to the lost connection, so attempts and delays start over
    // and the pass below can send at once.
    for (auto& e : queue_) {
        e->set_networkOpAttemptCount(0);
        e->setFailedAttempts(0);
        e->setRetryNotBefore(0);
    }
    processOutstandingFetches();
}

void VLFetchManager::writeToFile() {
    // A reset of the run loop drops the timer with every other one.
    if (!dirty_ || writeScheduled()) return;
    // While fetching is on, the write starts at once; otherwise it waits three seconds, so that
    // several changes share it.
    if (!isFetching_) {
        writeTimer_ = Platform::RunLoop::Main().PerformAfter(FetchWriteDelayTicks, [this] {
            writeTimer_ = 0;
            doWriteToFile();
        });
    } else {
        doWriteToFile();
    }
}

void VLFetchManager::doWriteToFile() {
    // The bytes are made here, on the main thread; the background thread only writes them.
    std::string bytes = VLQueueFile::serialise(permanent_);
    // Cleared once the bytes are taken: a later change sets it again and leads to another write.
    dirty_ = false;
    writer_.write(VLQueueFile::path(F::FetchQueueFile), std::move(bytes));
}

// Leaves dirty_ set, so the change still counts as unsaved.
void VLFetchManager::cancelWriteToFileTimer() {
    if (!writeTimer_) return;
    VLLog("[VLFetchManager] Cancelling fetch WTF timer...");
    Platform::RunLoop::Main().Invalidate(writeTimer_);
    writeTimer_ = 0;
}

void VLFetchManager::readFromFile() {
    size_t dropped = 0;
    auto entries = VLQueueFile::read(VLQueueFile::path(F::FetchQueueFile), &dropped);
    if (!entries) return;
    VLLog("[VLFetchManager] readFromFile successful");
    // Replaces the permanent cache and leaves dirty_ alone, as memory now comes straight from the
    // file. When the file gives no entries, the cache stays as it was.
    permanent_ = std::move(*entries);
    if (dropped) VLLog("[VLFetchManager] %zu entries of the queue file did not decode and were dropped", dropped);
    VLLog("[VLFetchManager] Permanent cache loaded:");
    for (const auto& e : permanent_) VLLog("   - %s", e->_url().c_str());
}
