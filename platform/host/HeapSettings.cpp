#include "platform/host/HeapSettings.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Platform {

bool HeapSettings::ApplyForGame() {
#if defined(__GLIBC__)
    // Freed memory stays with the process up to 128 MiB; blocks under 32 MiB (glibc's largest threshold on 64-bit)
    // come from the heap; the heap grows 16 MiB at a time.
    bool applied = mallopt(M_TRIM_THRESHOLD, 128 << 20) == 1;
    applied = mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1 && applied;
    applied = mallopt(M_TOP_PAD, 16 << 20) == 1 && applied;
    return applied;
#else
    return false;
#endif
}

}  // namespace Platform
