#include "platform/image/ImageDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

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

bool TooLarge(uint64_t width, uint64_t height) { return width > 65536 || height > 65536 || width * height > MaxPixels; }

bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

bool DecodePng(const std::vector<uint8_t>& bytes, DecodedImage& image, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return Fail(error, std::string("bad PNG: ") + png.message);
    png.format = PNG_FORMAT_RGBA;
    if (png.width == 0 || png.height == 0 || TooLarge(png.width, png.height)) {
        png_image_free(&png);
        return Fail(error, "PNG has no usable size");
    }
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        std::string message = std::string("bad PNG: ") + png.message;
        png_image_free(&png);
        return Fail(error, message);
    }
    image.PixelWidth = static_cast<int>(png.width);
    image.PixelHeight = static_cast<int>(png.height);
    image.Rgba = std::move(rgba);
    return true;
}

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// No C++ objects with destructors may live between setjmp and longjmp here.
bool DecodeJpegInto(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgb, int& width, int& height,
                    char* message) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = JpegErrorExit;
    err.message[0] = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::strncpy(message, err.message, JMSG_LENGTH_MAX);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    if (width <= 0 || height <= 0 || TooLarge(uint64_t(width), uint64_t(height)) || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        std::strncpy(message, "JPEG has no usable size", JMSG_LENGTH_MAX);
        return false;
    }
    rgb.resize(static_cast<size_t>(width) * height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb.data() + static_cast<size_t>(info.output_scanline) * width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool DecodeJpeg(const std::vector<uint8_t>& bytes, DecodedImage& image, std::string* error) {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    char message[JMSG_LENGTH_MAX] = {};
    if (!DecodeJpegInto(bytes, rgb, width, height, message)) return Fail(error, std::string("bad JPEG: ") + message);
    image.PixelWidth = width;
    image.PixelHeight = height;
    image.Rgba.resize(static_cast<size_t>(width) * height * 4);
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
    if (!file) return Fail(error, "cannot open " + path);
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    static const uint8_t pngMagic[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    bool ok;
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngMagic, 8) == 0)
        ok = DecodePng(bytes, image, error);
    else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        ok = DecodeJpeg(bytes, image, error);
    else
        ok = Fail(error, "not a PNG or JPEG image");
    if (!ok) {
        image = DecodedImage{};
        return false;
    }
    image.Scale = ScaleForPath(path);
    return true;
}

}  // namespace Platform
