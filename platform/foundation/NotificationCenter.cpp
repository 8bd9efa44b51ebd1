/*
 * Keeps observers in one mutex-guarded list and calls those that match a post. A post collects the
 * matching ids under the lock, then looks each one up again and calls a copy of its handler with
 * the lock released. Handlers may therefore add or remove observers, or post again, without
 * deadlock. The notification's own readers convert user-info values according to the type actually
 * stored.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <charconv>

namespace Platform {

std::optional<std::string> Notification::String(const std::string& key) const {
    auto it = UserInfo.find(key);
    if (it == UserInfo.end()) return std::nullopt;
    if (auto s = std::get_if<std::string>(&it->second)) return *s;
    return std::nullopt;
}

std::optional<int64_t> Notification::Integer(const std::string& key) const {
    auto it = UserInfo.find(key);
    if (it == UserInfo.end()) return std::nullopt;
    if (auto i = std::get_if<int64_t>(&it->second)) return *i;
    if (auto b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
    if (auto d = std::get_if<double>(&it->second)) {
        // NaN is the one value unequal to itself. The bounds lie just inside the int64_t range,
        // because casting a double beyond it is undefined. Accepted values lose their fraction:
        // -3.9 gives -3.
        if (*d != *d || *d > 9.2e18 || *d < -9.2e18) return std::nullopt;
        return static_cast<int64_t>(*d);
    }
    const std::string* text = std::get_if<std::string>(&it->second);
    if (!text) return std::nullopt;
    const std::string& s = *text;
    int64_t value = 0;
    // Parsing stops at the first character that is not a digit, so "42px" gives 42, while " 42",
    // "+42" and a number too large for int64_t give nothing.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end == s.data()) return std::nullopt;
    return value;
}

const NotificationDictionary* Notification::Dictionary(const std::string& key) const {
    auto it = UserInfo.find(key);
    if (it == UserInfo.end()) return nullptr;
    auto d = std::get_if<std::shared_ptr<const NotificationDictionary>>(&it->second);
    // The pointer is borrowed from the shared_ptr in UserInfo, so it must not outlive the last
    // owner of that dictionary.
    return d ? d->get() : nullptr;
}

NotificationCenter& NotificationCenter::Default() {
    // Never destroyed: the shared objects that observe it (the SDK's session among them) may go after it at exit,
    // in whatever order the process tears its statics down, and remove their observers as they go.
    static NotificationCenter* const center = new NotificationCenter();
    return *center;
}

NotificationCenter::ObserverId NotificationCenter::AddObserver(const void* owner, const std::string& name,
                                                               const void* sender, Handler handler) {
    std::lock_guard lock(mutex_);
    ObserverId id = nextId_++;
    // Appending keeps registration order. Registering the same owner and name twice makes two
    // entries, and both are called.
    entries_.push_back({id, owner, name, sender, std::move(handler)});
    return id;
}

void NotificationCenter::RemoveObserver(ObserverId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void NotificationCenter::RemoveObserver(const void* owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
}

void NotificationCenter::RemoveObserver(const void* owner, const std::string& name, const void* sender) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) {
        // The name must match exactly here: an empty one removes only observers registered with an
        // empty name.
        return e.owner == owner && e.name == name && (sender == nullptr || e.sender == sender);
    });
}

void NotificationCenter::Post(const Notification& n) {
    // Ids stay meaningful when a handler changes the list; iterators or references into the vector
    // would not. Observers added during the post are not called by it.
    std::vector<ObserverId> matching;
    {
        std::lock_guard lock(mutex_);
        for (const Entry& e : entries_)
            if ((e.name.empty() || e.name == n.Name) && (e.sender == nullptr || e.sender == n.Sender))
                matching.push_back(e.id);
    }
    for (ObserverId id : matching) {
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
            if (it == entries_.end()) continue;  // removed by an earlier observer of this post
            // The copy keeps the handler alive even if it removes its own entry while running.
            handler = it->handler;
        }
        handler(n);
    }
}

void NotificationCenter::Post(const std::string& name, const void* sender,
                              std::map<std::string, NotificationValue> userInfo) {
    Post(Notification{name, sender, std::move(userInfo)});
}

size_t NotificationCenter::ObserverCount() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace Platform
