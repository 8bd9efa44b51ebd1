/*
 * Puts a widget panel over one background image: Draw sends the image first and the base panel's
 * widgets after it, so they lie on top.
 */
#include "game/UI/ImagePanel.h"

#include "services/Content/OptionalContent.h"

namespace ZellCore::UI {

ImagePanel::ImagePanel(float x, float y) : Image(x, y) { IsVisible = true; }

void ImagePanel::LoadContent(Quenby::Content::ContentCache& cache, const std::string& textureName) {
    OptionalContent::SetTexture(Image, cache, textureName);
    OptionalContent::LoadWidgets(*this, cache);
}

void ImagePanel::Draw(SpriteBatch& batch) {
    Image.Draw(batch);
    WidgetPanel::Draw(batch);
}

}  // namespace ZellCore::UI
