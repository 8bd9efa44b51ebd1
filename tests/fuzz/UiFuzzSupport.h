#pragma once
// Shared pieces of the fuzz targets that drive the SDK's UI: the input read as a stream of bytes, and the main
// run loop run on the virtual clock for a while.
#include <cstddef>
#include <cstdint>

#include "platform/host/RunLoop.h"

namespace ZellFuzz {

// The input, a byte at a time; past its end every byte is 0.
struct Bytes {
    const uint8_t* data;
    size_t size, at = 0;
    bool more() const { return at < size; }
    uint8_t next() { return at < size ? data[at++] : 0; }
};

// Runs the main run loop until the ticks have gone by (or nothing is left to run).
inline void RunFor(int64_t ticks) {
    auto& loop = Platform::RunLoop::Main();
    bool done = false;
    loop.PerformAfter(ticks, [&] { done = true; });
    while (!done && loop.RunOne()) {
    }
}

}  // namespace ZellFuzz
