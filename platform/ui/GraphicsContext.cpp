/*
 * Wraps a Cairo context in drawing calls that use the view tree's colours, rectangles and images,
 * and offers an offscreen variant that yields an image. Constructing a GraphicsContext makes it
 * the current one of its thread and destroying it brings back the one before, so nested contexts
 * must end in reverse order. Colours are kept in a state stack of its own, which moves in step
 * with Cairo's saved states.
 */
#include "platform/ui/GraphicsContext.h"

#include <cmath>

#include "platform/ui/Image.h"

namespace Platform::UI {

namespace {
thread_local GraphicsContext* current = nullptr;

void SetSource(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.R, c.G, c.B, c.A); }
}  // namespace

// The cairo_t is borrowed: the destructor only resets the current context, so the creator must
// keep it alive and destroy it afterwards.
GraphicsContext::GraphicsContext(cairo_t* cr) : cr_(cr), previous_(current) { current = this; }

GraphicsContext::~GraphicsContext() { current = previous_; }

GraphicsContext* GraphicsContext::Current() { return current; }

void GraphicsContext::SaveGState() {
    cairo_save(cr_);
    // Copies the top entry, so the stack must already hold one; RestoreGState keeps that first
    // entry in place.
    state_.push_back(state_.back());
}

void GraphicsContext::RestoreGState() {
    if (state_.size() < 2) return;  // unbalanced restores change nothing
    cairo_restore(cr_);
    state_.pop_back();
}

void GraphicsContext::ConcatCTM(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.A, t.B, t.C, t.D, t.Tx, t.Ty);
    cairo_transform(cr_, &m);
}

void GraphicsContext::ClipToRect(const Rect& r) {
    cairo_rectangle(cr_, r.X, r.Y, r.Width, r.Height);
    // Cairo intersects the new clip with the present one, so clipping can only narrow the area;
    // RestoreGState widens it again.
    cairo_clip(cr_);
}

// Set before each fill because StrokeRect leaves its own colour as Cairo's source.
void GraphicsContext::ApplyFill() { SetSource(cr_, FillColor()); }

void GraphicsContext::FillRect(const Rect& r) {
    ApplyFill();
    cairo_rectangle(cr_, r.X, r.Y, r.Width, r.Height);
    cairo_fill(cr_);
}

void GraphicsContext::StrokeRect(const Rect& r) {
    SetSource(cr_, StrokeColor());
    cairo_rectangle(cr_, r.X, r.Y, r.Width, r.Height);
    cairo_stroke(cr_);
}

void GraphicsContext::ClearRect(const Rect& r) {
    // Confines the CLEAR operator to this call; left in place, it would make later drawing erase.
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr_, r.X, r.Y, r.Width, r.Height);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void GraphicsContext::DrawImage(const Image& image, const Rect& r, float alpha) {
    // A zero side would give a scale that cannot be inverted, which puts the Cairo context into a
    // lasting error state.
    if (image.PixelWidth() <= 0 || image.PixelHeight() <= 0 || r.IsNull() || r.Width == 0 || r.Height == 0) return;
    cairo_save(cr_);
    // The clip is set in the caller's coordinates, before the scale below changes them. It also
    // bounds the paint, which would otherwise spread the padded edge pixels beyond the rectangle.
    cairo_rectangle(cr_, r.X, r.Y, r.Width, r.Height);
    cairo_clip(cr_);
    cairo_translate(cr_, r.X, r.Y);
    cairo_scale(cr_, r.Width / image.PixelWidth(), r.Height / image.PixelHeight());
    cairo_set_source_surface(cr_, image.Surface(), 0, 0);
    // Filter and extend belong to the source pattern, so they must follow the call that sets it.
    // Padding keeps the image's borders from fading into transparency when scaled.
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    if (alpha >= 1.0f) cairo_paint(cr_);
    else cairo_paint_with_alpha(cr_, std::max(alpha, 0.0f));
    cairo_restore(cr_);
}

void GraphicsContext::DrawTiledImage(const Image& image, const Rect& r) {
    if (image.PixelWidth() <= 0 || image.PixelHeight() <= 0) return;
    cairo_save(cr_);
    cairo_rectangle(cr_, r.X, r.Y, r.Width, r.Height);
    cairo_clip(cr_);
    cairo_translate(cr_, r.X, r.Y);
    // Tiles start at the rectangle's origin in the image's own point size: 64 pixels at scale 2
    // repeat every 32 points.
    cairo_scale(cr_, 1.0 / image.Scale(), 1.0 / image.Scale());
    cairo_set_source_surface(cr_, image.Surface(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_REPEAT);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

// A scale that is not positive counts as 1. A size of 10.5 by 10 points at scale 2 gives 21 by 20
// pixels, and an empty size still gets one pixel.
ImageContext::ImageContext(Size size, float scale) : scale_(scale > 0 ? scale : 1.0f) {
    const int w = std::max(1, int(std::lround(std::max(size.Width, 0.0f) * scale_)));
    const int h = std::max(1, int(std::lround(std::max(size.Height, 0.0f) * scale_)));
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr_ = cairo_create(surface_);
    cairo_scale(cr_, scale_, scale_);
    context_ = std::make_unique<GraphicsContext>(cr_);
}

ImageContext::~ImageContext() {
    // Goes first, so the previous context is current again before the cairo_t is destroyed.
    context_.reset();
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

std::shared_ptr<Image> ImageContext::MakeImage() const {
    cairo_surface_flush(surface_);
    // A copy, so later drawing does not change the image.
    const int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, surface_, 0, 0);
    // SOURCE replaces the target pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto image = Image::FromSurface(copy, scale_);
    cairo_surface_destroy(copy);
    return image;
}

}  // namespace Platform::UI
