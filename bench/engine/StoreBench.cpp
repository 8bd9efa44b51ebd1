// Saving and loading a store of 1,000 entries, beside writing and reading the same bytes raw.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/Storage/KeyValueStore.h"

using Quenby::Storage::KeyValueStore;
namespace fs = std::filesystem;

namespace {

fs::path Folder() {
    static fs::path folder = fs::temp_directory_path() / ("zell-bench-store-" + std::to_string(::getpid()));
    return folder;
}

void FillStore() {
    fs::remove_all(Folder());
    KeyValueStore::DocumentsPath = Folder().string();
    KeyValueStore::Initialize();
    for (int i = 0; i < 1000; ++i) {
        std::string key = "level." + std::to_string(i / 4) + ".item" + std::to_string(i % 4);
        switch (i % 4) {
        case 0: KeyValueStore::Set(key, i % 3 == 0); break;
        case 1: KeyValueStore::Set(key, int32_t(i * 37)); break;
        case 2: KeyValueStore::Set(key, float(i) * 0.125f); break;
        default: KeyValueStore::Set(key, Corbel::Framework::DateTime(2013, 1 + i % 12, 1 + i % 28)); break;
        }
    }
    KeyValueStore::Save();
}

std::vector<uint8_t> Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteSynced(const fs::path& p, const std::vector<uint8_t>& bytes) {
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
    ::fsync(fd);
    ::close(fd);
}

void StoreSave(benchmark::State& state) {
    FillStore();
    int32_t n = 0;
    for (auto _ : state) {
        KeyValueStore::Set("counter", ++n);
        KeyValueStore::Save();
    }
}
BENCHMARK(StoreSave)->Unit(benchmark::kMicrosecond);

// The same two files written in place with one flush each, no temporary files or renames.
void RawWriteBaseline(benchmark::State& state) {
    FillStore();
    auto keys = Slurp(Folder() / KeyValueStore::KeyFileName);
    auto values = Slurp(Folder() / KeyValueStore::ValueFileName);
    for (auto _ : state) {
        WriteSynced(Folder() / "raw.keys", keys);
        WriteSynced(Folder() / "raw.values", values);
    }
}
BENCHMARK(RawWriteBaseline)->Unit(benchmark::kMicrosecond);

void StoreLoad(benchmark::State& state) {
    FillStore();
    for (auto _ : state) {
        KeyValueStore::Initialize();
        benchmark::DoNotOptimize(KeyValueStore::Count());
    }
}
BENCHMARK(StoreLoad)->Unit(benchmark::kMicrosecond);

void RawReadBaseline(benchmark::State& state) {
    FillStore();
    for (auto _ : state) {
        auto keys = Slurp(Folder() / KeyValueStore::KeyFileName);
        auto values = Slurp(Folder() / KeyValueStore::ValueFileName);
        benchmark::DoNotOptimize(keys.data());
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(RawReadBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
