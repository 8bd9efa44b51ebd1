#pragma once
// An image of the view tree: decoded pixels held as a Cairo image surface (premultiplied ARGB32), with a
// point size and a scale (pixels per point; 2 for a file named like "badge@2x.png"). Images are shared
// and never change once made.
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace Platform::UI {

class Image {
public:
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // PNG or JPEG; nullptr when the file is missing, damaged or of another format.
    static std::shared_ptr<Image> FromFile(const std::string& path);
    static std::shared_ptr<Image> FromData(const std::vector<uint8_t>& bytes, float scale = 1.0f);
    // Straight-alpha RGBA8 pixels, top row first.
    static std::shared_ptr<Image> FromRgba(int pixelWidth, int pixelHeight, const uint8_t* rgba, float scale = 1.0f);
    // Takes a reference of its own on an image surface.
    static std::shared_ptr<Image> FromSurface(cairo_surface_t* surface, float scale = 1.0f);

    Size GetSize() const { return {float(pixelWidth_) / scale_, float(pixelHeight_) / scale_}; }
    float Scale() const { return scale_; }
    int PixelWidth() const { return pixelWidth_; }
    int PixelHeight() const { return pixelHeight_; }
    cairo_surface_t* Surface() const { return surface_; }
    // Straight-alpha RGBA8 pixels, top row first.
    std::vector<uint8_t> Rgba() const;
    // PNG bytes of the image; empty on failure.
    std::vector<uint8_t> PngData() const;
    // JPEG bytes at a quality from 0 to 1; empty on failure.
    std::vector<uint8_t> JpegData(float quality) const;

private:
    Image(cairo_surface_t* surface, float scale);
    cairo_surface_t* surface_;
    float scale_;
    int pixelWidth_, pixelHeight_;
};

}  // namespace Platform::UI
