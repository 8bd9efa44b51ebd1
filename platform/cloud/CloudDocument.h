#pragma once
// A cloud document store over a local folder. The host's --cloud DIR is the one ubiquity container there is (any
// identifier but the two test containers resolves to it; without --cloud none does). A document is one file in
// that folder, written crash-safely. Conflict versions are files under ".versions/<name>/" beside it, each one
// version, its modification date the file's; another device or a test puts them there. A document is in conflict
// while any such version is unresolved, and posts "DocumentStateChanged" (the document as the sender) whenever its
// state changes. It does not sync anything anywhere, watch the folder or download on demand: a document sees the
// folder when it opens and when Refresh is called.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

inline constexpr const char* DocumentStateChangedNotification = "DocumentStateChanged";

enum DocumentState : uint32_t {
    DocumentStateNormal = 0,
    DocumentStateClosed = 1,
    DocumentStateInConflict = 2,
    DocumentStateSavingError = 4,
    DocumentStateEditingDisabled = 8,
};

struct CloudContainer {
    // An empty path: no container.
    static void SetFolder(const std::string& path);
    static std::string Folder();
    // The container's folder, or nothing ("test1" and "test3" never resolve here).
    static std::optional<std::string> UrlForUbiquityContainerIdentifier(const std::string& identifier);
};

struct FileVersion {
    std::string Url;
    int64_t ModificationDate = 0;  // nanoseconds of the file clock
    bool Resolved = false;
};

class CloudDocument {
public:
    // The shared records of a publisher's few games are kilobytes: a file past this is no document of theirs.
    static constexpr std::uint64_t MaxFileBytes = 16 << 20;

    explicit CloudDocument(std::string url) : url_(std::move(url)) {}
    CloudDocument(const CloudDocument&) = delete;
    CloudDocument& operator=(const CloudDocument&) = delete;

    const std::string& FileUrl() const { return url_; }
    uint32_t State() const { return state_; }

    // The file's contents, or nothing when it cannot be read (a first start before the file exists). Opening
    // leaves the closed state whatever the outcome.
    std::optional<std::string> Open();
    // Writes the whole file over the old one; false (the old file kept) when any step fails.
    bool SaveOverwrite(const std::string& contents);
    // Re-reads the versions folder (in conflict while any version is unresolved).
    void Refresh();
    // The stand-in's mark that another device is writing the document (editing disabled while set).
    void SetEditingDisabled(bool disabled);

    std::vector<FileVersion> UnresolvedConflictVersions() const;
    // Removes every version but the given one.
    void RemoveOtherVersions(const std::string& keepUrl);
    // Marks every remaining version resolved (its file is removed; the document leaves the conflict state).
    void MarkVersionsResolved();

private:
    std::string VersionsFolder() const;
    void SetState(uint32_t state);

    std::string url_;
    uint32_t state_ = DocumentStateClosed;
    bool editingDisabled_ = false;
};

// A metadata query for the documents of one name in the container: Start looks the folder up once and posts
// "MetadataQueryDidStart" and then "MetadataQueryDidFinish" (the query as the sender); its results are the matching
// files. Updates can be switched off and on again, but nothing watches the folder, so no update ever comes.
inline constexpr const char* MetadataQueryDidStartNotification = "MetadataQueryDidStart";
inline constexpr const char* MetadataQueryDidFinishNotification = "MetadataQueryDidFinish";

class MetadataQuery {
public:
    explicit MetadataQuery(std::string documentName) : name_(std::move(documentName)) {}
    // False (and nothing posted) without a container.
    bool Start();
    void Stop() { started_ = false; }
    bool IsStarted() const { return started_; }
    void DisableUpdates() { updatesEnabled_ = false; }
    void EnableUpdates() { updatesEnabled_ = true; }
    bool UpdatesEnabled() const { return updatesEnabled_; }
    const std::vector<std::string>& Results() const { return results_; }

private:
    std::string name_;
    std::vector<std::string> results_;
    bool started_ = false, updatesEnabled_ = true;
};

}  // namespace Platform
