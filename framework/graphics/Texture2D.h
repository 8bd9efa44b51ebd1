#pragma once
// An OpenGL ES texture made from an image: power-of-two sides of at most 1024 texels, premultiplied RGBA,
// linear filtering. Width and Height are the logical (point) size; the stored image content may be smaller
// (halved to fit) or larger (double-resolution images), and the texture-coordinate scales bridge the two.
#include <any>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/math/Color.h"
#include "framework/math/Rectangle.h"

namespace Platform {
struct DecodedImage;
}

namespace Corbel::Framework::Graphics {

class GraphicsDevice;

class Texture2D {
public:
    // The sizes an image of the given point and pixel size is stored with.
    struct Layout {
        int32_t Width = 0, Height = 0;
        int32_t PixelWidth = 0, PixelHeight = 0;
        int32_t TextureWidth = 0, TextureHeight = 0;
        int Halvings = 0;  // the stored content is the image scaled by 1 / 2^Halvings; no side below 1
    };
    static constexpr int32_t MaxTextureSize = 1024;
    static constexpr size_t UploadBufferSize = 1024 * 1024 * 4;
    static Layout ComputeLayout(float pointWidth, float pointHeight, int32_t pixelWidth, int32_t pixelHeight);

    // The image's premultiplied content, laid out as it is uploaded, into a buffer of the given row stride.
    static void Compose(const Platform::DecodedImage& image, const Layout& layout, uint8_t* buffer, size_t stride);

    static std::shared_ptr<Texture2D> FromImage(const Platform::DecodedImage* image, const std::string& name);
    static std::shared_ptr<Texture2D> FromFile(GraphicsDevice* device, const std::string& path);
    static std::shared_ptr<Texture2D> FromPath(GraphicsDevice* device, const std::string& path);

    Texture2D(int32_t width, int32_t height, int32_t pixelWidth, int32_t pixelHeight, int32_t textureWidth,
              int32_t textureHeight, uint32_t glName, std::string name);
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;
    ~Texture2D();

    std::string Name;
    std::any Tag;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    void SetWidth(int32_t width) { width_ = width; }
    void SetHeight(int32_t height) { height_ = height; }
    Rectangle Bounds() const { return Rectangle(0, 0, width_, height_); }

    int32_t PixelWidth() const { return pixelWidth_; }
    int32_t PixelHeight() const { return pixelHeight_; }
    // The decoded image's pixel size, before any halving (the pixel size for a texture not made from an image).
    int32_t SourcePixelWidth() const { return sourcePixelWidth_ ? sourcePixelWidth_ : pixelWidth_; }
    int32_t SourcePixelHeight() const { return sourcePixelHeight_ ? sourcePixelHeight_ : pixelHeight_; }
    int32_t TextureWidth() const { return textureWidth_; }
    int32_t TextureHeight() const { return textureHeight_; }
    uint32_t GLName() const { return glName_; }
    float TexCoordScaleU() const { return texCoordScaleU_; }
    float TexCoordScaleV() const { return texCoordScaleV_; }
    void UpdateTexCoordScale();

    // The stored pixel colours (PixelWidth x PixelHeight, premultiplied, top row first), read again from the
    // image the texture was made from.
    void GetData(std::vector<Color>& data) const;

    bool IsDisposed() const { return disposed_; }
    void Dispose();

    static std::mutex UploadLock;
    // The one buffer every upload goes through; taken under UploadLock.
    static uint8_t* GetUploadBuffer();

private:
    static std::shared_ptr<Texture2D> Load(const std::string& path, const char* suffix);

    int32_t width_, height_;
    int32_t pixelWidth_, pixelHeight_;
    int32_t textureWidth_, textureHeight_;
    uint32_t glName_;
    bool disposed_ = false;
    float texCoordScaleU_ = 0, texCoordScaleV_ = 0;
    std::string sourcePath_;
    int32_t sourcePixelWidth_ = 0, sourcePixelHeight_ = 0;
};

}  // namespace Corbel::Framework::Graphics
