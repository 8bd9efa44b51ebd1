#pragma once
// What the SDK's services (Game Center, result buffers, store handling, game configuration) call of the server
// protocol's fetch manager and server data, and of the game service and the store. Each is a small interface that
// the protocol and the platform adapters fill in; without one, the step that needs it does nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/data/VLValue.h"

// Server data type numbers of the protocol.
enum class VLServerDataType : int32_t {
    UIDescription = 2,
    NullPost = 5,
    Leaderboard = 6,
    GameCenterLeaderboard = 7,
    GameCenterAchievement = 8,
    Achievement = 10,
    ConfigurationData = 12,
};

class VLServiceFetch {
public:
    virtual ~VLServiceFetch() = default;
    // The sender of the fetch manager's notifications (named by the URL, with "url" and "status").
    virtual const void* notificationSender() const = 0;
    // Makes server data of the type for the URL and queues it for fetching.
    virtual void queueForFetch(VLServerDataType type, const std::string& url, int priority, int subPriority) = 0;
    // The held data of the URL: its type and main data dictionary (an empty optional when none is held; a held
    // object without data gives a null dictionary pointer through hasData = false).
    struct Held {
        VLServerDataType type;
        bool hasData = false;
        VLValue::Dictionary mainData;
    };
    virtual std::optional<Held> serverDataForURL(const std::string& url) = 0;
    virtual void clearUrlFromCache(const std::string& url) = 0;
    // Queues a page request with a JSON body for posting.
    virtual void queueUIDescriptionForPost(const std::string& url, int priority, int subPriority, const std::string& body) = 0;
    // Removes the temporary cache's objects the predicate picks (type, URL); returns how many went.
    virtual int removeFromTemporaryCache(const std::function<bool(VLServerDataType, const std::string&)>& pick) = 0;

    static std::shared_ptr<VLServiceFetch>& current();
};

// The game service's local player and its reports (GameKit on the phone).
class VLGameKit {
public:
    using Done = std::function<void(const std::optional<std::string>& error)>;
    virtual ~VLGameKit() = default;
    virtual bool hasLocalPlayer() = 0;
    virtual bool isAuthenticated() = 0;
    virtual std::optional<std::string> playerID() = 0;
    virtual std::optional<std::string> alias() = 0;
    virtual void authenticate(Done done) = 0;
    virtual void loadFriendIDs(std::function<void(std::optional<std::vector<std::string>>, const std::optional<std::string>&)> done) = 0;
    virtual void reportScore(const std::string& category, int64_t value, Done done) = 0;
    virtual void reportAchievement(const std::string& identifier, double percent, Done done) = 0;
    // The service's own screens; false when none can be shown.
    virtual bool presentLeaderboard(const std::optional<std::string>& category) = 0;
    virtual bool presentAchievements() = 0;
    virtual void dismiss() = 0;

    static std::shared_ptr<VLGameKit>& current();
};
