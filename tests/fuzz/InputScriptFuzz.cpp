// The headless run's input script: a line it cannot read is an error naming it, never a crash.
#include <stdexcept>

#include "platform/host/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto script = Platform::InputScript::FromText(text, "fuzz", [](const std::string& k) { return k == "Left" || k == "A"; });
        for (int frame = 0; frame < 64; ++frame) (void)script.EventsForFrame(frame).size();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
