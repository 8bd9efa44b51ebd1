/*
 * Turns the bytes of a PNG or JPEG into RGBA8 pixels. DecodeFile reads the whole file and hands it
 * to DecodeBytes, which picks a decoder by the leading bytes and clears the image on failure. Each
 * format has an outer function that owns the buffers and words the error, and an inner one that
 * talks to the C library. Library errors leave the inner function by longjmp, which runs no
 * destructors, so the buffers must stay in the outer one. Sizes are checked from the header before
 * pixel memory is taken.
 */
#include "platform/image/ImageDecoder.h"

#include "platform/foundation/RegularFile.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

namespace Platform {
namespace {

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Larger images are refused before their pixels are allocated; a damaged header could ask for gigabytes.
constexpr uint64_t MaxPixels = uint64_t(1) << 26;

// The side checks come first and keep the product within 64 bits. MaxPixels is 67,108,864, so 8192
// x 8192 just passes and 8192 x 8193 is refused.
bool TooLarge(uint64_t width, uint64_t height) { return width > 65536 || height > 65536 || width * height > MaxPixels; }

// Whether a size is beyond what the caller takes; the reason goes into the message.
bool BeyondLimits(uint64_t width, uint64_t height, const ImageLimits& limits, char* message, size_t size) {
    // A limit of zero or less leaves that side unbounded; a picture exactly at the limit is taken.
    const bool wide = limits.MaxWidth > 0 && width > uint64_t(limits.MaxWidth);
    const bool tall = limits.MaxHeight > 0 && height > uint64_t(limits.MaxHeight);
    if (!wide && !tall) return false;
    std::snprintf(message, size, "picture of %llu x %llu is beyond the %d x %d taken", (unsigned long long)width,
                  (unsigned long long)height, limits.MaxWidth, limits.MaxHeight);
    return true;
}

// Returns false so that a caller can store the reason and leave in one statement; a null error
// pointer drops the reason.
bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// Deflate cannot expand data more than about 1032 times; a header claiming more pixels than that from the
// file's size is damaged.
constexpr uint64_t MaxDeflateRatio = 1032;

// A read position in bytes owned by the caller, which must outlive the decode. Offset never passes
// the size, so the subtraction in PngRead cannot wrap.
struct PngSource {
    const std::vector<uint8_t>* Bytes;
    size_t Offset;
};

void PngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding length to Offset, which could overflow.
    // png_error does not return, so the copy below is reached only with enough data.
    if (source->Bytes->size() - source->Offset < length) png_error(png, "file ends early");
    std::memcpy(out, source->Bytes->data() + source->Offset, length);
    source->Offset += length;
}

// The error pointer is the message buffer given to png_create_read_struct, and 200 is its size in
// DecodePng; change them together. libpng requires this handler not to return, hence the jump.
void PngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(text, 200, "%s", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Stored values, never gamma-converted: 16-bit samples keep their high byte (v * 257 reads as v). Rows go
// into rgba as they decode, so a damaged file stops before its claimed size is allocated. No C++ object
// with a destructor lives in this frame between setjmp and longjmp.
bool DecodePngInto(const std::vector<uint8_t>& bytes, const ImageLimits& limits, std::vector<uint8_t>& rgba,
                   std::vector<uint8_t>& row, uint32_t& width, uint32_t& height, char* message) {
    PngSource source{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, message, PngError, PngWarning);
    if (!png) {
        std::snprintf(message, 200, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Any later libpng error comes back here with the message already written by PngError. The
    // jump must be armed before the first read, and info may still be null when its own allocation
    // failed.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, PngRead);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    const int colour = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (BeyondLimits(width, height, limits, message, 200)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Bytes of one decompressed row, rounded up, plus the filter byte PNG puts before each row.
    // Ten 1-bit grey pixels take (10 + 7) / 8 + 1 = 3 bytes; 100 RGB pixels of 8 bits take 301.
    const uint64_t stored = (uint64_t(width) * png_get_channels(png, info) * uint64_t(depth) + 7) / 8 + 1;
    // TooLarge is tested before stored * height, which keeps that product from overflowing. A
    // 1000-byte file may claim at most 1,036,096 bytes of rows; the extra 4096 gives very small
    // files some room.
    if (width == 0 || height == 0 || TooLarge(width, height) || stored * height > MaxDeflateRatio * bytes.size() + 4096) {
        std::snprintf(message, 200, "PNG has no usable size");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // These steps bring every PNG colour type to four 8-bit channels. The filler adds an opaque
    // alpha only where the picture has none after the transparency step.
    if (depth == 16) png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Has to be requested before png_read_update_info, which fixes the row layout. It gives 7
    // passes for an interlaced picture and 1 otherwise.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t stride = size_t(width) * 4;
    // png_read_row writes as many bytes as libpng's own row size, so a mismatch with stride would
    // overrun the row buffers below.
    if (png_get_rowbytes(png, info) != stride) {
        std::snprintf(message, 200, "PNG pixel layout not supported");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Reserves at most 4 MiB up front, enough for 1024 x 1024; a larger picture grows as its rows
    // really arrive.
    rgba.reserve(std::min<size_t>(stride * height, size_t(1) << 22));
    if (interlaced) {
        // Every pass fills the whole image; the size check above bounds it by the file's data.
        rgba.assign(stride * height, 0);
        for (int pass = 0; pass < passes; ++pass)
            for (uint32_t y = 0; y < height; ++y) png_read_row(png, rgba.data() + stride * y, nullptr);
    } else {
        row.resize(stride);
        for (uint32_t y = 0; y < height; ++y) {
            png_read_row(png, row.data(), nullptr);
            rgba.insert(rgba.end(), row.begin(), row.end());
        }
    }
    // Reads on to the end chunk, so a file cut off after its last row still fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Owns the vectors so that they are freed normally after a longjmp inside DecodePngInto. The image
// is written only on success.
bool DecodePng(const std::vector<uint8_t>& bytes, const ImageLimits& limits, DecodedImage& image, std::string* error) {
    std::vector<uint8_t> rgba, row;
    uint32_t width = 0, height = 0;
    char message[200] = {};
    if (!DecodePngInto(bytes, limits, rgba, row, width, height, message)) {
        const std::string text = message;
        // Chosen by words in the message: "picture of 4000 x 10 is beyond the 2048 x 2048 taken"
        // stays as it is, while "file ends early" becomes "bad PNG: file ends early". Rewording a
        // message can change its prefix.
        const bool sized = text.find("size") != std::string::npos || text.find("beyond") != std::string::npos;
        return Fail(error, sized ? text : "bad PNG: " + text);
    }
    image.PixelWidth = static_cast<int>(width);
    image.PixelHeight = static_cast<int>(height);
    image.Rgba = std::move(rgba);
    return true;
}

// The manager must stay the first member: libjpeg knows only a pointer to it, and JpegErrorExit
// casts that back to the whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The text is formatted before the jump, while the library's error state is still at hand. libjpeg
// requires that this function does not return.
void JpegErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Nothing is written to standard error. Data that ends before the rows do (the file, or its scan before
// the next marker) is an error, not grey rows; other warnings are let pass.
void JpegMessage(j_common_ptr info, int level) {
    // A negative level marks a warning; trace messages have zero or more and are ignored.
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) JpegErrorExit(info);
}

// No C++ objects with destructors may live between setjmp and longjmp here.
bool DecodeJpegInto(const std::vector<uint8_t>& bytes, const ImageLimits& limits, std::vector<uint8_t>& rgb, int& width,
                    int& height, char* message) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = JpegErrorExit;
    err.manager.emit_message = JpegMessage;
    err.message[0] = 0;
    // Armed before jpeg_create_decompress, since that call can already fail. The message is copied
    // out because err ends with this frame.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::strncpy(message, err.message, JMSG_LENGTH_MAX);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (BeyondLimits(info.image_width, info.image_height, limits, message, JMSG_LENGTH_MAX)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // jpeg_read_header sets the default colour space, so the choice must come after it and before
    // jpeg_start_decompress.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    if (width <= 0 || height <= 0 || TooLarge(uint64_t(width), uint64_t(height)) || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        std::strncpy(message, "JPEG has no usable size", JMSG_LENGTH_MAX);
        return false;
    }
    // Rows are kept as they decode, so a damaged file stops before its claimed size is allocated.
    const size_t stride = static_cast<size_t>(width) * 3;
    rgb.reserve(std::min<size_t>(stride * height, size_t(1) << 22));
    while (info.output_scanline < info.output_height) {
        rgb.resize(rgb.size() + stride);
        // Taken after the resize, which may have moved the buffer.
        JSAMPROW row = rgb.data() + rgb.size() - stride;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) {
            jpeg_destroy_decompress(&info);
            std::strncpy(message, "JPEG rows missing", JMSG_LENGTH_MAX);
            return false;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool DecodeJpeg(const std::vector<uint8_t>& bytes, const ImageLimits& limits, DecodedImage& image, std::string* error) {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    char message[JMSG_LENGTH_MAX] = {};
    if (!DecodeJpegInto(bytes, limits, rgb, width, height, message)) {
        const std::string text = message;
        return Fail(error, text.find("beyond") != std::string::npos ? text : "bad JPEG: " + text);
    }
    image.PixelWidth = width;
    image.PixelHeight = height;
    image.Rgba.resize(static_cast<size_t>(width) * height * 4);
    // Widens three bytes to four with an opaque alpha: pixel 2 is read from bytes 6 to 8 and
    // written to 8 to 11.
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        image.Rgba[i * 4 + 0] = rgb[i * 3 + 0];
        image.Rgba[i * 4 + 1] = rgb[i * 3 + 1];
        image.Rgba[i * 4 + 2] = rgb[i * 3 + 2];
        image.Rgba[i * 4 + 3] = 255;
    }
    return true;
}

}  // namespace

float ImageDecoder::ScaleForPath(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    return stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0 ? 2.0f : 1.0f;
}

bool ImageDecoder::DecodeFile(const std::string& path, DecodedImage& image, std::string* error) {
    image = DecodedImage{};
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return Fail(error, "cannot open " + RegularFile::Quoted(path));
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    if (!DecodeBytes(bytes, image, error)) return false;
    // Set after DecodeBytes, which resets the image and with it the scale.
    image.Scale = ScaleForPath(path);
    return true;
}

bool ImageDecoder::DecodeBytes(const std::vector<uint8_t>& bytes, DecodedImage& image, std::string* error,
                               ImageLimits limits) {
    image = DecodedImage{};
    static const uint8_t pngMagic[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    bool ok;
    // The content decides, not the extension, so a JPEG named .png still decodes. The length tests
    // come first, so short or empty input is refused without reading past its end.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngMagic, 8) == 0)
        ok = DecodePng(bytes, limits, image, error);
    else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        ok = DecodeJpeg(bytes, limits, image, error);
    else
        ok = Fail(error, "not a PNG or JPEG image");
    if (!ok) {
        image = DecodedImage{};
        return false;
    }
    return true;
}

}  // namespace Platform
