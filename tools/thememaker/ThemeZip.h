#pragma once
// Writes a zip archive of named entries with minizip (an entry name ending in "/" is a directory entry). The theme
// maker packs a theme folder with it; tests make archives of their own with it. The archive is made in memory and
// written as every output is (Platform::OutputFile).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ThemeZip {

// The archive's bytes, or nothing when minizip fails.
std::optional<std::string> Archive(const std::vector<std::pair<std::string, std::string>>& entries);
// The archive written at path; false with why.
bool Write(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
           std::string* why = nullptr);
// A theme file larger than any a theme holds (the sample theme's largest picture is about 40 kB).
inline constexpr std::uint64_t MostFileBytes = 16u << 20;
// Every file under folder, as "root/relative/path", after a first directory entry "root/", in name order. A file
// that is not a regular one (a FIFO, a device) or is over MostFileBytes is refused: std::runtime_error names it.
std::vector<std::pair<std::string, std::string>> FolderEntries(const std::string& folder, const std::string& root);

}  // namespace ThemeZip
