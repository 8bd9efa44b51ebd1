#pragma once
// Decodes PNG and JPEG files into straight-alpha RGBA8 pixels, top row first.
// A file whose name ends in "@2x" before its extension is a double-resolution image: its point size is
// half its pixel size.
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

struct DecodedImage {
    int PixelWidth = 0;
    int PixelHeight = 0;
    float Scale = 1.0f;  // pixels per point
    std::vector<uint8_t> Rgba;

    float PointWidth() const { return static_cast<float>(PixelWidth) / Scale; }
    float PointHeight() const { return static_cast<float>(PixelHeight) / Scale; }
};

// The largest picture a caller takes, in pixels on each side (0: no bound but the decoder's own). A file beyond it
// is refused from its header, before any pixel is decoded or allocated.
struct ImageLimits {
    int MaxWidth = 0;
    int MaxHeight = 0;
};

class ImageDecoder {
public:
    // False with a reason when the file is missing, of another format, damaged or has no pixels.
    static bool DecodeFile(const std::string& path, DecodedImage& image, std::string* error);
    // The same for bytes already in memory (scale 1); a picture beyond the limits is refused.
    static bool DecodeBytes(const std::vector<uint8_t>& bytes, DecodedImage& image, std::string* error,
                            ImageLimits limits = {});
    // 2 for a name like "ship@2x.png", otherwise 1.
    static float ScaleForPath(const std::string& path);
};

}  // namespace Platform
