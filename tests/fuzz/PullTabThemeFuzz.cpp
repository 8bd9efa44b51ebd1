// Any pull-tab device config and any newsfeed rows give a geometry, offsets, page transforms, banner settings
// and request parameters without a crash; every banner setting names a row that exists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sdk/data/VLValueJson.h"

#include "sdk/core/VLLog.h"
#include "sdk/pulltab/VLPullTabViewController.h"

namespace {

// Fixed answers for the tab, except orientation, which the loops below change under a tab already
// built.
struct Host : VLPullTabHost {
    int orientation = 1;
    VLPullTabPage* primaryPage() override { return nullptr; }
    int currentDeviceOrientation() const override { return orientation; }
    size_t urlHistoryCount() const override { return 0; }
    void emptyHistoryAndFormModels() override {}
    void openTabPage(const std::optional<std::string>&) override {}
    void popViewWithAnimation(int) override {}
    void doDeactivation() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initialiser runs once per process, so the log sink is replaced on the first input
    // only.
    static bool quiet = [] {
        VLLogSink::Set([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    const auto parsed = VLValueJson::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) return 0;
    const VLJson& doc = *parsed;
    const VLPullTabThemeGeometry geometry = VLPullTabThemeGeometry::fromDeviceConfig(doc);
    Host host;
    for (int edge = 0; edge <= 4; ++edge) {
        VLPullTabViewController tab(host, geometry, edge, 1, "0", std::nullopt);
        for (int orientation = 0; orientation <= 5; ++orientation) {
            host.orientation = orientation;
            // States are swept from -1 to 4 whatever the config says; the results are dropped,
            // since only a crash counts here.
            for (int state = -1; state <= 4; ++state) (void)tab.offsetForState(state);
            // The mode stays on after this loop. Orientation 0 takes its offsets before the mode
            // is ever set, while orientations 1 to 5 take theirs in two-stage mode.
            for (bool twoStage : {false, true}) {
                tab.setTwoStageMode(twoStage);
                (void)tab.transformForAnimation(true);
                (void)tab.transformForAnimation(false);
            }
        }
        (void)tab.paramDictionary("newsfeed.cuid");
        (void)tab.getHeightOfCurrentRow();
    }
    // The same document as the newsfeed's first group: its "items", each with a "type" and itself as element.
    std::vector<VLBannerElement> rows;
    // A document that is not an object, or whose "items" is no array, leaves rows empty, and the
    // overrides are still asked for.
    if (doc.is_object())
        if (auto items = doc.find("items"); items != doc.end() && items->is_array())
            for (const auto& item : *items) {
                // For an item that is not an object, type becomes item.end(), so the test below
                // gives it an empty type. Items [5, {"type": "a"}] make two rows, typed "" and
                // "a", so row numbers match the array's.
                auto type = item.is_object() ? item.find("type") : item.end();
                rows.push_back({type != item.end() && type->is_string() ? type->get<std::string>() : "", item});
            }
    auto overrides = VLPullTabViewController::bannerOverridesFromElements("https://h/lite/newsfeed.cuid", rows);
    // A result is required even for no rows, and it may hold at most one setting a row.
    if (!overrides || overrides->size() > rows.size()) std::abort();
    for (const auto& o : *overrides)
        if (o.elementIndex < 0 || size_t(o.elementIndex) >= rows.size()) std::abort();
    return 0;
}
