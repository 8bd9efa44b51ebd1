/*
 * Converts between straight-alpha RGBA bytes and the premultiplied Cairo surface that an image
 * owns, and encodes that surface as PNG or JPEG. Decoded files and byte blocks both go through
 * FromRgba, which builds a new surface, while FromSurface shares one that exists already. Rgba
 * undoes the premultiplication, and JpegData starts from its result; PngData lets Cairo read the
 * surface directly.
 */
#include "platform/ui/Image.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>

#include "platform/image/ImageDecoder.h"

namespace Platform::UI {

namespace {

// Straight RGBA to premultiplied native-endian ARGB32.
uint32_t Premultiply(const uint8_t* p) {
    // Adding 127 before the division rounds to nearest: a red of 200 at alpha 128 gives (25600 +
    // 127) / 255 = 100. No colour part can exceed alpha, as the premultiplied format requires.
    const uint32_t a = p[3];
    auto m = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (m(p[0]) << 16) | (m(p[1]) << 8) | m(p[2]);
}

// The manager must stay the first member: libjpeg hands back a pointer to it, which the error
// handler casts to the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

}  // namespace

// Takes over one reference on the surface, given up in the destructor. A scale that is not above
// zero becomes 1, since GetSize divides by it.
Image::Image(cairo_surface_t* surface, float scale)
    : surface_(surface), scale_(scale > 0 ? scale : 1.0f), pixelWidth_(cairo_image_surface_get_width(surface)),
      pixelHeight_(cairo_image_surface_get_height(surface)) {}

Image::~Image() { cairo_surface_destroy(surface_); }

std::shared_ptr<Image> Image::FromRgba(int w, int h, const uint8_t* rgba, float scale) {
    if (w <= 0 || h <= 0 || !rgba) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo reports failure through an error surface, not a null pointer, and that object is
    // destroyed as well.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        // Rows start a stride apart, as Cairo lays them out, while the source rows are packed at w
        // * 4 bytes.
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) row[x] = Premultiply(rgba + (size_t(y) * w + x) * 4);
    }
    // Tells Cairo that the pixels were changed behind its back, the counterpart of the flush
    // above.
    cairo_surface_mark_dirty(s);
    return std::shared_ptr<Image>(new Image(s, scale));
}

std::shared_ptr<Image> Image::FromSurface(cairo_surface_t* surface, float scale) {
    // Other surface types are refused because size and pixels are read through the image-surface
    // calls.
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
    return std::shared_ptr<Image>(new Image(cairo_surface_reference(surface), scale));
}

std::shared_ptr<Image> Image::FromFile(const std::string& path) {
    DecodedImage decoded;
    if (!ImageDecoder::DecodeFile(path, decoded, nullptr)) return nullptr;
    return FromRgba(decoded.PixelWidth, decoded.PixelHeight, decoded.Rgba.data(), decoded.Scale);
}

std::shared_ptr<Image> Image::FromData(const std::vector<uint8_t>& bytes, float scale) {
    DecodedImage decoded;
    if (!ImageDecoder::DecodeBytes(bytes, decoded, nullptr)) return nullptr;
    return FromRgba(decoded.PixelWidth, decoded.PixelHeight, decoded.Rgba.data(), scale);
}

std::vector<uint8_t> Image::Rgba() const {
    std::vector<uint8_t> out(size_t(pixelWidth_) * pixelHeight_ * 4);
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < pixelHeight_; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < pixelWidth_; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint8_t* o = &out[(size_t(y) * pixelWidth_ + x) * 4];
            // Rounds to nearest and avoids dividing by a zero alpha. Precision lost earlier stays
            // lost: a stored 100 at alpha 128 gives (25500 + 64) / 128 = 199, where 200 went in.
            auto un = [a](uint32_t c) { return uint8_t(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
            o[0] = un((p >> 16) & 255), o[1] = un((p >> 8) & 255), o[2] = un(p & 255), o[3] = uint8_t(a);
        }
    }
    return out;
}

std::vector<uint8_t> Image::PngData() const {
    std::vector<uint8_t> out;
    auto write = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* v = static_cast<std::vector<uint8_t>*>(closure);
        v->insert(v->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    // Cairo delivers the file in pieces, so a failure midway would otherwise leave a truncated PNG
    // in the result.
    if (cairo_surface_write_to_png_stream(surface_, write, &out) != CAIRO_STATUS_SUCCESS) out.clear();
    return out;
}

std::vector<uint8_t> Image::JpegData(float quality) const {
    const std::vector<uint8_t> rgba = Rgba();
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    // libjpeg's default handler ends the process; this one jumps back to the setjmp below, which
    // cleans up and returns an empty result.
    error.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Built before setjmp, like the pixel copy, so that a jump back skips no constructor or
    // destructor.
    std::vector<uint8_t> row(size_t(pixelWidth_) * 3);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(pixelWidth_);
    info.image_height = JDIMENSION(pixelHeight_);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // A quality of 0.85 becomes 85; values outside 0 to 1 end at 0 or 100.
    jpeg_set_quality(&info, std::clamp(int(quality * 100.0f + 0.5f), 0, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which is both the row index and the loop's end
    // condition.
    while (info.next_scanline < info.image_height) {
        const uint8_t* src = &rgba[size_t(info.next_scanline) * pixelWidth_ * 4];
        // Transparent parts come out on white, as the platform flattens them.
        for (int x = 0; x < pixelWidth_; ++x)
            for (int c = 0; c < 3; ++c)
                row[size_t(x) * 3 + c] = uint8_t((src[x * 4 + c] * src[x * 4 + 3] + 255 * (255 - src[x * 4 + 3]) + 127) / 255);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer was allocated by libjpeg for jpeg_mem_dest and is the caller's to free, hence the
    // copy.
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

}  // namespace Platform::UI
