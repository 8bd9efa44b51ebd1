/*
 * Gives storage tests a private folder on disk, raw access to the files in it, and a way to make a
 * folder refuse writes. The fixture points the static KeyValueStore at a per-test folder before
 * initializing it, and the byte helpers let a test inspect or replace the files directly. A
 * LockedFolder made in a test body is destroyed before TearDown runs, so its lock is lifted by the
 * time the fixture deletes the folder.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Storage/KeyValueStore.h"

namespace StoreTest {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A fresh Documents folder per test, with the store pointed at it.
class StoreFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("zell-store-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The store's settings are static and outlive a test, so the path and the hook are both
        // reset before Initialize runs.
        Quenby::Storage::KeyValueStore::DocumentsPath = folder.string();
        Quenby::Storage::KeyValueStore::SetSaveStepHook(nullptr);
        Quenby::Storage::KeyValueStore::Initialize();
    }
    void TearDown() override {
        Quenby::Storage::KeyValueStore::SetSaveStepHook(nullptr);
        fs::remove_all(folder);
    }

    fs::path KeyFile() const { return folder / Quenby::Storage::KeyValueStore::KeyFileName; }
    fs::path ValueFile() const { return folder / Quenby::Storage::KeyValueStore::ValueFileName; }

    int DamagedCount() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().find(Quenby::Storage::KeyValueStore::DamagedSuffix) != std::string::npos) ++n;
        return n;
    }

    fs::path folder;
};

// A folder nothing can be written into while this lives: immutable (chattr +i, which holds for root too)
// and read-only. Where neither holds (no chattr, a file system without the flag) Writable() says so, and
// the test skips.
class LockedFolder {
public:
    explicit LockedFolder(fs::path path) : path_(std::move(path)) {
        fs::create_directories(path_);
        // The mode is changed before chattr +i, since an immutable folder refuses permission
        // changes. Unlock works in the reverse order.
        fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec);
        immutable_ = std::system(("chattr +i '" + path_.string() + "' 2>/dev/null").c_str()) == 0;
        const fs::path probe = path_ / ".probe";
        // Root is not held back by mode bits, so a real write attempt decides the answer.
        std::ofstream(probe) << "x";
        std::error_code error;
        writable_ = fs::exists(probe, error);
        fs::remove(probe, error);
    }
    ~LockedFolder() { Unlock(); }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    bool Writable() const { return writable_; }
    // May be called twice: once immutable_ is cleared, the destructor's call skips chattr and just
    // adds the owner bits again.
    void Unlock() {
        if (immutable_) std::system(("chattr -i '" + path_.string() + "' 2>/dev/null").c_str());
        immutable_ = false;
        std::error_code error;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
    }

private:
    fs::path path_;
    bool immutable_ = false;
    bool writable_ = true;
};

}  // namespace StoreTest
