// Fetching ahead the pages a page's rows link to and its banner images.
#include <cmath>

#include "sdk/data/VLJson.h"

#include "sdk/core/VLLog.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/protocol/VLServerDataKinds.h"
#include "sdk/protocol/VLUIDescription.h"

// Queues a page fetch for each row, in any group, that carries both a string href and a numeric
// prefetch; other rows are skipped. The caller's base becomes the priority and the row's own
// number the subpriority.
void VLUIDescription::queuePrefetchItemsWithBasePriority(int base) {
    if (!data()) {
        VLLog("[VLUIDescription] No main dict so nothing to fetch yet on queuePrefetchItemsWithBasePriority");
        return;
    }
    if (!groups()) return;
    auto& fetch = VLFetchManager::sharedInstance();
    // The rows are copied first: queueing may run completions that edit this page.
    std::vector<std::pair<std::string, int>> rows;
    for (const VLJson* e : allElements()) {
        const std::string* href = VLJsonRead::string(e, "href");
        auto pri = VLJsonRead::number(e, "prefetch");
        // Converting an out-of-range double to int is undefined, so the number is clamped first:
        // 2.7 gives 2, 5e9 gives 1000000, and NaN or infinity gives 0.
        if (href && pri) rows.emplace_back(*href, std::isfinite(*pri) ? int(std::fmax(-1e6, std::fmin(1e6, *pri))) : 0);
    }
    for (const auto& [href, sub] : rows) {
        auto held = fetch.serverDataForURL(href);
        if (held && held->_freshThisSession()) {
            VLLog("[VLUIDescription] Found prefetch element pri %d url %s - got a fresh copy already", sub, href.c_str());
            continue;
        }
        VLLog("[VLUIDescription] Found prefetch element pri %d url %s - fetching", sub, href.c_str());
        // A held but stale object is queued again as it is, so its holders keep the same object. A
        // new description is made only for a URL the manager does not hold.
        fetch.queueServerDataForFetch(held ? held : std::make_shared<VLUIDescription>(href, base, sub), base, sub);
    }
}

// Answers true only when a fetch was queued. A missing, empty or "blank" URL and a picture already
// fresh this session all give false, and queuePrefetchImageUrls relies on that to number its
// requests.
bool VLUIDescription::prefetchImageUrl(const std::optional<std::string>& url, int priorityIndex) {
    if (!url || *url == "blank" || url->empty()) return false;
    auto& fetch = VLFetchManager::sharedInstance();
    auto held = fetch.serverDataForURL(*url);
    if (held && held->_freshThisSession()) {
        VLLog("[VLUIDescription] Found prefetch element url %s - got a fresh copy already", url->c_str());
        return false;
    }
    VLLog("[VLUIDescription] Found prefetch element url %s - fetching", url->c_str());
    if (held) {
        fetch.queueServerDataForFetch(held, 400, priorityIndex);
        return true;
    }
    // The page's query says what size of picture it asked for.
    auto image = std::make_shared<VLImageData>(*url);
    image->set_sourceUrl(_url());
    fetch.queueServerDataForFetch(image, 400, priorityIndex);
    return true;
}

std::optional<std::vector<std::string>> VLUIDescription::queuePrefetchImageUrls() {
    // Null means the page has no data yet; an empty list means it has data but nothing needed
    // queueing.
    if (!data()) {
        VLLog("[VLUIDescription] No main dict so no images to fetch on queuePrefetchImageUrls");
        return std::nullopt;
    }
    std::vector<std::string> images;
    for (const VLJson* e : allElements()) {
        const std::string* type = VLJsonRead::string(e, "type");
        if (type && (*type == "banner" || *type == "lite_banner"))
            if (const std::string* image = VLJsonRead::string(e, "image")) images.push_back(*image);
    }
    std::vector<std::string> queued;
    int index = 0;
    for (const auto& image : images)
        if (prefetchImageUrl(image, index)) {
            queued.push_back(image);
            // The index moves on only for queued pictures. With three banners and the second
            // already fresh, the first gets 0 and the third gets 1.
            ++index;
        }
    return queued;
}

void VLUIDescription::queuePrefetchImageUrlByRowIndex(int row) {
    if (!data()) {
        VLLog("[VLUIDescription] No main dict so no image to fetch on queuePrefetchImageUrlByRowIndex");
        return;
    }
    // The row is looked up in group 0 only. The image pointer points into this local element, so
    // the element must stay in scope until the call below.
    auto e = elementForItem(row, 0);
    const std::string* image = e ? VLJsonRead::string(&*e, "image") : nullptr;
    if (image) prefetchImageUrl(*image, 0);
}
