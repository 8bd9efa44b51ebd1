#pragma once
// The game's heap. By default glibc hands freed memory back to the system above a small threshold and serves large
// blocks from fresh mappings, so each level or store load, which builds a large graph and frees it, pays for new
// pages again. The game keeps freed memory for reuse instead: a level load and a store load take less than half
// the time, and frames are as before. The benchmarks' main applies the same settings, so that they measure the
// game's heap.
namespace Platform {

class HeapSettings {
public:
    // Applies the game's settings, first thing in main; false when the allocator refused one (the run goes on with
    // what it has).
    static bool ApplyForGame();
};

}  // namespace Platform
