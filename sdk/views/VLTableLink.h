#pragma once
// The "tablelink" notification: a link the user followed on a page, posted by a page controller (a selected row)
// or a skinned view (a touched button or tab) with what the router needs to act on it. Every container observes
// it and keeps only those that came from its own pages or views. Flags count as set when present, whatever their
// value. Delivery is synchronous, on the main thread, in registration order.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "sdk/data/VLJson.h"

#include "sdk/themes/VLTheming.h"

class VLSkinnedView;
class VLGenericTableViewController;

struct VLTableLink {
    static constexpr const char* Name = "tablelink";

    // The sender: a page controller, a skinned view, or another object. A page's link goes out after a delay:
    // pageAlive has expired when the page went meanwhile, and then nobody may read the page.
    const VLGenericTableViewController* page = nullptr;
    std::weak_ptr<bool> pageAlive;
    const VLSkinnedView* skinnedView = nullptr;
    const void* object = nullptr;

    std::optional<std::string> url;
    std::set<std::string> flags;  // "nostackpush", "formsubmit", "imagesubmitcamera", ...
    std::optional<std::string> rect;  // as NSStringFromCGRect writes it
    const void* view = nullptr;       // the anchoring view
    std::optional<std::string> sourceurl;
    VLJsonHolder publishinfo;
    std::optional<std::string> invitetext, smsText;

    bool has(const std::string& flag) const { return flags.count(flag) != 0; }
};

class VLTableLinkCenter {
public:
    using Handler = std::function<void(const VLTableLink&)>;
    static void observe(const void* owner, Handler handler);
    static void remove(const void* owner);
    static void post(const VLTableLink& link);
    static size_t observerCount();
};

// "{{x, y}, {w, h}}" and back (the null rectangle for text that is not one).
std::string VLStringFromRect(const VLRectF& rect);
std::optional<VLRectF> VLRectFromString(const std::optional<std::string>& text);
