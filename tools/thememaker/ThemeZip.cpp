/*
 * Builds a zip wholly in memory, then hands the finished bytes to the platform's file writer, so a
 * minizip failure is reported before the output path is touched. FolderEntries turns a folder into
 * name and content pairs, Archive feeds such pairs through minizip, and Write joins Archive to the
 * disk. The callbacks share one Memory, which lives for a single Archive call.
 */
#include "tools/thememaker/ThemeZip.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/foundation/RegularFile.h"
#include "platform/host/OutputFile.h"

namespace fs = std::filesystem;

namespace ThemeZip {
namespace {

// minizip's file operations over a string: the archive grows in memory, where minizip may seek back to fill in a
// header.
struct Memory {
    std::string bytes;
    size_t at = 0;
};

// The opaque pointer is Archive's Memory; returned as the stream, it reaches the later callbacks,
// and being non-null it tells minizip that the open succeeded.
voidpf Open(voidpf opaque, const void*, int) { return opaque; }
uLong Read(voidpf, voidpf, void*, uLong) { return 0; }
uLong WriteBytes(voidpf, voidpf stream, const void* data, uLong size) {
    auto* m = static_cast<Memory*>(stream);
    // Grows only past the end: with 100 bytes held and at = 14, a 12-byte write overwrites bytes
    // 14 to 25 and the size stays 100.
    if (m->bytes.size() < m->at + size) m->bytes.resize(m->at + size);
    std::memcpy(m->bytes.data() + m->at, data, size);
    m->at += size;
    return size;
}
ZPOS64_T Tell(voidpf, voidpf stream) { return static_cast<Memory*>(stream)->at; }
long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* m = static_cast<Memory*>(stream);
    const ZPOS64_T base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0 : origin == ZLIB_FILEFUNC_SEEK_CUR ? m->at : m->bytes.size();
    m->at = size_t(base + offset);
    return 0;
}
int Close(voidpf, voidpf) { return 0; }
int Error(voidpf, voidpf) { return 0; }

}  // namespace

std::optional<std::string> Archive(const std::vector<std::pair<std::string, std::string>>& entries) {
    Memory memory;
    zlib_filefunc64_def functions{Open, Read, WriteBytes, Tell, Seek, Close, Error, &memory};
    zipFile zip = zipOpen2_64("archive", APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip) return std::nullopt;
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
    // Closing writes the central directory, so it must come before the bytes are taken; it also
    // runs after a failed entry, to release minizip's handle.
    if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
    if (!ok) return std::nullopt;
    return std::move(memory.bytes);
}

bool Write(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries, std::string* why) {
    const std::optional<std::string> archive = Archive(entries);
    if (!archive) {
        if (why) *why = "the archive could not be made";
        return false;
    }
    return Platform::OutputFile::Write(path, *archive, why);
}

std::vector<std::pair<std::string, std::string>> FolderEntries(const std::string& folder, const std::string& root) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        // Subfolders get no entry of their own, so an empty one leaves no trace in the archive.
        if (e.is_directory()) continue;
        std::string why;
        std::optional<std::string> bytes = Platform::RegularFile::Read(e.path().string(), MostFileBytes, &why);
        if (!bytes) throw std::runtime_error(why.empty() ? "cannot read " + e.path().string() + ": " + std::strerror(ENOENT) : why);
        // With folder "in" and root "R", "in/img/a.png" becomes "R/img/a.png"; generic_string
        // gives forward slashes on every platform.
        entries.emplace_back(root + "/" + fs::relative(e.path(), folder).generic_string(), std::move(*bytes));
    }
    // Directory iteration order is unspecified; sorting keeps the archive's order repeatable.
    std::sort(entries.begin(), entries.end());
    entries.insert(entries.begin(), {root + "/", ""});
    return entries;
}

}  // namespace ThemeZip
