// The value kinds beyond the primitives: null, the two queues of pairs, enumerations of other
// library versions and libraries; and the stream layout the formatter itself uses.
#include "engine/Storage/StoreFileFormat.h"
#include "tests/engine/storage/StoreTestSupport.h"

using namespace Quenby::Storage;
namespace Format = Quenby::Storage::StoreFileFormat;

namespace {

// Builds lists of values, writes them to bytes with the format functions and reads them back,
// checking both the values and, by searching the bytes for names, how often something is written.
// Most tests go through Write, RoundTrip and ExpectSame and leave the store alone; one saves
// queues through the store in a temporary folder. Registering an enumeration type changes state
// shared by the whole process, so the test that does so must not reuse a name.
std::vector<uint8_t> Write(const std::vector<StoreValue>& values) {
    std::vector<const StoreValue*> ptrs;
    // The pointers borrow from the caller's vector, which outlives the write.
    for (const auto& v : values) ptrs.push_back(&v);
    return Format::WriteObjectList(ptrs);
}

// A failed read is only recorded, and the elements read so far are returned, so callers must check
// the size before they index.
std::vector<StoreValue> RoundTrip(const std::vector<StoreValue>& values) {
    auto read = Format::ReadObjectList(Write(values));
    EXPECT_TRUE(read.Ok()) << read.Error;
    return read.Items;
}

void ExpectSame(const std::vector<StoreValue>& a, const std::vector<StoreValue>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i] == b[i]) << "element " << i;
}

// Gives the offset of the first match or npos. Characters are compared with unsigned bytes, so
// where char is signed only ASCII text can be found.
size_t Find(const std::vector<uint8_t>& bytes, const std::string& text) {
    auto it = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    return it == bytes.end() ? std::string::npos : size_t(it - bytes.begin());
}

TEST(StoreKinds, NullIsAValueKindInsideTheCountInRunsOfAnyLength) {
    std::vector<StoreValue> values{StoreValue(int32_t(1)), StoreValue::Null()};
    // Together with the null at index 1 this makes a run of six.
    for (int i = 0; i < 5; ++i) values.push_back(StoreValue::Null());
    values.push_back(StoreValue("x"));
    // 300 is more than a single byte can count, so this run needs a wider count or more than one
    // record.
    for (int i = 0; i < 300; ++i) values.push_back(StoreValue::Null());
    values.push_back(StoreValue(true));
    values.push_back(StoreValue::Null());  // the last element: its run goes on into the empty slots
    auto back = RoundTrip(values);
    ExpectSame(back, values);
    EXPECT_TRUE(back[1].IsNull());
    EXPECT_EQ(back[1].Kind(), StoreValueKind::Null);
    EXPECT_TRUE(StoreValue::Null() == StoreValue(nullptr));
    EXPECT_FALSE(StoreValue::Null() == StoreValue(false));
    // Reading a null as a number must throw, not give zero.
    EXPECT_THROW(back[1].As<int32_t>(), Corbel::Framework::InvalidCastException);
}

TEST(StoreKinds, TheTwoQueuesOfPairsAreValueKindsThatKeepTheirOrder) {
    Int64StringQueue scores;
    scores.Enqueue(1200, "board.one");
    // Needs more than 32 bits, so a queue key cut to an int would show. The cast comes before the
    // shift because shifting a 32-bit int by 40 is undefined.
    scores.Enqueue(int64_t(1) << 40, "");
    scores.Enqueue(-5, "board.one");  // the same text twice
    StringSingleQueue achievements;
    achievements.Enqueue("ach.1", 50.0f);
    achievements.Enqueue("board.one", 100.0f);  // text shared with the other queue
    std::vector<StoreValue> values{StoreValue(scores), StoreValue(int32_t(4)), StoreValue(achievements),
                                   StoreValue(Int64StringQueue{}), StoreValue(StringSingleQueue{})};
    auto back = RoundTrip(values);
    ExpectSame(back, values);
    // The three entries were queued as 1200, 2^40 and -5, so taking one must give 1200 and leave
    // two.
    auto q = back[0].As<Int64StringQueue>();
    EXPECT_EQ(q.Dequeue(), (std::pair<int64_t, std::string>{1200, "board.one"}));
    EXPECT_EQ(q.Count(), 2u);
    EXPECT_EQ(back[2].Kind(), StoreValueKind::StringSingleQueue);
    EXPECT_THROW(Int64StringQueue{}.Dequeue(), Corbel::Framework::InvalidOperationException);

    // Laid out as the formatter lays it out: the queues after the array, the system library once.
    auto bytes = Write(values);
    size_t library = Find(bytes, Format::SystemLibraryName);
    ASSERT_NE(library, std::string::npos);
    // The search starts one byte after the first match, so it can only find a second copy.
    EXPECT_EQ(Find(std::vector<uint8_t>(bytes.begin() + std::ptrdiff_t(library) + 1, bytes.end()), Format::SystemLibraryName),
              std::string::npos);
}

TEST(StoreKinds, TheQueuesSurviveTheStore) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    fs::path folder = fs::temp_directory_path() / ("zell-store-kinds-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    KeyValueStore::DocumentsPath = folder.string();
    KeyValueStore::Initialize();
    StringSingleQueue pending;
    pending.Enqueue("ach.2", 12.5f);
    KeyValueStore::Set("pendingAchvmt", pending);
    KeyValueStore::Set("nothing", StoreValue::Null());
    KeyValueStore::Save();
    KeyValueStore::Initialize();
    EXPECT_EQ(KeyValueStore::GetAs<StringSingleQueue>("pendingAchvmt"), pending);
    EXPECT_TRUE(KeyValueStore::Get("nothing").IsNull());
    // Setting a value equal to the stored one must not mark the store dirty, which needs queues
    // compared by content.
    KeyValueStore::Set("pendingAchvmt", pending);
    EXPECT_FALSE(KeyValueStore::IsDirty());
    fs::remove_all(folder);
}

