#pragma once
// A notification centre: observers register for a name (or every name) and a sender (or every sender); a post
// calls, in registration order and on the posting thread, each observer that is still registered when its
// turn comes. It does not queue, coalesce or deliver on another thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Platform {

struct NotificationDictionary;
// A user-info value: text, a number, a flag, or a dictionary of further values (an object the poster hands over).
using NotificationValue = std::variant<std::string, int64_t, double, bool, std::shared_ptr<const NotificationDictionary>>;
struct NotificationDictionary : std::map<std::string, NotificationValue> {
    using std::map<std::string, NotificationValue>::map;
};

struct Notification {
    std::string Name;
    const void* Sender = nullptr;
    std::map<std::string, NotificationValue> UserInfo;

    // The entry as text, or nothing when absent or of another kind.
    std::optional<std::string> String(const std::string& key) const;
    // The entry as a whole number (a number or a decimal text), or nothing.
    std::optional<int64_t> Integer(const std::string& key) const;
    // The entry as a dictionary, or null when absent or of another kind.
    const NotificationDictionary* Dictionary(const std::string& key) const;
};

class NotificationCenter {
public:
    using ObserverId = uint64_t;
    using Handler = std::function<void(const Notification&)>;

    // The process's centre, made on first use and kept until the process is gone.
    static NotificationCenter& Default();

    // An empty name observes every name; a null sender every sender. owner groups observers for removal.
    ObserverId AddObserver(const void* owner, const std::string& name, const void* sender, Handler handler);
    void RemoveObserver(ObserverId id);
    // Removes every observer of the owner.
    void RemoveObserver(const void* owner);
    // Removes the owner's observers of one name (and sender, when one is given).
    void RemoveObserver(const void* owner, const std::string& name, const void* sender);

    void Post(const Notification& notification);
    void Post(const std::string& name, const void* sender, std::map<std::string, NotificationValue> userInfo = {});

    size_t ObserverCount() const;

private:
    struct Entry {
        ObserverId id;
        const void* owner;
        std::string name;
        const void* sender;
        Handler handler;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    ObserverId nextId_ = 1;
};

}  // namespace Platform
