#pragma once
// The drawing context of a view's drawing pass over Cairo: the current context of the pass (as drawing
// code asks for it), graphics-state saving, the fill colour that text and fills use, and images. Text is
// drawn and measured by the string functions of StringDrawing.h with this context's fill colour.
#include <cairo.h>

#include <memory>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace Platform::UI {

class Image;

class GraphicsContext {
public:
    // Draws into the Cairo context (not owned). The fill colour starts black.
    explicit GraphicsContext(cairo_t* cr);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // The context of the drawing pass running now, or nullptr outside one.
    static GraphicsContext* Current();

    cairo_t* Cairo() const { return cr_; }

    void SaveGState();
    void RestoreGState();

    Color FillColor() const { return state_.back().Fill; }
    void SetFillColor(const Color& c) { state_.back().Fill = c; }
    Color StrokeColor() const { return state_.back().Stroke; }
    void SetStrokeColor(const Color& c) { state_.back().Stroke = c; }
    void SetLineWidth(float w) { cairo_set_line_width(cr_, w); }

    void TranslateCTM(float tx, float ty) { cairo_translate(cr_, tx, ty); }
    void ScaleCTM(float sx, float sy) { cairo_scale(cr_, sx, sy); }
    void RotateCTM(float angle) { cairo_rotate(cr_, angle); }
    void ConcatCTM(const AffineTransform& t);
    void ClipToRect(const Rect& r);

    void FillRect(const Rect& r);
    void StrokeRect(const Rect& r);
    void ClearRect(const Rect& r);
    // The image scaled into the rectangle, whatever its own size; alpha multiplies its opacity.
    void DrawImage(const Image& image, const Rect& r, float alpha = 1.0f);
    // The image repeated from the rectangle's origin across it.
    void DrawTiledImage(const Image& image, const Rect& r);

    // Sets the fill colour on the Cairo context for a fill that is about to happen (string drawing).
    void ApplyFill();

private:
    struct State {
        Color Fill = Color::Black();
        Color Stroke = Color::Black();
    };
    cairo_t* cr_;
    std::vector<State> state_{State{}};
    GraphicsContext* previous_;
};

// An image drawn with its own context: the UIGraphicsBeginImageContext pattern.
class ImageContext {
public:
    // A transparent canvas of the size in points at the scale (pixels per point).
    ImageContext(Size size, float scale = 1.0f);
    ~ImageContext();
    GraphicsContext& Context() { return *context_; }
    // The picture drawn so far.
    std::shared_ptr<Image> MakeImage() const;

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
    float scale_;
    std::unique_ptr<GraphicsContext> context_;
};

}  // namespace Platform::UI
