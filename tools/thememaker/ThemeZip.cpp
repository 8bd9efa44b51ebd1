#include "tools/thememaker/ThemeZip.h"

#include <minizip/zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace ThemeZip {

bool Write(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const auto& [name, bytes] : entries) {
        zip_fileinfo info{};
        info.dosDate = 0x42A10000;  // a fixed date keeps the archive the same from build to build
        if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0) != ZIP_OK) {
            ok = false;
            break;
        }
        if (!bytes.empty() && zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size())) != ZIP_OK) ok = false;
        zipCloseFileInZip(zip);
    }
    if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
    return ok;
}

std::vector<std::pair<std::string, std::string>> FolderEntries(const std::string& folder, const std::string& root) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        entries.emplace_back(root + "/" + fs::relative(e.path(), folder).generic_string(), bytes.str());
    }
    std::sort(entries.begin(), entries.end());
    entries.insert(entries.begin(), {root + "/", ""});
    return entries;
}

}  // namespace ThemeZip
