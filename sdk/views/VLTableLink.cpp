/*
 * Keeps one process-wide list of observers and calls them synchronously, in registration order,
 * for each posted link. Entries stay until removed by owner, so an owner must remove itself before
 * it dies. Two helpers turn rectangles into text and back.
 */
#include "sdk/views/VLTableLink.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Observer {
    const void* owner;
    // Shared so that a snapshot keeps a running handler alive even if it removes itself, and its
    // address identifies one registration.
    std::shared_ptr<VLTableLinkCenter::Handler> handler;
};

std::vector<Observer>& observers() {
    static std::vector<Observer> list;
    return list;
}

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

}  // namespace

void VLTableLinkCenter::observe(const void* owner, Handler handler) {
    observers().push_back({owner, std::make_shared<Handler>(std::move(handler))});
}

void VLTableLinkCenter::remove(const void* owner) {
    auto& list = observers();
    std::erase_if(list, [&](const Observer& o) { return o.owner == owner; });
}

void VLTableLinkCenter::post(const VLTableLink& link) {
    // An observer may come or go while the notification is delivered: each runs only while still registered.
    std::vector<Observer> snapshot = observers();
    for (const auto& o : snapshot) {
        bool live = false;
        // Compares handlers, not owners, since one owner may register several; observers added
        // during delivery wait for the next post.
        for (const auto& current : observers()) live = live || current.handler == o.handler;
        if (live) (*o.handler)(link);
    }
}

size_t VLTableLinkCenter::observerCount() { return observers().size(); }

std::string VLStringFromRect(const VLRectF& r) {
    // A rectangle 0, 10, 320, 44.5 becomes "{{0, 10}, {320, 44.5}}".
    return "{{" + number(r.x) + ", " + number(r.y) + "}, {" + number(r.w) + ", " + number(r.h) + "}}";
}

std::optional<VLRectF> VLRectFromString(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    VLRectF r;
    if (std::sscanf(text->c_str(), " {{ %f , %f } , { %f , %f }}", &r.x, &r.y, &r.w, &r.h) != 4) return std::nullopt;
    return r;
}
