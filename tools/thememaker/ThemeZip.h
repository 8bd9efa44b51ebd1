#pragma once
// Writes a zip archive of named entries with minizip (an entry name ending in "/" is a directory entry). The theme
// maker packs a theme folder with it; tests make archives of their own with it.
#include <string>
#include <utility>
#include <vector>

namespace ThemeZip {

bool Write(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);
// Every file under folder, as "root/relative/path", after a first directory entry "root/", in name order.
std::vector<std::pair<std::string, std::string>> FolderEntries(const std::string& folder, const std::string& root);

}  // namespace ThemeZip
