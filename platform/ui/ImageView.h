#pragma once
// An image view: shows its image scaled by its content mode (scale to fill by default); it sizes to fit
// its image and takes no touches unless user interaction is switched on.
#include <memory>

#include "platform/ui/View.h"

namespace Platform::UI {

class Image;

class ImageView : public View {
public:
    explicit ImageView(Rect frame = {});
    // Framed at (0, 0) with the image's size.
    explicit ImageView(std::shared_ptr<Image> image);

    const std::shared_ptr<Image>& GetImage() const { return image_; }
    void SetImage(std::shared_ptr<Image> image);

    Size SizeThatFits(Size size) const override;
    const char* ClassName() const override { return "UIImageView"; }

protected:
    void DrawRect(GraphicsContext& g, const Rect& rect) override;

private:
    std::shared_ptr<Image> image_;
};

}  // namespace Platform::UI
