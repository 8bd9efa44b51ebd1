/*
 * Turns decoded images into OpenGL ES textures with power-of-two storage and can produce their
 * pixels again. Load decodes a file and passes it to FromImage, which asks ComputeLayout for the
 * sizes, has Compose write premultiplied pixels into one shared buffer, and uploads that buffer
 * while holding UploadLock. GetData decodes the source file afresh and runs the same ComputeLayout
 * and Compose, so its pixels match the uploaded ones as long as the file is unchanged. Creating
 * and disposing of textures needs a current GL context on the calling thread.
 */
#include "framework/graphics/Texture2D.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/core/Exceptions.h"
#include "platform/image/ImageDecoder.h"

namespace Corbel::Framework::Graphics {
namespace {

// The bit test passes powers of two through, and zero too. Others double up from 1: 300 gives 512.
int32_t PowerOfTwoAtLeast(int32_t n) {
    if ((n & (n - 1)) == 0) return n;
    int32_t p = 1;
    while (p < n) p *= 2;
    return p;
}

// Point sizes are truncated towards zero; sizes beyond int32 saturate.
int32_t TruncateSize(float points) {
    // Written as a negation so that NaN also gives 0.
    if (!(points > 0)) return 0;
    // This is the largest float below 2^31; converting a float beyond the int32 range would be
    // undefined.
    if (points >= 2147483520.0f) return INT32_MAX;
    return static_cast<int32_t>(points);
}

// The directory goes first, so a dot in a folder name cannot cut the result: "v1.2/logo" gives
// "logo", and "img/a.b.png" gives "a.b".
std::string StemOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

}  // namespace

std::mutex Texture2D::UploadLock;

// Allocated at the first call and reused from then on, so callers must hold UploadLock while they
// use it. UploadBufferSize has to cover the largest layout, MaxTextureSize x MaxTextureSize x 4
// bytes.
uint8_t* Texture2D::GetUploadBuffer() {
    static std::unique_ptr<uint8_t[]> buffer = std::make_unique<uint8_t[]>(UploadBufferSize);
    return buffer.get();
}

Texture2D::Layout Texture2D::ComputeLayout(float pointWidth, float pointHeight, int32_t pixelWidth,
                                           int32_t pixelHeight) {
    Layout l;
    l.Width = TruncateSize(pointWidth);
    l.Height = TruncateSize(pointHeight);
    l.PixelWidth = pixelWidth;
    l.PixelHeight = pixelHeight;
    l.TextureWidth = PowerOfTwoAtLeast(pixelWidth);
    l.TextureHeight = PowerOfTwoAtLeast(pixelHeight);
    // A side already at 1 stays 1, so a long thin image keeps a row (or column) and its scales stay finite.
    const auto half = [](int32_t side) { return std::max<int32_t>(side / 2, 1); };
    // Both sides halve together, even if just one is too large, which keeps the proportions; the
    // logical Width and Height stay as they are. With a limit of 2048, 3000 x 1000 pixels need
    // 4096 x 1024 storage, so one halving gives 1500 x 500 pixels in 2048 x 512.
    while (l.TextureWidth > MaxTextureSize || l.TextureHeight > MaxTextureSize) {
        l.TextureWidth = half(l.TextureWidth);
        l.TextureHeight = half(l.TextureHeight);
        l.PixelWidth = half(l.PixelWidth);
        l.PixelHeight = half(l.PixelHeight);
        ++l.Halvings;
    }
    return l;
}

// Writes only the layout's PixelWidth x PixelHeight area, at the given stride; padding to the
// right and below is the caller's to clear. An odd side loses its last row or column when halved:
// 1001 pixels become 500 blocks of 2.
void Texture2D::Compose(const Platform::DecodedImage& image, const Layout& layout, uint8_t* buffer, size_t stride) {
    const int factor = 1 << layout.Halvings;
    const uint8_t* src = image.Rgba.data();
    const size_t srcStride = static_cast<size_t>(image.PixelWidth) * 4;
    if (factor == 1 && layout.PixelWidth <= image.PixelWidth && layout.PixelHeight <= image.PixelHeight) {
        // Kept at full size: each stored pixel is its source pixel, premultiplied.
        for (int32_t y = 0; y < layout.PixelHeight; ++y) {
            const uint8_t* p = src + static_cast<size_t>(y) * srcStride;
            uint8_t* out = buffer + static_cast<size_t>(y) * stride;
            for (int32_t x = 0; x < layout.PixelWidth; ++x, p += 4, out += 4) {
                const uint32_t a = p[3];
                // Adding 127 rounds to nearest: 200 at alpha 128 is 25600, and 25727 / 255 gives
                // 100.
                out[0] = static_cast<uint8_t>((p[0] * a + 127) / 255);
                out[1] = static_cast<uint8_t>((p[1] * a + 127) / 255);
                out[2] = static_cast<uint8_t>((p[2] * a + 127) / 255);
                out[3] = static_cast<uint8_t>(a);
            }
        }
        return;
    }
    for (int32_t y = 0; y < layout.PixelHeight; ++y) {
        uint8_t* out = buffer + static_cast<size_t>(y) * stride;
        // A side kept at 1 has blocks reaching past the image; they average the pixels inside it.
        const int rows = std::min(factor, image.PixelHeight - y * factor);
        for (int32_t x = 0; x < layout.PixelWidth; ++x, out += 4) {
            // Each stored pixel averages its factor x factor block of premultiplied source pixels.
            const int columns = std::min(factor, image.PixelWidth - x * factor);
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < rows; ++dy) {
                const uint8_t* p = src + static_cast<size_t>(y * factor + dy) * srcStride + static_cast<size_t>(x) * factor * 4;
                for (int dx = 0; dx < columns; ++dx, p += 4) {
                    const uint32_t a = p[3];
                    // Premultiplying before summing keeps the colour of transparent pixels out of
                    // the average.
                    sum[0] += (p[0] * a + 127) / 255;
                    sum[1] += (p[1] * a + 127) / 255;
                    sum[2] += (p[2] * a + 127) / 255;
                    sum[3] += a;
                }
            }
            // Dividing by the pixels actually summed, not by factor squared, keeps cut-off blocks
            // from darkening. One opaque red pixel among four, the rest transparent, gives (255 +
            // 2) / 4 = 64 for both red and alpha.
            const uint32_t n = static_cast<uint32_t>(std::max(rows * columns, 1));
            for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
    }
}

std::shared_ptr<Texture2D> Texture2D::FromImage(const Platform::DecodedImage* image, const std::string& name) {
    if (!image) throw ArgumentNullException("image");
    const Layout l = ComputeLayout(image->PointWidth(), image->PointHeight(), image->PixelWidth, image->PixelHeight);
    GLuint glName = 0;
    {
        // The lock must span the upload as well as the composing, since GL reads the shared buffer
        // during glTexImage2D. It has its own copy once that call returns.
        std::lock_guard<std::mutex> lock(UploadLock);
        uint8_t* buffer = GetUploadBuffer();
        const size_t stride = static_cast<size_t>(l.TextureWidth) * 4;
        // The buffer still holds the previous image, whose pixels would otherwise fill the padding
        // and bleed into the edges under linear filtering.
        std::memset(buffer, 0, stride * l.TextureHeight);
        Compose(*image, l, buffer, stride);
        glGenTextures(1, &glName);
        glBindTexture(GL_TEXTURE_2D, glName);
        // GL's default minifying filter expects mipmaps; with none uploaded, the texture would be
        // incomplete and not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, l.TextureWidth, l.TextureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
    }
    return std::make_shared<Texture2D>(l.Width, l.Height, l.PixelWidth, l.PixelHeight, l.TextureWidth,
                                       l.TextureHeight, glName, name);
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path, const char* suffix) {
    Platform::DecodedImage image;
    // An image under one point wide or high has no logical size to map texture coordinates from.
    if (!Platform::ImageDecoder::DecodeFile(path, image, nullptr) || image.PointWidth() < 1.0f ||
        image.PointHeight() < 1.0f)
        throw Content::ContentLoadException("Failed to load " + path + suffix);
    auto texture = FromImage(&image, StemOf(path));
    // Only textures made through Load get a source path, and GetData throws without one.
    texture->sourcePath_ = path;
    texture->sourcePixelWidth_ = image.PixelWidth;
    texture->sourcePixelHeight_ = image.PixelHeight;
    return texture;
}

std::shared_ptr<Texture2D> Texture2D::FromFile(GraphicsDevice*, const std::string& path) {
    return Load(path, " as an image.");
}

std::shared_ptr<Texture2D> Texture2D::FromPath(GraphicsDevice*, const std::string& path) { return Load(path, "."); }

Texture2D::Texture2D(int32_t width, int32_t height, int32_t pixelWidth, int32_t pixelHeight, int32_t textureWidth,
                     int32_t textureHeight, uint32_t glName, std::string name)
    : Name(std::move(name)),
      width_(width),
      height_(height),
      pixelWidth_(pixelWidth),
      pixelHeight_(pixelHeight),
      textureWidth_(textureWidth),
      textureHeight_(textureHeight),
      glName_(glName) {
    UpdateTexCoordScale();
}

Texture2D::~Texture2D() { Dispose(); }

// The scales turn logical coordinates into storage coordinates. For 100 points, 200 pixels and 256
// texels, 200 / 100 / 256 maps the right edge, 100, to 0.78125, where the image ends and the
// padding starts. Both width_ and height_ must be nonzero.
void Texture2D::UpdateTexCoordScale() {
    texCoordScaleU_ = static_cast<float>(pixelWidth_) / static_cast<float>(width_) / static_cast<float>(textureWidth_);
    texCoordScaleV_ = static_cast<float>(pixelHeight_) / static_cast<float>(height_) / static_cast<float>(textureHeight_);
}

// Later calls do nothing, so the destructor can follow an explicit Dispose without deleting a name
// GL may have given to another texture.
void Texture2D::Dispose() {
    if (disposed_) return;
    disposed_ = true;
    if (glName_ != 0) {
        GLuint name = glName_;
        glDeleteTextures(1, &name);
    }
}

void Texture2D::GetData(std::vector<Color>& data) const {
    if (sourcePath_.empty()) throw InvalidOperationException("The texture was not made from an image file.");
    Platform::DecodedImage image;
    std::string reason;
    if (!Platform::ImageDecoder::DecodeFile(sourcePath_, image, &reason))
        throw InvalidOperationException("Cannot read the pixels of " + sourcePath_ + " again (" + reason + ")");
    const Layout l = ComputeLayout(image.PointWidth(), image.PointHeight(), image.PixelWidth, image.PixelHeight);
    // The sizes compared are those after halving, so the result has the same dimensions as the
    // stored image.
    if (l.PixelWidth != pixelWidth_ || l.PixelHeight != pixelHeight_)
        throw InvalidOperationException("The image " + sourcePath_ + " changed since the texture was made.");
    // A private buffer without padding needs no UploadLock, and its tight stride lets the loop
    // below index pixels in one run.
    std::vector<uint8_t> rgba(static_cast<size_t>(l.PixelWidth) * l.PixelHeight * 4);
    Compose(image, l, rgba.data(), static_cast<size_t>(l.PixelWidth) * 4);
    // The caller's vector is first touched here, so the failures above leave it as it was. It
    // receives premultiplied colours, row by row.
    data.resize(static_cast<size_t>(l.PixelWidth) * l.PixelHeight);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = Color(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]);
}

}  // namespace Corbel::Framework::Graphics
