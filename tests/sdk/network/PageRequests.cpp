/*
 * Makes pages but hands them out as base pointers, and casts back down at each call to reach what
 * only a page has.
 */
#include "tests/sdk/network/PageRequests.h"

#include "sdk/protocol/VLUIDescription.h"
#include "sdk/themes/VLTheming.h"

namespace PageRequests {
std::shared_ptr<VLAbstractServerData> Make(const std::string& url, int priority) {
    return std::make_shared<VLUIDescription>(url, priority, 0);
}
bool IsPage(const std::shared_ptr<VLAbstractServerData>& data) { return std::dynamic_pointer_cast<VLUIDescription>(data) != nullptr; }
// A null pointer or another kind of data gives nullopt, the same as a page without a title.
std::optional<std::string> Title(const std::shared_ptr<VLAbstractServerData>& page) {
    auto p = std::dynamic_pointer_cast<VLUIDescription>(page);
    return p ? p->viewTitle() : std::nullopt;
}
void PrefetchItems(const std::shared_ptr<VLAbstractServerData>& page, int base) {
    // Needs a real page: the cast is not checked here, so callers assert IsPage first.
    std::dynamic_pointer_cast<VLUIDescription>(page)->queuePrefetchItemsWithBasePriority(base);
}
std::optional<std::vector<std::string>> PrefetchImages(const std::shared_ptr<VLAbstractServerData>& page) {
    return std::dynamic_pointer_cast<VLUIDescription>(page)->queuePrefetchImageUrls();
}
void ResetTheming(const std::string& caches) {
    VLTheming::releaseSharedInstance();
    VLTheming::setCachesFolder(caches);
}
}  // namespace PageRequests
