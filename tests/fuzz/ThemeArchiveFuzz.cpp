// Any archive opens or fails cleanly, and extracting every entry it names writes only inside the destination.
#include <minizip/unzip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sdk/core/VLLog.h"
#include "sdk/themes/VLZipArchive.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

// The entry names are listed with minizip itself, not with VLZipArchive, so the extractor is
// handed them as the archive spells them, parent folders and leading slashes included.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path work = [] {
        VLLogSink::Set([](const std::string&) {});
        return fs::path(ZellFuzz::Scratch()) / "theme";
    }();
    fs::path archive = work / "input.zip", out = work / "out";
    fs::remove_all(out);
    // Also makes the work folder, which the archive is written to next; out is removed first so
    // that one input's files are not still there for the next.
    fs::create_directories(out);
    ZellFuzz::WriteFile(archive.string(), data, size);
    std::vector<std::string> names;
    if (unzFile z = unzOpen64(archive.c_str())) {
        for (int r = unzGoToFirstFile(z); r == UNZ_OK && names.size() < 64; r = unzGoToNextFile(z)) {
            // Minizip ends a name with a zero only if it is shorter than the size passed, so a
            // name of 1024 bytes relies on the zeroed last byte.
            char name[1025] = {};
            if (unzGetCurrentFileInfo64(z, nullptr, name, sizeof name - 1, nullptr, 0, nullptr, 0) == UNZ_OK)
                names.push_back(name);
        }
        unzClose(z);
    }
    VLZipArchive zip;
    if (!zip.UnzipOpenFile(archive.string())) return 0;
    zip.rootDirectory();
    for (const auto& n : names) {
        zip.UnzipSpecifiedFile(n, out.string(), false);
        zip.readEntry(n, true);
    }
    // Nothing may land outside the destination.
    for (const auto& e : fs::directory_iterator(work))
        if (e.path() != archive && e.path() != out) std::abort();
    return 0;
}
