// Store files written by the platform's own binary formatter (shared/fixtures/store-peer, beside the
// source tree) load exactly, and what the store writes back from them loads the same again.
#include <cstdlib>
#include <sstream>

#include "engine/Storage/StoreFileFormat.h"
#include "tests/engine/storage/StoreTestSupport.h"

using namespace Quenby::Storage;
namespace Format = Quenby::Storage::StoreFileFormat;
namespace fs = std::filesystem;

namespace {

// Takes each fixture folder through the key-value store and compares the result with the folder's
// expected.tsv. ReadExpected and Parse turn that table into typed values, the key and value files
// are copied into the test's own folder, and ExpectStore checks what Initialize loaded, once from
// the copies and once after a save. The store is used without an instance, so the files must be in
// place before each Initialize. The last test reads the same files through the format functions
// alone, which tells a format error from a store error.
fs::path PeerFolder() { return fs::path(ZELL_SOURCE_DIR) / ".." / "shared" / "fixtures" / "store-peer"; }

struct Expected {
    std::string Key;
    StoreValue Value;
};

// "\"text\"" to text.
std::string Unquote(const std::string& s) {
    // The length check comes first because a lone quote is both front and back, and size() - 2
    // would then wrap around to a huge length.
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') throw std::runtime_error("not a quoted text: " + s);
    return s.substr(1, s.size() - 2);
}

// The pairs of "(a, b), (c, d)" or "(empty)".
std::vector<std::pair<std::string, std::string>> Pairs(const std::string& text) {
    // Each round takes one bracketed pair. For (12, "a"), (7, "b") the first round finds brackets
    // at 0 and 8, splits 12 from "a", and goes on at 9, where the search for the next '(' skips
    // the separator. Texts must not hold ')', and the first of a pair must not hold a comma and
    // space.
    std::vector<std::pair<std::string, std::string>> pairs;
    if (text == "(empty)") return pairs;
    size_t at = 0;
    while (at < text.size()) {
        size_t open = text.find('(', at);
        if (open == std::string::npos) break;
        size_t close = text.find(')', open);
        std::string inside = text.substr(open + 1, close - open - 1);
        size_t comma = inside.find(", ");
        pairs.emplace_back(inside.substr(0, comma), inside.substr(comma + 2));
        at = close + 1;
    }
    return pairs;
}

// Numbers that do not parse throw from the standard conversions and an unknown kind throws at the
// end, so a bad table fails the test instead of passing unnoticed. For bool, any text but
// lower-case true counts as false.
StoreValue Parse(const std::string& kind, const std::string& value) {
    if (kind == "str") return StoreValue(Unquote(value));
    if (kind == "i32") return StoreValue(int32_t(std::stol(value)));
    if (kind == "i64") return StoreValue(int64_t(std::stoll(value)));
    if (kind == "bool") return StoreValue(value == "true");
    if (kind == "null") return StoreValue::Null();
    if (kind == "enum") {
        // The number follows the last space: "A.Mode 3" gives the type A.Mode and the value 3.
        size_t space = value.rfind(' ');
        return StoreValue(EnumValue{value.substr(0, space), int32_t(std::stol(value.substr(space + 1))), ""});
    }
    if (kind == "queue of (int64, string) pairs") {
        Int64StringQueue q;
        for (auto& [k, v] : Pairs(value)) q.Enqueue(std::stoll(k), Unquote(v));
        return StoreValue(q);
    }
    if (kind == "queue of (string, float) pairs") {
        StringSingleQueue q;
        for (auto& [k, v] : Pairs(value)) q.Enqueue(Unquote(k), std::stof(v));
        return StoreValue(q);
    }
    throw std::runtime_error("unknown kind in expected.tsv: " + kind);
}

// A file that cannot be opened yields no rows, so callers must check for an empty result.
std::vector<Expected> ReadExpected(const fs::path& file) {
    std::ifstream in(file);
    std::vector<Expected> rows;
    std::string line;
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream cols(line);
        std::string key, kind, value;
        std::getline(cols, key, '\t');
        std::getline(cols, kind, '\t');
        // Read without the tab delimiter, so the value column runs to the end of the line and may
        // hold tabs itself.
        std::getline(cols, value);
        rows.push_back({key, Parse(kind, value)});
    }
    return rows;
}

