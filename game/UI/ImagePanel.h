#pragma once
// A widget panel over one background image (the pause menu is one).
#include <string>

#include "engine/Display/QBAsset.h"
#include "engine/UI/WidgetPanel.h"

namespace ZellCore::UI {

class ImagePanel : public Quenby::UI::WidgetPanel {
public:
    ImagePanel(float x, float y);
    // The background's texture, then the widgets' faces.
    void LoadContent(Quenby::Content::ContentCache& cache, const std::string& textureName);
    using Quenby::UI::WidgetPanel::LoadContent;
    void Draw(SpriteBatch& batch) override;

    Quenby::Display::QBAsset Image;
};

}  // namespace ZellCore::UI
