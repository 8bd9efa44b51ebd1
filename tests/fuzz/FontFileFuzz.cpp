// The bitmap font file: read or refused with a content-load or duplicate-key error, then measured.
#include <sstream>

#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        Corbel::Framework::Graphics::SpriteFont font(nullptr, in, 1.0f, "fuzz font");
        (void)font.MeasureString("Zell 123\nwide line of text");
        (void)font.MeasureString(std::string_view(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64)));
    } catch (const Corbel::Framework::Exception&) {
    }
    return 0;
}
