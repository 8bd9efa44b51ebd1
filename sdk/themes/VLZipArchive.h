#pragma once
// The theme archive over minizip: locating and extracting one entry, and the archive's root directory. An entry
// is written only under the destination folder: names that are absolute, carry a drive letter, a ".." part or a
// control character are refused, and so are entries larger than MaxEntryBytes. An entry is written to a temporary
// file beside its target and renamed into place only when all of it was read, so a truncated or damaged archive
// leaves no half-extracted file. An archive of more than MaxEntries entries is refused whole.
#include <cstdint>
#include <optional>
#include <string>

class VLZipArchive {
public:
    static constexpr uint64_t MaxEntryBytes = uint64_t(16) << 20;
    // A theme is a hundred-odd pictures and descriptions; each look-up of a name walks the entries.
    static constexpr uint64_t MaxEntries = 4096;

    VLZipArchive() = default;
    ~VLZipArchive();
    VLZipArchive(const VLZipArchive&) = delete;
    VLZipArchive& operator=(const VLZipArchive&) = delete;

    // Opens a regular file of at most MaxEntries entries; false (why, when given, saying so) for anything else.
    bool UnzipOpenFile(const std::string& path, std::string* why = nullptr);
    void UnzipCloseFile();
    bool isOpen() const { return zip_ != nullptr; }

    bool UnzipSpecifiedFile(const std::string& entry, const std::string& destination, bool caseSensitive);
    // The whole of one entry, or nothing (missing, refused, too large or damaged).
    std::optional<std::string> readEntry(const std::string& entry, bool caseSensitive);
    // The first entry's name without its trailing "/" or "\" when it is a directory entry, else "".
    std::string rootDirectory();
    // The root directory a first entry of this name gives: its name with every "/" and "\" left out when it is a
    // directory entry and the rest is a safe entry name, else "" (no root: theme files are looked for at the top).
    static std::string rootDirectoryOf(const std::string& firstEntry);
    // Whether an archive packed under this root (a first entry ROOT/, then ROOT/P for each theme file P) is read
    // with this root, so that its files are found: one folder name, with no "/" or "\", that is a safe entry name.
    static bool isUsableRootDirectory(const std::string& root);

    // An entry name that stays inside the folder it is extracted to ("\" counts as "/").
    static bool isSafeEntryName(const std::string& name);

private:
    // Opens the located current entry and reads it whole; false on any failure.
    bool readCurrent(std::string& name, std::string& bytes, uint32_t& dosDate, bool& directory);

    void* zip_ = nullptr;
};
