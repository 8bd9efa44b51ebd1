#pragma once
// Loading of the game's art where a missing picture must not stop the game: the content error is logged
// (once per name) and the picture is left out, so whatever draws it draws nothing.
#include <memory>
#include <string>

#include "engine/Content/ContentCache.h"

namespace Corbel::Framework::Graphics {
class Texture2D;
}
namespace Quenby::Display {
class QBAsset;
}
namespace Quenby::UI {
class Widget;
class WidgetPanel;
}

namespace ZellCore::UI {

class OptionalContent {
public:
    static std::shared_ptr<Corbel::Framework::Graphics::Texture2D> Texture(
        Quenby::Content::ContentCache& cache, const std::string& name,
        Quenby::Content::CachePriority priority = Quenby::Content::CachePriority::Persistent);
    // Sets the asset's texture, origin and source rectangle; false (the asset untouched) when it is missing.
    static bool SetTexture(Quenby::Display::QBAsset& asset, Quenby::Content::ContentCache& cache, const std::string& name,
                           Quenby::Content::CachePriority priority = Quenby::Content::CachePriority::Persistent);
    // The widget's or every panel widget's face; a missing face leaves that widget without one.
    static void SetTexture(Quenby::UI::Widget& widget, Quenby::Content::ContentCache& cache);
    static void LoadWidgets(Quenby::UI::WidgetPanel& panel, Quenby::Content::ContentCache& cache);
    // Logs a content error once per name.
    static void Report(const std::string& name, const std::string& error);
};

}  // namespace ZellCore::UI
