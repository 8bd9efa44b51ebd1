/*
 * Turns lists of server data into archive bytes and back, and puts those bytes on disk. serialise
 * makes the bytes from the live objects, VLBackgroundWriter writes them on its thread, and read
 * later rebuilds the objects from the file. serialise and read must agree on the entry keys. The
 * writing thread works on its own copies of path and bytes, so the objects may change while a
 * write runs.
 */
#include "sdk/network/VLQueueFile.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/host/Folders.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLArchive.h"
#include "sdk/protocol/VLProtocolFormat.h"

namespace F = VLProtocolFormat;

namespace {
// Written by serialise and looked up by read: with another key, read would find no class name in
// files already on disk.
constexpr const char* ClassKey = "class";
}

std::string VLQueueFile::path(const char* name) { return Platform::Folders::Documents() + "/" + name; }

// Keeps the order of the list; every pointer in it must be set. A part the object lacks gets no
// key at all, so read gives it back as absent and not as empty.
std::string VLQueueFile::serialise(const std::vector<std::shared_ptr<VLAbstractServerData>>& objects) {
    VLValue::Array entries;
    for (const auto& object : objects) {
        VLServerDataArchive a = object->encodeWithCoder();
        VLValue::Dictionary entry{{ClassKey, a.className}};
        if (a.envelope) entry[F::ArchiveEnvelopeKey] = *a.envelope;
        if (a.image) entry[F::ArchiveImageKey] = VLData{*a.image};
        if (a.postData) entry[F::ArchivePostDataKey] = VLData{*a.postData};
        entries.push_back(std::move(entry));
    }
    return VLArchive::archivedDataWithRootObject(VLValue(std::move(entries)));
}

// Makes the same two tests that decide whether read sets a file aside. The entries are not looked
// at, so an empty list passes, and so does one whose entries read would all drop.
bool VLQueueFile::takes(const std::string& bytes) {
    const auto root = VLArchive::unarchiveObjectWithData(bytes);
    return root && root->get<VLValue::Array>();
}

std::optional<std::vector<std::shared_ptr<VLAbstractServerData>>> VLQueueFile::read(const std::string& path, size_t* dropped) {
    // Zeroed before anything can fail, so the count is valid even when nothing is returned.
    if (dropped) *dropped = 0;
    std::string said;
    // The limit is 128 << 20 = 134217728 bytes; 500 posts of 256 KiB take 131072000, which leaves
    // 3145728 for envelopes and keys.
    auto bytes = Platform::AtomicFile::ReadKept(path, MaxFileBytes, &said);
    if (!said.empty()) VLLog("[VLQueueFile] %s", said.c_str());
    if (!bytes) return std::nullopt;
    auto root = VLArchive::unarchiveObjectWithData(*bytes);
    // Points into root, which must therefore outlive the loop below.
    const VLValue::Array* entries = root ? root->get<VLValue::Array>() : nullptr;
    if (!entries) {
        said = Platform::AtomicFile::SetAside(path, root ? "its root is not a list" : "not an archive");
        if (!said.empty()) VLLog("[VLQueueFile] %s", said.c_str());
        return std::nullopt;
    }
    std::vector<std::shared_ptr<VLAbstractServerData>> out;
    for (const VLValue& e : *entries) {
        const auto* d = e.get<VLValue::Dictionary>();
        std::shared_ptr<VLAbstractServerData> object;
        if (d) {
            // Takes a field stored either as text or as data; a value of another type counts as
            // absent.
            auto text = [&](const char* key) -> std::optional<std::string> {
                auto it = d->find(key);
                if (it == d->end()) return std::nullopt;
                if (const std::string* s = it->second.string()) return *s;
                if (const VLData* b = it->second.get<VLData>()) return b->bytes;
                return std::nullopt;
            };
            VLServerDataArchive a;
            a.className = text(ClassKey).value_or("");
            a.envelope = text(F::ArchiveEnvelopeKey);
            a.image = text(F::ArchiveImageKey);
            a.postData = text(F::ArchivePostDataKey);
            object = VLAbstractServerData::initWithCoder(a);
        }
        // An entry that does not decode, or names no URL, can never be sent or found again.
        if (!object || object->_url().empty() || object->_dataType() == 0) {
            if (dropped) ++*dropped;
            continue;
        }
        out.push_back(std::move(object));
    }
    return out;
}

void VLBackgroundWriter::write(const std::string& path, std::string bytes) {
    // The earlier thread must be joined first: assigning to a std::thread that is still joinable
    // ends the program. This can hold the caller up until the previous write is done.
    join();
    thread_ = std::thread([path, bytes = std::move(bytes)] { writeNow(path, bytes); });
}

// Mode 0600 lets only the file's owner read and write it. The background thread ignores the
// result, so there a failure shows only in the log.
bool VLBackgroundWriter::writeNow(const std::string& path, const std::string& bytes) {
    std::string why;
    if (Platform::AtomicFile::Write(path, bytes, 0600, &why)) return true;
    if (Platform::AtomicFile::FirstFailure(path, why)) VLLog("[VLQueueFile] %s", why.c_str());
    return false;
}

void VLBackgroundWriter::join() {
    // Joining a thread that was never started, or was joined already, would throw. Until this
    // runs, running() stays true even if the write has ended.
    if (thread_.joinable()) thread_.join();
}
