// Mutated store files must never crash the reader or stop a load.
#include <cstring>
#include <random>

#include "engine/Storage/StoreFileFormat.h"
#include "tests/engine/storage/StoreTestSupport.h"

using namespace Quenby::Storage;
namespace Format = Quenby::Storage::StoreFileFormat;
namespace fs = std::filesystem;

namespace {

// Damages valid key and value streams at random and feeds them to the format readers and to the
// store's load. SeedKeys and SeedValues build the intact streams, and Mutate returns a damaged
// copy. The first test requires that whatever a reader accepts survives another write and read;
// the second writes the streams to disk and requires that Initialize does not throw. Each test
// seeds its own generator with a constant, so a failing input number can be run again.
std::vector<uint8_t> SeedKeys() {
    // The 200-character key has a length above 127, which takes two bytes in the formatter's
    // length prefix; the empty key covers the other end.
    return Format::WriteStringList({"coins", "", "level.1.best", std::string(200, 'k'), "stars"});
}

std::vector<uint8_t> SeedValues() {
    // Two of the enumerations share a type and the third has another, so the stream holds both a
    // repeated and a separate type.
    std::vector<StoreValue> values{StoreValue(true),
                                   StoreValue(int32_t(-7)),
                                   StoreValue(int64_t(1) << 50),
                                   StoreValue(1.5f),
                                   StoreValue(2.25),
                                   StoreValue("text"),
                                   StoreValue(Corbel::Framework::DateTime(2012, 12, 24, 8, 0, 0)),
                                   StoreValue(EnumValue{"ZellCore.Cheat", 2}),
                                   StoreValue(EnumValue{"ZellCore.Cheat", 4}),
                                   StoreValue(EnumValue{"ZellCore.Other", 1})};
    std::vector<const StoreValue*> ptrs;
    for (const auto& v : values) ptrs.push_back(&v);
    return Format::WriteObjectList(ptrs);
}

// Works on its own copy and applies one to four edits. The loop stops once the bytes are empty,
// because pick divides by its argument and must not get zero.
std::vector<uint8_t> Mutate(std::vector<uint8_t> b, std::mt19937& rng) {
    auto pick = [&](size_t n) { return size_t(rng() % n); };
    int edits = 1 + int(pick(4));
    for (int e = 0; e < edits && !b.empty(); ++e) {
        switch (pick(6)) {
        case 0: b[pick(b.size())] ^= uint8_t(1u << pick(8)); break;
        case 1: b[pick(b.size())] = uint8_t(rng()); break;
        // The new size is below the old one, so this always shortens and may leave nothing.
        case 2: b.resize(pick(b.size())); break;
        // The extra position allows an insert after the last byte.
        case 3: b.insert(b.begin() + std::ptrdiff_t(pick(b.size() + 1)), uint8_t(rng())); break;
        case 4: b.erase(b.begin() + std::ptrdiff_t(pick(b.size()))); break;
        case 5: {
            // An extreme 32-bit field somewhere: lengths, counts and ids live in these.
            static const int32_t extremes[] = {0, -1, 1, 0x7FFFFFFF, int32_t(0x80000000), 0xFFFF, 255, 256};
            if (b.size() < 4) break;
            int32_t v = extremes[pick(std::size(extremes))];
            // A four-byte field can start at size - 3 places: in 10 bytes, at 0 to 6. memcpy is
            // used because the place need not be aligned for an int32_t.
            std::memcpy(b.data() + pick(b.size() - 3), &v, 4);
            break;
        }
        }
    }
    return b;
}

TEST(StoreReaderFuzz, MutatedStreamsAreRejectedOrReadConsistently) {
    std::mt19937 rng(20131);
    const auto keys = SeedKeys();
    const auto values = SeedValues();
    // If the intact seeds were rejected, the loop below would mostly test rejection.
    ASSERT_TRUE(Format::ReadStringList(keys).Ok());
    ASSERT_TRUE(Format::ReadObjectList(values).Ok());
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        auto k = Mutate(keys, rng);
        auto readKeys = Format::ReadStringList(k);
        if (readKeys.Ok()) {
            ++accepted;
            // Whatever is accepted writes back to a stream that reads the same.
            EXPECT_EQ(Format::ReadStringList(Format::WriteStringList(readKeys.Items)).Items, readKeys.Items);
        }
        auto v = Mutate(values, rng);
        auto readValues = Format::ReadObjectList(v);
        EXPECT_LE(readValues.Items.size(), 16u);  // nulls inside a mutated count are values
        if (readValues.Ok()) {
            std::vector<const StoreValue*> ptrs;
            for (const auto& x : readValues.Items) ptrs.push_back(&x);
            EXPECT_EQ(Format::ReadObjectList(Format::WriteObjectList(ptrs)).Items, readValues.Items);
        }
    }
    // Some mutations (the modification counter, string contents) are harmless.
    EXPECT_GT(accepted, 0);
}

class StoreLoadFuzz : public StoreTest::StoreFolder {};

TEST_F(StoreLoadFuzz, LoadingMutatedFilesNeverThrows) {
    std::mt19937 rng(77);
    for (int i = 0; i < 300; ++i) {
        // Removes the whole folder, so files set aside while loading one input cannot affect the
        // next.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // About half the rounds keep the keys intact, so damaged values are tried beside good keys
        // as well as beside damaged ones.
        StoreTest::WriteBytes(KeyFile(), rng() % 2 ? Mutate(SeedKeys(), rng) : SeedKeys());
        StoreTest::WriteBytes(ValueFile(), Mutate(SeedValues(), rng));
        ASSERT_NO_THROW(KeyValueStore::Initialize()) << "input " << i;
        // Five keys are seeded beside ten values: damage may lose entries but must not add any.
        EXPECT_LE(KeyValueStore::Count(), 5u);
    }
}

}  // namespace
