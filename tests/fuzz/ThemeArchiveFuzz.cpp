// Any archive opens or fails cleanly, and extracting every entry it names writes only inside the destination.
#include <minizip/unzip.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sdk/core/VLLog.h"
#include "sdk/themes/VLZipArchive.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path work = [] {
        VLLogSink::Set([](const std::string&) {});
        fs::path p = fs::temp_directory_path() / ("theme-fuzz-" + std::to_string(getpid()));
        fs::create_directories(p);
        return p;
    }();
    fs::path archive = work / "input.zip", out = work / "out";
    fs::remove_all(out);
    fs::create_directories(out);
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::vector<std::string> names;
    if (unzFile z = unzOpen64(archive.c_str())) {
        for (int r = unzGoToFirstFile(z); r == UNZ_OK && names.size() < 64; r = unzGoToNextFile(z)) {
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