std::vector<std::string> Cases() {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a missing folder gives an empty list instead of an exception.
    for (const auto& e : fs::directory_iterator(PeerFolder(), ec))
        if (e.is_directory()) names.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting makes the cases run in the same order everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

class PeerFilesTest : public StoreTest::StoreFolder {
protected:
    // The base set-up runs before the skip because TearDown still follows a skipped SetUp.
    void SetUp() override {
        StoreTest::StoreFolder::SetUp();
        if (!fs::is_directory(PeerFolder()))
            GTEST_SKIP() << "no peer fixtures at " << PeerFolder() << " (the shared folder beside the source tree)";
    }

    // Compares the whole key list first, so an extra key or a changed order fails too. An ASSERT
    // in here leaves only this helper, and the calling test goes on.
    void ExpectStore(const std::vector<Expected>& expected) {
        std::vector<std::string> keys;
        for (const auto& e : expected) keys.push_back(e.Key);
        EXPECT_EQ(KeyValueStore::Keys(), keys);
        for (const auto& e : expected) {
            ASSERT_TRUE(KeyValueStore::ContainsKey(e.Key)) << e.Key;
            EXPECT_TRUE(KeyValueStore::Get(e.Key) == e.Value) << e.Key << " differs (kind " << int(KeyValueStore::Get(e.Key).Kind())
                                                             << ", expected kind " << int(e.Value.Kind()) << ")";
        }
    }
};

TEST_F(PeerFilesTest, EveryCaseLoadsExactlyAndWritesBackAPairThatLoadsTheSame) {
    auto cases = Cases();
    // Without a fixed count the loop would pass on an empty or partly copied fixture folder. It
    // has to change when a case is added.
    ASSERT_EQ(cases.size(), 4u);
    for (const auto& name : cases) {
        SCOPED_TRACE(name);
        fs::path from = PeerFolder() / name;
        auto expected = ReadExpected(from / "expected.tsv");
        ASSERT_FALSE(expected.empty());
        // Cleared for each case, since copy_file fails when the target already exists.
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy_file(from / KeyValueStore::KeyFileName, KeyFile());
        fs::copy_file(from / KeyValueStore::ValueFileName, ValueFile());

        KeyValueStore::Initialize();
        EXPECT_EQ(DamagedCount(), 0);
        // An exact load needs no repair, so nothing may be waiting to be saved.
        EXPECT_FALSE(KeyValueStore::IsDirty());
        ExpectStore(expected);

        // Written back (a change makes the store save) and read again.
        KeyValueStore::Set("~probe", int32_t(1));
        // Removing the probe brings the contents back to the fixture's, so the same expected rows
        // serve for the second check, while the store stays dirty.
        KeyValueStore::Remove("~probe");
        ASSERT_TRUE(KeyValueStore::IsDirty());
        KeyValueStore::Save();
        EXPECT_FALSE(KeyValueStore::IsDirty());
        KeyValueStore::Initialize();
        EXPECT_EQ(DamagedCount(), 0);
        ExpectStore(expected);
    }
}

TEST_F(PeerFilesTest, TheFormatReadsThePeerStreamsWithoutError) {
    for (const auto& name : Cases()) {
        SCOPED_TRACE(name);
        auto keys = Format::ReadStringList(StoreTest::ReadBytes(PeerFolder() / name / KeyValueStore::KeyFileName));
        auto values = Format::ReadObjectList(StoreTest::ReadBytes(PeerFolder() / name / KeyValueStore::ValueFileName));
        EXPECT_TRUE(keys.Ok()) << keys.Error;
        EXPECT_TRUE(values.Ok()) << values.Error;
        EXPECT_EQ(keys.Items.size(), values.Items.size());
    }
}

}  // namespace
