// Any Set-Cookie header gives an acceptable cookie or none, never a crash, and an accepted cookie stays within
// the answering host.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sdk/core/VLLog.h"
#include "sdk/network/VLSetCookie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        VLLogSink::Set([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    std::string header(reinterpret_cast<const char*>(data), size);
    auto cookie = VLSetCookie::parse(header, "https://a.example.com/lite/x.cuid", 1.4e9);
    if (cookie) {
        const std::string d = cookie->domain();
        if (d != "a.example.com" && d != ".a.example.com" && d != ".example.com" && d != ".com") std::abort();
        if (cookie->name().find_first_of("\r\n;") != std::string::npos) std::abort();
    }
    return 0;
}
