/*
 * Passes the services' fetch and post calls to the one shared fetch manager and turns its data
 * objects into the plain values the services work with, keeping no state of its own.
 */
#include "sdk/services/VLFetchAdapter.h"

#include "sdk/data/VLJson.h"

#include "sdk/network/VLFetchManager.h"
#include "sdk/network/VLProtocolServices.h"
#include "sdk/protocol/VLUIDescription.h"

namespace {
VLFetchManager& Fetch() { return VLFetchManager::sharedInstance(); }
}  // namespace

const void* VLFetchAdapter::notificationSender() const { return &Fetch(); }

void VLFetchAdapter::queueForFetch(VLServerDataType type, const std::string& url, int priority, int subPriority) {
    // Page descriptions take the URL and priorities in their constructor; other kinds are made
    // from their number. When no object results, nothing is queued.
    auto data = type == VLServerDataType::UIDescription ? std::make_shared<VLUIDescription>(url, priority, subPriority)
                                                        : VLAbstractServerData::makeKind(int(type));
    if (!data) return;
    data->set_url(url);
    Fetch().queueServerDataForFetch(data, priority, subPriority);
}

std::optional<VLServiceFetch::Held> VLFetchAdapter::serverDataForURL(const std::string& url) {
    auto data = Fetch().serverDataForURL(url);
    if (!data) return std::nullopt;
    // An item that is known but has no JSON object as its body is returned with hasData false,
    // which callers can tell from an unknown URL.
    Held held{VLServerDataType(data->_dataType()), false, {}};
    if (const auto& main = data->_mainDataDictionary(); main && main->is_object()) {
        held.hasData = true;
        held.mainData = VLProtocolServices::toDictionary(*main);
    }
    return held;
}

void VLFetchAdapter::clearUrlFromCache(const std::string& url) { Fetch().clearUrlFromCache(url); }

void VLFetchAdapter::queueUIDescriptionForPost(const std::string& url, int priority, int subPriority, const std::string& body) {
    auto page = std::make_shared<VLUIDescription>(url, priority, subPriority);
    page->set_postData(body);
    Fetch().queueServerDataForPost(page);
}

int VLFetchAdapter::removeFromTemporaryCache(const std::function<bool(VLServerDataType, const std::string&)>& pick) {
    auto& cache = Fetch()._temporaryDataCache();
    size_t before = cache.size();
    // Null entries are kept. The caller's pick runs while the cache is being walked, so it must
    // not change the cache itself.
    std::erase_if(cache, [&](const auto& d) { return d && pick(VLServerDataType(d->_dataType()), d->_url()); });
    return int(before - cache.size());
}
