#pragma once
// The queue files of the fetch and post managers: an archive (VLArchive) whose root is an array of the archived
// forms of server data. The bytes are made on the main thread from the live objects; only writing them happens on
// a background thread, crash-safely (a temporary file renamed into place), one write at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sdk/protocol/VLAbstractServerData.h"

struct VLQueueFile {
    // At most 500 posts wait, each no larger than the server takes (256 KiB): a file past this is no queue of
    // this SDK's.
    static constexpr std::uint64_t MaxFileBytes = 128 << 20;

    static std::string path(const char* name);
    static std::string serialise(const std::vector<std::shared_ptr<VLAbstractServerData>>& objects);
    // Every entry that decodes into an object with a URL; nothing for a missing or damaged file. A damaged file,
    // or anything else in its place, is named and kept aside, so that the next write loses none of it.
    static std::optional<std::vector<std::shared_ptr<VLAbstractServerData>>> read(const std::string& path, size_t* dropped);
    // Whether bytes are a queue file that read takes (one it does not set aside).
    static bool takes(const std::string& bytes);
};

class VLBackgroundWriter {
public:
    ~VLBackgroundWriter() { join(); }
    // Waits for the previous write, then writes the bytes on a new thread.
    void write(const std::string& path, std::string bytes);
    // Writes at once on the calling thread (teardown).
    static bool writeNow(const std::string& path, const std::string& bytes);
    void join();
    bool running() const { return thread_.joinable(); }

private:
    std::thread thread_;
};
