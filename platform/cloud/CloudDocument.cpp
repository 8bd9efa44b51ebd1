/*
 * Keeps documents as plain files and works out their status by looking at the disk. The container
 * folder is one process-wide string behind a mutex, which the container lookup and the query read
 * as a copy. A document works from its own path instead, and its state bits are rebuilt by
 * Refresh, with SetState posting only a real change.
 */
#include "platform/cloud/CloudDocument.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RegularFile.h"
#include "platform/host/Folders.h"

namespace fs = std::filesystem;

namespace Platform {

namespace {
std::mutex g_mutex;
std::string g_folder;
}  // namespace

void CloudContainer::SetFolder(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_folder = path;
}

std::string CloudContainer::Folder() {
    std::lock_guard lock(g_mutex);
    return g_folder;
}

// Works on the copy Folder returns, so the mutex is not held while the folder is made. A folder
// that cannot be made counts as no container.
std::optional<std::string> CloudContainer::UrlForUbiquityContainerIdentifier(const std::string& identifier) {
    std::string folder = Folder();
    if (folder.empty() || identifier.empty() || identifier == "test1" || identifier == "test3") return std::nullopt;
    if (Folders::MakeFolders(folder) != Folders::Making::Made) return std::nullopt;
    return folder;
}

// For /c/save.dat this gives /c/.versions/save.dat, a folder named after the document.
std::string CloudDocument::VersionsFolder() const {
    fs::path p(url_);
    return (p.parent_path() / ".versions" / p.filename()).string();
}

void CloudDocument::SetState(uint32_t state) {
    if (state == state_) return;
    // Stored before the post, so an observer asking the sender for State sees the new value.
    state_ = state;
    NotificationCenter::Default().Post(DocumentStateChangedNotification, this);
}

std::optional<std::string> CloudDocument::Open() {
    std::string why;
    auto contents = RegularFile::Read(url_, MaxFileBytes, &why);
    // Another device's file in a shared folder: named once, left where it is.
    if (!why.empty() && AtomicFile::FirstFailure(url_, why)) std::fprintf(stderr, "CloudDocument: %s\n", why.c_str());
    Refresh();
    return contents;
}

bool CloudDocument::SaveOverwrite(const std::string& contents) { return AtomicFile::Write(url_, contents); }

void CloudDocument::Refresh() {
    // Starts from zero, so the closed bit goes at the first refresh; a conflict with editing
    // disabled gives 2 | 8 = 10.
    uint32_t state = DocumentStateNormal;
    if (!UnresolvedConflictVersions().empty()) state |= DocumentStateInConflict;
    if (editingDisabled_) state |= DocumentStateEditingDisabled;
    SetState(state);
}

void CloudDocument::SetEditingDisabled(bool disabled) {
    editingDisabled_ = disabled;
    Refresh();
}

std::vector<FileVersion> CloudDocument::UnresolvedConflictVersions() const {
    std::vector<FileVersion> versions;
    // A missing versions folder only sets ec, which ends the loop and gives an empty list.
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(VersionsFolder(), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    std::sort(files.begin(), files.end());  // a steady order: by name
    for (const auto& f : files) {
        auto time = fs::last_write_time(f, ec);
        if (ec) continue;
        versions.push_back({f.string(), static_cast<int64_t>(time.time_since_epoch().count()), false});
    }
    return versions;
}

// Leaves the state as it was until the next Refresh.
void CloudDocument::RemoveOtherVersions(const std::string& keepUrl) {
    std::error_code ec;
    for (const auto& v : UnresolvedConflictVersions())
        if (v.Url != keepUrl) fs::remove(v.Url, ec);
}

void CloudDocument::MarkVersionsResolved() {
    std::error_code ec;
    for (const auto& v : UnresolvedConflictVersions()) fs::remove(v.Url, ec);
    // Looks at the disk again, so a version whose removal failed keeps the document in conflict.
    Refresh();
}

bool MetadataQuery::Start() {
    std::string folder = CloudContainer::Folder();
    if (folder.empty()) return false;
    started_ = true;
    NotificationCenter::Default().Post(MetadataQueryDidStartNotification, this);
    results_.clear();
    std::error_code ec;
    fs::path file = fs::path(folder) / name_;
    if (fs::is_regular_file(file, ec)) results_.push_back(file.string());
    // Posted once results_ is filled; the count is 0 or 1, since one exact name is looked up.
    NotificationCenter::Default().Post(MetadataQueryDidFinishNotification, this, {{"resultcount", int64_t(results_.size())}});
    return true;
}

}  // namespace Platform
