#pragma once
// The SDK's one gateway for reading from its server: a fetch queue ordered by priority (six live requests at a
// time, pages the user waits for never held back), two attempts per request, a permanent cache kept in the
// "FetchManager" queue file across launches and a temporary one for the session, and a notification named by the
// URL string for every arrival. Queueing a URL again, or a reachability change, gives its request fresh attempts;
// after every failed attempt a request waits before the next (1 s, doubled for each failure in a row, at most 5
// minutes; a reachability change ends the wait), so a caller that asks again at each failure never makes a tight
// loop. An answer that does not decode is a failed attempt, never cached or marked fresh. The queue file is written when the permanent cache changed,
// its bytes made on the main thread and written crash-safely on a background thread.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/RunLoop.h"
#include "sdk/network/VLQueueFile.h"
#include "sdk/protocol/VLAbstractServerData.h"

class VLFetchManager : public VLServerDataHTTPDelegate {
public:
    using Entries = std::vector<std::shared_ptr<VLAbstractServerData>>;
    static constexpr int MaxAttempts = 2;
    static constexpr int Budget = 6;

    static VLFetchManager& sharedInstance();
    static VLFetchManager& sharedInstanceWithClearDataOnStart();
    // The singleton when it exists, else null (never creates it).
    static VLFetchManager* existingInstance();
    static void releaseSharedInstance();
    ~VLFetchManager() override;

    void startFetching();
    void stopFetching();
    int queueServerDataForFetch(std::shared_ptr<VLAbstractServerData> data, int priority, int subPriority);
    int queueServerDataForPost(std::shared_ptr<VLAbstractServerData> data);
    std::shared_ptr<VLAbstractServerData> serverDataForURL(const std::string& url);
    int statusForURL(const std::string& url) const;
    void prefetchURL(const std::string& url);
    void attemptToPrefetchTabs();
    void clearDataWithCompleteClean(bool complete);
    void clearUrlFromCache(const std::string& url);
    void clearUrlFromFetchQueue(const std::string& url);
    void clearDataOnFirstConnection() { shouldClearOnInitialConnection_ = true; }
    bool cookiesDefinedForServer() const;
    // The held page of the URL asks for the player data to be refreshed.
    bool isUIDescriptionUpdatingPlayerData(const std::string& url);

    void serverDataFinishedNetworkOpWithStatus(VLAbstractServerData* data, int status) override;
    void processOutstandingFetches();
    void reachabilityChanged();
    void writeToFile();
    void cancelWriteToFileTimer();
    // Waits for a background write to end (tests, teardown).
    void waitForWrites() { writer_.join(); }

    const Entries& _permanentDataCache() const { return permanent_; }
    Entries& _temporaryDataCache() { return temporary_; }
    const Entries& _fetchQueue() const { return queue_; }
    bool _isFetching() const { return isFetching_; }
    bool cacheDirty() const { return dirty_; }
    bool writeScheduled() const { return writeTimer_ != 0 && Platform::RunLoop::Main().IsScheduled(writeTimer_); }

private:
    explicit VLFetchManager(bool readFile);
    void readFromFile();
    void clearUrl(const std::string& url, Entries& entries);
    void clearUnwantedItemsFromCache(Entries& entries);
    bool imageDataShouldBeInPermanentCache(const VLAbstractServerData& data) const;
    void cacheNewData(const std::shared_ptr<VLAbstractServerData>& data);
    void removeFromQueue(VLAbstractServerData* data);
    void postNotification(const std::string& url, int status, const VLAbstractServerData* request, bool extras);
    void failed(const std::shared_ptr<VLAbstractServerData>& request, int status);
    void doWriteToFile();
    std::shared_ptr<VLAbstractServerData> holder(VLAbstractServerData* data) const;
    // A pass at that time, for the requests waiting out a back-off.
    void scheduleRetry(int64_t at);
    void runLoopWasReset();

    Entries permanent_, temporary_, queue_;
    bool isFetching_ = false;
    bool haveClearedOnInitialConnection_ = false, shouldClearOnInitialConnection_ = false;
    bool dirty_ = false;
    Platform::RunLoop::TimerId writeTimer_ = 0, retryTimer_ = 0;
    VLBackgroundWriter writer_;
    bool live_ = true;
};
