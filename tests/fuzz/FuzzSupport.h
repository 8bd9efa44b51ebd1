#pragma once
// Shared pieces of the fuzz targets: writing an input to a file a reader opens by name, splitting one
// input into several files, and a headless GL device with a content cache for readers that load textures.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZellFuzz {

// A folder of this process's own under the temporary folder.
inline const std::string& Scratch() {
    static const std::string path = [] {
        auto p = std::filesystem::temp_directory_path() / ("zell-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p.string();
    }();
    return path;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

inline void WriteFile(const std::string& path, std::string_view text) {
    WriteFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The parts of an input separated by lines of "--8<--": the seeds hold one part per file.
inline std::vector<std::string_view> Parts(const uint8_t* data, size_t size, size_t most) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    constexpr std::string_view cut = "\n--8<--\n";
    while (parts.size() + 1 < most) {
        size_t at = text.find(cut);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + cut.size());
    }
    parts.push_back(text);
    return parts;
}

}  // namespace ZellFuzz
