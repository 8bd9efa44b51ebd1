// Any answer text decodes into server data or fails cleanly; what decodes writes back, archives and reads back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sdk/data/VLJson.h"

#include "sdk/core/VLLog.h"
#include "sdk/protocol/VLServerDataKinds.h"
#include "sdk/protocol/VLUIDescription.h"

// Decodes the input, sends the object through its archive and JSON forms, then calls the accessors
// of the kind it turned out to be. Results are not compared; a crash or an escaping exception is
// the failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        VLLogSink::Set([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<VLAbstractServerData> object;
    try {
        // One text serves as all three arguments, so a single input reaches each of them.
        object = VLAbstractServerData::serverDataFromJSONData(text, text, text);
    } catch (const VLDecodeError&) {
        // Only VLDecodeError counts as a clean refusal.
        return 0;
    }
    auto archive = object->encodeWithCoder();
    VLAbstractServerData::initWithCoder(archive);
    object->JSONRepresentation();
    if (auto* page = dynamic_cast<VLUIDescription*>(object.get())) {
        // Both loops run one step past each end: two groups give g = -1, 0, 1, 2, so out-of-range
        // indexes are tried too.
        for (int g = -1; g <= page->numberOfGroups(); ++g) {
            page->titleForGroup(g);
            for (int i = -1; i <= page->itemsInGroup(g); ++i) page->elementTypeForItem(i, g);
        }
        page->numberOfTabs();
        page->elementForTab(0);
        page->uiType();
        page->containsActivateUi();
        page->uiElementForRedirect();
        page->isCacheControlMutable();
        // The edits come after the sweep, so it sees the page as decoded.
        page->insertElement(VLJson::object(), 0, 0);
        page->removeElementForItem(0, 0);
    }
    if (auto* player = dynamic_cast<VLPlayerData*>(object.get())) {
        player->velluminplayerid();
        player->velluminFriends();
        player->goods();
    }
    return 0;
}
