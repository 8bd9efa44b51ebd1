// The image decoder (PNG and JPEG) on a file of the input's bytes: refused with a reason or decoded to
// exactly width x height pixels.
#include <cstdlib>

#include "platform/image/ImageDecoder.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the name the decoder sees; the rest is the file.
    if (size < 1) return 0;
    static const char* const names[] = {"image.png", "image.jpg", "image@2x.png", "image.jpeg"};
    const std::string path = ZellFuzz::Scratch() + "/" + names[data[0] % 4];
    ZellFuzz::WriteFile(path, data + 1, size - 1);
    Platform::DecodedImage image;
    std::string error;
    if (Platform::ImageDecoder::DecodeFile(path, image, &error)) {
        if (image.PixelWidth <= 0 || image.PixelHeight <= 0 ||
            image.Rgba.size() != size_t(image.PixelWidth) * size_t(image.PixelHeight) * 4)
            std::abort();
    }
    return 0;
}
