#pragma once
// Delivers server data the SDK sends without reading the answer (analytic records, achievement, leaderboard and
// install reports, the device token): pending posts are kept in the "PostManager" queue file across launches and
// sent in order, two new sends a pass, two attempts each before they wait for a retry or a reachability change.
// Null posts wait until the user has activated the SDK's interface and viewed it within a day; analytic data waits
// for the terms of service. The queue is capped and posts older than a week are dropped; entries of the file that
// do not decode or name no URL are dropped when it is read.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/RunLoop.h"
#include "sdk/network/VLQueueFile.h"
#include "sdk/protocol/VLAbstractServerData.h"
#include "sdk/session/VLServices.h"

class VLAsyncPostManager : public VLServerDataHTTPDelegate, public VLPostManagerService {
public:
    using Entries = std::vector<std::shared_ptr<VLAbstractServerData>>;
    static constexpr int Budget = 2;
    static constexpr int MaxAttempts = 2;
    static constexpr size_t MaxPending = 500;
    static constexpr double MaxAgeSeconds = 7 * 24 * 3600.0;

    VLAsyncPostManager();
    ~VLAsyncPostManager() override;

    void scheduleDataForPost(std::shared_ptr<VLServerData> data) override;
    void startPosting() override;
    void stopPosting();
    void retryAllPosts() override;
    void clearPostsWithPartialUrlString(const std::string& text) override;
    void clearData();
    bool isWaitingForResponsesFromServer() const { return !pending_.empty(); }

    void serverDataFinishedNetworkOpWithStatus(VLAbstractServerData* data, int status) override;
    void processOutstandingData();
    void reachabilityChanged();
    void fetchUpdateNotification(int64_t status);
    void writeToFile();
    void waitForWrites() { writer_.join(); }

    const Entries& _serverDataArray() const { return pending_; }
    bool _isPosting() const { return isPosting_; }
    bool _haveSeenGlobalNews() const { return haveSeenGlobalNews_; }
    bool writeScheduled() const;

private:
    void readFromFile();
    void doWriteToFile();
    void removeServerDataFromManagerWithUrl(const std::string& url);
    void trim();
    void postNotification(const VLAbstractServerData& d, int status);

    Entries pending_;
    bool isPosting_ = false;
    bool haveSeenGlobalNews_ = false;
    mutable std::mutex timerMutex_;
    Platform::RunLoop::TimerId writeTimer_ = 0;
    VLBackgroundWriter writer_;
    bool live_ = true;
};