TEST(StoreKinds, TheGamesEnumerationsReadFromAnyVersionCultureOrKeyOfItsLibrary) {
    EnumValue other("ZellCore.Cheats.Cheat", 3, "ZellCore, Version=0.9.2.1, Culture=de-DE, PublicKeyToken=0123456789abcdef");
    auto back = RoundTrip({StoreValue(other), StoreValue(EnumValue("ZellCore.Cheats.Cheat", 1))});
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].As<EnumValue>().Value, 3);
    // Read as the game's own library, so it is written back as today's.
    EXPECT_EQ(back[0].As<EnumValue>().Library, "");
    auto again = Write({back[0]});
    EXPECT_NE(Find(again, Format::EnumLibraryName), std::string::npos);
    EXPECT_EQ(Find(again, "0.9.2.1"), std::string::npos);
}

TEST(StoreKinds, AnEnumerationOfAnotherLibraryReadsOnlyWhenItsTypeIsKnownAndKeepsItsLibrary) {
    const std::string library = "Vellumin.Sdk, Version=3.1.0.0, Culture=neutral, PublicKeyToken=null";
    // Registered types stay known for the process: each run of the test names a type of its own.
    static int run = 0;
    // A repeated run in the same process would otherwise find the type already registered, and the
    // first read below would succeed.
    const std::string type = "Vellumin.Offers.Kind" + std::to_string(++run);
    auto bytes = Write({StoreValue(int32_t(1)), StoreValue(EnumValue(type, 2, library))});
    auto unknown = Format::ReadObjectList(bytes);
    EXPECT_FALSE(unknown.Ok());
    // Reading stops at the first element it cannot resolve and keeps those before it, here the
    // integer 1.
    EXPECT_EQ(unknown.Items.size(), 1u);

    Format::RegisterEnumType(type);
    EXPECT_TRUE(Format::IsKnownEnumType(type));
    auto known = Format::ReadObjectList(bytes);
    ASSERT_TRUE(known.Ok()) << known.Error;
    ASSERT_EQ(known.Items.size(), 2u);
    EXPECT_EQ(known.Items[1].As<EnumValue>().Library, library);
    EXPECT_NE(Find(Write({known.Items[1]}), library), std::string::npos);
}

TEST(StoreKinds, TypeNamesCompareWithoutTheirLibraries) {
    EXPECT_EQ(Format::WithoutLibraries(Format::StringListTypeName), "System.Collections.Generic.List`1[[System.String]]");
    EXPECT_EQ(Format::WithoutLibraries("System.Collections.Generic.List`1[[System.String, mscorlib, Version=2.0.0.0]]"),
              Format::WithoutLibraries(Format::StringListTypeName));
    // A comma after a type name inside double brackets starts a library and is cut up to the
    // closing bracket; the comma between two bracketed arguments stays, and so does the array
    // suffix.
    EXPECT_EQ(Format::WithoutLibraries("A.Pair`2[[A.B, lib],[A.C, lib2]][], lib3"), "A.Pair`2[[A.B],[A.C]][]");
    // With single brackets the comma separates arguments, so nothing is cut.
    EXPECT_EQ(Format::WithoutLibraries("A.Map`2[A.B,A.C]"), "A.Map`2[A.B,A.C]");
}

TEST(StoreKinds, AStringStoredTwiceIsWrittenOnceAndReadBackTwice) {
    const std::string text = "a text stored under two keys";
    std::vector<StoreValue> values{StoreValue(text), StoreValue(int32_t(2)), StoreValue(text)};
    auto bytes = Write(values);
    size_t first = Find(bytes, text);
    ASSERT_NE(first, std::string::npos);
    // Searches behind the first match: the second element must refer back to the text, not repeat
    // it.
    EXPECT_EQ(Find(std::vector<uint8_t>(bytes.begin() + std::ptrdiff_t(first) + 1, bytes.end()), text), std::string::npos);
    ExpectSame(RoundTrip(values), values);
}

TEST(StoreKinds, AReferenceToAnObjectTheStreamNeverHoldsEndsTheReadThere) {
    // An enumeration is written after the array; cutting the stream before it leaves the elements before it.
    auto bytes = Write({StoreValue(int32_t(7)), StoreValue(EnumValue("ZellCore.Mode", 1)), StoreValue(int32_t(8))});
    // In the binary formatter's layout a library record opens with a type byte, a four-byte id and
    // the name's length, here one byte. Going back six bytes from the name therefore cuts the
    // record off whole.
    bytes.resize(Find(bytes, Format::EnumLibraryName) - 6);
    bytes.push_back(11);  // message end
    auto read = Format::ReadObjectList(bytes);
    EXPECT_FALSE(read.Ok());
    // The 8 is lost as well, although it is intact: values are kept only up to the first that
    // cannot be resolved, so positions still match the keys.
    ASSERT_EQ(read.Items.size(), 1u);
    EXPECT_EQ(read.Items[0].As<int32_t>(), 7);
}

}  // namespace
