#pragma once
// The SDK's persistent queue of game-service reports: leaderboard scores and achievement percentages that must
// reach the game service for one player even when the device is offline, the player is not signed in yet, or the
// application restarts in between. One queue per player key (the player id, "none" while none is known), all kept
// crash-safely in Documents/"GCPostManager" (an SDK archive; a bare array of items reads as the "none" queue).
// A pass starts at most two new reports for the signed-in player; a failed item is skipped until the reachability
// changes or every post is retried; each success starts another pass on the next run-loop turn.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/data/VLValue.h"
#include "sdk/session/VLServices.h"

struct VLGameCenterItem {
    enum class Kind { Score, Achievement };
    Kind kind = Kind::Score;
    std::string identifier;  // leaderboard category or achievement identifier
    int64_t value = 0;       // score
    double percent = 0;      // achievement

    static std::shared_ptr<VLGameCenterItem> score(std::string category, int64_t value);
    static std::shared_ptr<VLGameCenterItem> achievement(std::string identifier, double percent);
};

class VLGameCenterPostManager : public VLGameCenterPostService {
public:
    using Item = std::shared_ptr<VLGameCenterItem>;
    using Queues = std::map<std::string, std::vector<Item>>;
    static constexpr int Budget = 2;
    static constexpr const char* NoUser = "none";

    VLGameCenterPostManager();
    ~VLGameCenterPostManager() override;

    // The queues' file, in the Documents folder.
    static constexpr const char* FileName = "GCPostManager";
    static std::string saveFilePath();
    // Whether bytes are a queues file that readFromFile takes (one it does not set aside).
    static bool takes(const std::string& bytes);
    // A queued score or achievement is some hundred bytes: past this the file is no queue of this SDK's.
    static constexpr std::uint64_t MaxFileBytes = 16 << 20;
    bool writeToFile();
    void readFromFile();
    void scheduleDataForPost(Item item, const std::string& user);
    void clearPostQueueWithGameCenterId(const std::string& identifier, const std::string& user);
    void convertNullUserDataToUseCurrentGameCenterUser();
    void processOutstandingData();
    bool isItemBeingPosted(const Item& item, const std::string& user) const;
    bool hasItemBeenPostedAndFailed(const Item& item, const std::string& user) const;
    void doGameCenterPost(const Item& item, const std::string& user);
    void postItemFinished(const Item& item, const std::string& user, bool success);
    void reachabilityChanged();
    void startPosting() override;
    void stopPosting() { isPosting_ = false; }
    void retryAllPosts() override;
    void clearData();

    const std::optional<Queues>& _serverDataDictionary() const { return queues_; }
    bool _isPosting() const { return isPosting_; }

private:
    static bool Contains(const Queues& q, const std::string& user, const Item& item);
    static void Remove(Queues& q, const std::string& user, const Item& item);

    std::optional<Queues> queues_;
    Queues requestsBeingProcessed_, requestsFailed_;
    bool isPosting_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
