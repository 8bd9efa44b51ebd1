#pragma once
// Page descriptions and the theme manager for tests that also hold a session: the session core's headers name
// their dialog dictionary type VLUIDescription too, so these tests reach the page class through here.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/protocol/VLAbstractServerData.h"

namespace PageRequests {
std::shared_ptr<VLAbstractServerData> Make(const std::string& url, int priority);
bool IsPage(const std::shared_ptr<VLAbstractServerData>& data);
std::optional<std::string> Title(const std::shared_ptr<VLAbstractServerData>& page);
void PrefetchItems(const std::shared_ptr<VLAbstractServerData>& page, int base);
std::optional<std::vector<std::string>> PrefetchImages(const std::shared_ptr<VLAbstractServerData>& page);
// Releases the theme manager and points its Caches folder (empty: the default).
void ResetTheming(const std::string& caches);
}  // namespace PageRequests
