// Saving and loading a store of 1,000 entries, beside writing the same bytes raw and reading them with a plain
// reader of the files' format that takes just what this store holds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>
#include <variant>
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

// A plain reader of the two lists as this store writes them: the stream's header, the list object, its array,
// then each element in place (a string, a boxed primitive, a run of nulls) up to the stream's end.
using PlainValue = std::variant<std::monostate, bool, int32_t, float, int64_t, std::string>;

class PlainReader {
public:
    explicit PlainReader(const std::vector<uint8_t>& bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    std::vector<PlainValue> Elements() {
        Skip(17);  // header: record type, four 32-bit fields
        // The list: record type, id, type name, three member names, their types, _items as a reference, _size
        // and _version.
        Skip(5);
        Text();
        const int32_t members = I32();
        for (int32_t i = 0; i < members; ++i) Text();
        Skip(size_t(members) + 2 + 5);
        const int32_t size = I32();
        Skip(4 + 5);  // _version; the array's record type and id
        const int32_t capacity = I32();
        std::vector<PlainValue> items;
        items.reserve(size_t(capacity));
        while (p_ < end_) {
            switch (*p_++) {
            case 6: Skip(4); items.emplace_back(Text()); break;  // a string
            case 8: items.push_back(Primitive()); break;
            case 10: items.emplace_back(); break;
            case 13: items.resize(items.size() + *p_++); break;
            case 14: items.resize(items.size() + size_t(I32())); break;
            case 11: items.resize(size_t(size)); return items;  // the stream's end
            default: std::abort();
            }
        }
        std::abort();
    }

private:
    void Skip(size_t n) { p_ += n; }
    int32_t I32() {
        int32_t v;
        std::memcpy(&v, p_, 4);
        p_ += 4;
        return v;
    }
    std::string Text() {
        size_t n = 0;
        for (int shift = 0;; shift += 7) {
            const uint8_t b = *p_++;
            n |= size_t(b & 0x7f) << shift;
            if (!(b & 0x80)) break;
        }
        std::string s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return s;
    }
    PlainValue Primitive() {
        switch (*p_++) {
        case 1: return *p_++ != 0;
        case 8: return I32();
        case 11: {
            float f;
            std::memcpy(&f, p_, 4);
            p_ += 4;
            return f;
        }
        case 13: {  // a date: ticks and kind
            int64_t t;
            std::memcpy(&t, p_, 8);
            p_ += 8;
            return t;
        }
        default: std::abort();
        }
    }
    const uint8_t* p_;
    const uint8_t* end_;
};

// The same files read and parsed by the plain reader into entries and an index by key, as the store keeps them.
void PlainReadBaseline(benchmark::State& state) {
    FillStore();
    for (auto _ : state) {
        auto keys = PlainReader(Slurp(Folder() / KeyValueStore::KeyFileName)).Elements();
        auto values = PlainReader(Slurp(Folder() / KeyValueStore::ValueFileName)).Elements();
        std::vector<std::pair<std::string, PlainValue>> entries;
        std::unordered_map<std::string, size_t> index;
        entries.reserve(keys.size());
        for (size_t i = 0; i < keys.size() && i < values.size(); ++i) {
            auto& key = std::get<std::string>(keys[i]);
            index.emplace(key, entries.size());
            entries.emplace_back(std::move(key), std::move(values[i]));
        }
        benchmark::DoNotOptimize(entries.data());
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(PlainReadBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
