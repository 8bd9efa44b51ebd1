/*
 * Fetches pictures through the content cache and turns a ContentLoadException into a log line and
 * an empty result, so the caller carries on without the picture. The loading calls that catch it
 * pass the failing name to Report, which remembers logged names for the life of the process.
 */
#include "services/Content/OptionalContent.h"

#include <cstdio>
#include <set>

#include "engine/Display/QBAsset.h"
#include "engine/UI/WidgetPanel.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/Texture2D.h"

namespace ZellCore::UI {

void OptionalContent::Report(const std::string& name, const std::string& error) {
    static std::set<std::string> reported;
    // insert returns second as true just for a name not yet in the set, so a picture that fails
    // repeatedly is logged once, even if a later error text differs.
    if (reported.insert(name).second) std::fprintf(stderr, "content: '%s' left out: %s\n", name.c_str(), error.c_str());
}

std::shared_ptr<Corbel::Framework::Graphics::Texture2D> OptionalContent::Texture(Quenby::Content::ContentCache& cache,
                                                                                 const std::string& name,
                                                                                 Quenby::Content::CachePriority priority) {
    try {
        // Other exception types still reach the caller.
        return cache.Load<Corbel::Framework::Graphics::Texture2D>(name, priority);
    } catch (const Corbel::Framework::Content::ContentLoadException& e) {
        Report(name, e.what());
        return nullptr;
    }
}

bool OptionalContent::SetTexture(Quenby::Display::QBAsset& asset, Quenby::Content::ContentCache& cache,
                                 const std::string& name, Quenby::Content::CachePriority priority) {
    try {
        asset.SetTexture(cache, name, priority);
        return true;
    } catch (const Corbel::Framework::Content::ContentLoadException& e) {
        Report(name, e.what());
        return false;
    }
}

void OptionalContent::SetTexture(Quenby::UI::Widget& widget, Quenby::Content::ContentCache& cache) {
    try {
        widget.SetTexture(cache);
    } catch (const Corbel::Framework::Content::ContentLoadException& e) {
        Report(widget.TextureName, e.what());
    }
}

void OptionalContent::LoadWidgets(Quenby::UI::WidgetPanel& panel, Quenby::Content::ContentCache& cache) {
    // Each widget gets its own try inside SetTexture, so one missing face does not stop the
    // widgets after it from loading.
    for (const auto& widget : panel.GetWidgets()) SetTexture(*widget, cache);
}

}  // namespace ZellCore::UI
