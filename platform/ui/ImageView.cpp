/*
 * Draws the image into a target rectangle worked out from the content mode, the bounds and the
 * image's size in points. SetImage swaps the image and asks for a redraw but leaves the frame
 * alone; only the image constructor sets the frame from the image.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"

namespace Platform::UI {

ImageView::ImageView(Rect frame) : View(frame) { SetUserInteractionEnabled(false); }

ImageView::ImageView(std::shared_ptr<Image> image) : ImageView(Rect{}) {
    if (image) SetFrame({0, 0, image->GetSize().Width, image->GetSize().Height});
    image_ = std::move(image);
}

void ImageView::SetImage(std::shared_ptr<Image> image) {
    image_ = std::move(image);
    SetNeedsDisplay();
}

Size ImageView::SizeThatFits(Size) const { return image_ ? image_->GetSize() : Size{0, 0}; }

void ImageView::DrawRect(GraphicsContext& g, const Rect&) {
    if (!image_) return;
    const Rect b = Bounds();
    const Size s = image_->GetSize();
    if (s.Width <= 0 || s.Height <= 0) return;
    Rect target = b;
    switch (GetContentMode()) {
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        const float fx = b.Width / s.Width, fy = b.Height / s.Height;
        // The smaller factor shows the whole image, the larger covers the bounds. A 100 by 50
        // image in 200 by 200 has factors 2 and 4: fit draws 200 by 100, fill 400 by 200.
        const float f = GetContentMode() == ContentMode::ScaleAspectFit ? std::min(fx, fy) : std::max(fx, fy);
        target = {b.MidX() - s.Width * f / 2, b.MidY() - s.Height * f / 2, s.Width * f, s.Height * f};
        break;
    }
    case ContentMode::Center: target = {b.MidX() - s.Width / 2, b.MidY() - s.Height / 2, s.Width, s.Height}; break;
    case ContentMode::TopLeft: target = {b.X, b.Y, s.Width, s.Height}; break;
    default: break;
    }
    g.SaveGState();
    // Aspect fill and the unscaled modes can give a target larger than the bounds.
    g.ClipToRect(b);
    g.DrawImage(*image_, target);
    g.RestoreGState();
}

}  // namespace Platform::UI
