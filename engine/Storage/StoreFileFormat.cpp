/*
 * Converts the two lists of the save store to byte streams and back, in the layout of .NET's
 * BinaryFormatter. Writing puts down a header, a List object, its element array, then the
 * enumerations and queues that the array refers to by id. Reading works in two passes: Graph
 * collects object records by id until the end or the first damage, then Values turns the list's
 * slots into store values. Damage is thrown as ParseError and caught in ReadList, which reports it
 * beside the items recovered before it. The registry of enumeration names is shared state behind a
 * lock.
 */
#include "engine/Storage/StoreFileFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace Quenby::Storage::StoreFileFormat {

// A macro and not a constant, so that the compiler can join it to the string literals around it in
// the type names below.
#define ZELL_MSCORLIB "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089"

// Written in full, but compared on reading through WithoutLibraries, so a stream that names
// another library version still matches.
const char* const StringListTypeName = "System.Collections.Generic.List`1[[System.String, " ZELL_MSCORLIB "]]";
const char* const ObjectListTypeName = "System.Collections.Generic.List`1[[System.Object, " ZELL_MSCORLIB "]]";
// The full name is what gets written for an enumeration whose Library is empty. Reading compares
// the simple name below, so version, culture and key may differ.
const char* const EnumLibraryName = "ZellCore, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
const char* const EnumLibrarySimpleName = "ZellCore";
const char* const SystemLibraryName = "System, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

namespace {

using Corbel::Framework::DateTime;
using Corbel::Framework::DateTimeKind;

// Record type codes.
enum : uint8_t {
    SerializedStreamHeader = 0,
    // Takes its member names and types from an earlier object of the same class, named by that
    // object's id, so a shape is spelled out once and then reused.
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    // A reference may point forward: the list refers to its array, and the array to enumerations
    // and queues, before those objects appear in the stream.
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    // This form has a four-byte count where the 256 form has a single byte. Nulls picks between
    // them by the length of the run.
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

// Binary type codes (a member's or an array element's declared type).
enum : uint8_t {
    // A member or array declared with this code has its values in place with no record code before
    // them. Values of the other declared types each start with a record code.
    BinaryPrimitive = 0,
    BinaryString = 1,
    BinaryObject = 2,
    BinarySystemClass = 3,
    BinaryClass = 4,
    BinaryObjectArray = 5,
    BinaryStringArray = 6,
    BinaryPrimitiveArray = 7,
};

// Primitive type codes.
enum : uint8_t {
    PrimBoolean = 1,
    PrimByte = 2,
    PrimChar = 3,
    PrimDecimal = 5,
    PrimDouble = 6,
    PrimInt16 = 7,
    PrimInt32 = 8,
    PrimInt64 = 9,
    PrimSByte = 10,
    PrimSingle = 11,
    PrimTimeSpan = 12,
    PrimDateTime = 13,
    PrimUInt16 = 14,
    PrimUInt32 = 15,
    PrimUInt64 = 16,
};

// Binary array kinds.
enum : uint8_t { ArraySingle = 0, ArrayJagged = 1, ArrayRectangular = 2, ArraySingleOffset = 3, ArrayJaggedOffset = 4, ArrayRectangularOffset = 5 };

// The writer gives these two ids to the list and its array, and numbers everything else from 3.
// Reading doesn't rely on them: it takes the root id from the header and follows references.
constexpr int32_t ListObjectId = 1;
constexpr int32_t ArrayObjectId = 2;
// A class whose single member has this name is what Values::Class takes for an enumeration.
constexpr const char* EnumMemberName = "value__";
// A date-time is stored in 64 bits: the low 62 hold the ticks and the top two the kind. This mask
// keeps the ticks.
constexpr uint64_t DateTimeTicksMask = (uint64_t(1) << 62) - 1;
// Nested objects (a queue's array, its pairs, their strings) are shallow; a deeper nesting is damage.
constexpr int MaxDepth = 16;

// The two queue kinds, as the formatter names them.
std::string PairTypeName(const char* keyType, const char* valueType) {
    // The adjacent literals join around the macro, so both type arguments carry their library, as
    // in KeyValuePair`2[[System.Int64, ...],[System.String, ...]].
    return std::string("System.Collections.Generic.KeyValuePair`2[[System.") + keyType + ", " ZELL_MSCORLIB "],[System." +
           valueType + ", " ZELL_MSCORLIB "]]";
}
// The pair type is itself a type argument here, so its own bracketed arguments end up nested one
// level deeper. WithoutLibraries has to cope with that nesting.
std::string QueueTypeName(const std::string& pairType) {
    return "System.Collections.Generic.Queue`1[[" + pairType + ", " ZELL_MSCORLIB "]]";
}

// Left undefined on purpose of the type system: using a queue kind that has no specialization
// below stops the build instead of writing a wrong type name.
template <typename Q>
struct QueueNames;
template <>
struct QueueNames<Int64StringQueue> {
    // Built on the first call and kept, so the returned reference stays valid for callers that
    // hold on to it.
    static const std::string& Pair() {
        static const std::string s = PairTypeName("Int64", "String");
        return s;
    }
};
template <>
struct QueueNames<StringSingleQueue> {
    static const std::string& Pair() {
        static const std::string s = PairTypeName("String", "Single");
        return s;
    }
};

std::string SimpleLibraryName(const std::string& library) {
    std::string name = library.substr(0, library.find(','));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    return name;
}

// Names is touched only with Lock held, by RegisterEnumType and IsKnownEnumType.
struct EnumRegistry {
    std::mutex Lock;
    std::unordered_set<std::string> Names;
};
// A function-local static is created on first use, so a type can be registered from another file's
// static initializer whatever order those run in.
EnumRegistry& Enums() {
    static EnumRegistry r;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Writing

class Writer {
public:
    std::vector<uint8_t> Out;

    void U8(uint8_t v) { Out.push_back(v); }
    void I32(int32_t v) { Raw(&v, 4); }
    void I64(int64_t v) { Raw(&v, 8); }
    void F32(float v) { Raw(&v, 4); }
    void F64(double v) { Raw(&v, 8); }
    // The length goes first, seven bits to a byte with the lowest bits first, and the high bit
    // says that another byte follows. A length of 300 becomes AC 02: 300 & 7F is 2C, plus the high
    // bit, then 300 >> 7 is 2. The length counts bytes, not characters. Reader::String undoes
    // this.
    void String(const std::string& s) {
        uint32_t n = uint32_t(s.size());
        while (n >= 0x80) {
            U8(uint8_t(n | 0x80));
            n >>= 7;
        }
        U8(uint8_t(n));
        Out.insert(Out.end(), s.begin(), s.end());
    }

    // Seventeen bytes in all: the record code, the root id, a header id, and the major and minor
    // versions. ReadHeader insists on versions 1 and 0 and a nonzero root id.
    void Header() {
        U8(SerializedStreamHeader);
        I32(ListObjectId);
        I32(-1);
        I32(1);
        I32(0);
    }

    // The list object and the opening of its element array.
    void ListHead(const char* typeName, uint8_t itemsType, uint8_t arrayRecord, int32_t count, int32_t capacity) {
        U8(SystemClassWithMembersAndTypes);
        I32(ListObjectId);
        String(typeName);
        // The shape comes in the order that ClassInfo and MemberTypes read it: the member count,
        // the names, one type code for each member, then the extra codes of those that need one.
        // Here the two integers need one and _items doesn't.
        I32(3);
        String("_items");
        String("_size");
        String("_version");
        U8(itemsType);
        U8(BinaryPrimitive);
        U8(BinaryPrimitive);
        U8(PrimInt32);
        U8(PrimInt32);
        // The member values start here, in the order of the names. _items is only a reference, and
        // the array it points to follows as a record of its own.
        U8(MemberReference);
        I32(ArrayObjectId);
        I32(count);
        I32(count);  // one modification per element added
        U8(arrayRecord);
        I32(ArrayObjectId);
        // The array is as long as the capacity, not the count, so the caller must go on to fill
        // exactly this many slots, the unused ones with nulls.
        I32(capacity);
    }

    // Writes the shortest record for the run: 1 null is ObjectNull, 5 are a one-byte count, 300 a
    // four-byte count. Zero or less writes nothing, so callers need not test for an empty run.
    void Nulls(int64_t n) {
        while (n > 0) {
            int32_t run = int32_t(std::min<int64_t>(n, INT32_MAX));
            if (run == 1) {
                U8(ObjectNull);
            } else if (run < 256) {
                U8(ObjectNullMultiple256);
                U8(uint8_t(run));
            } else {
                U8(ObjectNullMultiple);
                I32(run);
            }
            n -= run;
        }
    }

private:
    // Copies the value's bytes as they lie in memory, which gives the stream its byte order
    // without any swapping.
    void Raw(const void* p, size_t n) {
        // The format is little-endian, as is every target this builds for.
        static_assert(std::endian::native == std::endian::little);
        auto b = static_cast<const uint8_t*>(p);
        Out.insert(Out.end(), b, b + n);
    }
};

// A list grows by doubling from four, so its array is sized to the next such capacity.
int32_t CapacityFor(size_t count) {
    // An empty list has an array of length 0. Otherwise the capacity is the first of 4, 8, 16 and
    // so on that holds the count: 4 entries give 4, and 5 give 8.
    if (count == 0) return 0;
    size_t cap = 4;
    while (cap < count) cap *= 2;
    return int32_t(cap);
}

// The check comes before the narrowing cast, so a huge size can't wrap to a small count. ReadList
// refuses counts above the same limit, so a list that passes here isn't turned away for its length
// when read back.
int32_t CheckedCount(size_t n) {
    if (n > size_t(MaxElements)) throw Corbel::Framework::OverflowException("Too many entries to store.");
    return int32_t(n);
}

// Writes the objects of a value list after its element array, as the formatter does: each object
// referred to from the array (or from an object written before it) in the order of reference.
class ObjectListWriter {
public:
    // Keeps a reference to the writer, which must outlive this object. The array's slots and the
    // objects after it go to the same output, so calls must come in stream order.
    explicit ObjectListWriter(Writer& w) : w_(w) {}

    // Strings, libraries, enumerations, queues, their arrays and pairs all draw from this one
    // counter, which keeps ids unique in the stream.
    int32_t NewId() { return ++lastId_; }

    // A string in place, or a reference to the same text written before.
    void StringValue(const std::string& s) {
        // Equal text is written once, across list slots and queue pairs alike. The second "abc"
        // becomes a reference to the id of the first, which is already in the stream.
        auto known = strings_.find(s);
        if (known != strings_.end()) {
            w_.U8(MemberReference);
            w_.I32(known->second);
            return;
        }
        int32_t id = NewId();
        strings_.emplace(s, id);
        w_.U8(BinaryObjectString);
        w_.I32(id);
        w_.String(s);
    }

    // A reference now, the object itself later.
    void Refer(const StoreValue* value) {
        // The id is fixed now so the array slot can name it. The value is kept as a pointer, so it
        // must stay alive and unchanged until WritePending has run.
        int32_t id = NewId();
        w_.U8(MemberReference);
        w_.I32(id);
        pending_.push_back({id, value, nullptr, nullptr});
    }

    // Goes through the list by index because it grows on the way: writing a queue appends that
    // queue's array. With a queue as id 3 and an enumeration as id 4, the order is the queue, the
    // enumeration, then the queue's array. Call it once, after the last array slot and before the
    // message end.
    void WritePending() {
        for (size_t i = 0; i < pending_.size(); ++i) {
            Pending p = pending_[i];  // copied: writing may add to the list
            if (p.Value) {
                std::visit(
                    [&](const auto& v) {
                        using T = std::decay_t<decltype(v)>;
                        if constexpr (std::is_same_v<T, EnumValue>) Enum(p.Id, v);
                        else if constexpr (std::is_same_v<T, Int64StringQueue> || std::is_same_v<T, StringSingleQueue>) Queue(p.Id, v);
                    },
                    p.Value->Raw());
            } else if (p.ScoreQueue) {
                QueueArray(p.Id, *p.ScoreQueue);
            } else if (p.AchievementQueue) {
                QueueArray(p.Id, *p.AchievementQueue);
            }
        }
    }

private:
    // Exactly one of the three pointers is set, and WritePending chooses by it what to write under
    // Id.
    struct Pending {
        int32_t Id;
        const StoreValue* Value;
        const Int64StringQueue* ScoreQueue;  // the element array of a queue
        const StringSingleQueue* AchievementQueue;
    };

    // Writes the library record the first time a name is used and returns the known id after that.
    // It must run before the class record that names the library is begun, since the record would
    // otherwise land in the middle of that class, and Graph wants a library known by the time a
    // class uses it.
    int32_t Library(const std::string& name) {
        auto known = libraries_.find(name);
        if (known != libraries_.end()) return known->second;
        int32_t id = NewId();
        libraries_.emplace(name, id);
        w_.U8(BinaryLibrary);
        w_.I32(id);
        w_.String(name);
        return id;
    }

    void Enum(int32_t id, const EnumValue& v) {
        const std::string& library = v.Library.empty() ? std::string(EnumLibraryName) : v.Library;
        int32_t libraryId = Library(library);
        // The same type name in two libraries is two classes, so the key holds both, with a line
        // break keeping the parts apart.
        std::string classKey = v.TypeName + '\n' + library;
        auto known = classes_.find(classKey);
        if (known != classes_.end()) {
            w_.U8(ClassWithId);
            w_.I32(id);
            w_.I32(known->second);
        } else {
            // The class is known by the id of its first object, which is the id that ClassWithId
            // records name later.
            classes_.emplace(classKey, id);
            w_.U8(ClassWithMembersAndTypes);
            w_.I32(id);
            w_.String(v.TypeName);
            w_.I32(1);
            w_.String(EnumMemberName);
            w_.U8(BinaryPrimitive);
            w_.U8(PrimInt32);
            w_.I32(libraryId);
        }
        w_.I32(v.Value);
    }

    template <typename Q>
    void Queue(int32_t id, const Q& q) {
        const std::string& pairName = QueueNames<Q>::Pair();
        int32_t libraryId = Library(SystemLibraryName);
        std::string name = QueueTypeName(pairName);
        // Checked before any byte of the queue's own record is written.
        int32_t size = CheckedCount(q.Items.size());
        auto known = classes_.find(name);
        if (known != classes_.end()) {
            w_.U8(ClassWithId);
            w_.I32(id);
            w_.I32(known->second);
        } else {
            classes_.emplace(name, id);
            w_.U8(ClassWithMembersAndTypes);
            w_.I32(id);
            w_.String(name);
            w_.I32(5);
            // All five members are written, though Values::Queue reads back just the array, the
            // head and the size.
            for (const char* member : {"_array", "_head", "_tail", "_size", "_version"}) w_.String(member);
            w_.U8(BinarySystemClass);
            for (int i = 0; i < 4; ++i) w_.U8(BinaryPrimitive);
            // The extra type information follows the order of the type codes: the class name for
            // _array, then a primitive code for each of the four integers.
            w_.String(pairName + "[]");
            for (int i = 0; i < 4; ++i) w_.U8(PrimInt32);
            w_.I32(libraryId);
        }
        // The array holds exactly the pairs, oldest first, so the tail wraps to 0.
        int32_t arrayId = NewId();
        w_.U8(MemberReference);
        w_.I32(arrayId);
        w_.I32(0);     // head
        w_.I32(0);     // tail
        w_.I32(size);  // size
        w_.I32(size);  // version: one modification per pair added
        // The array is queued behind whatever is already pending. It points into the caller's
        // queue, so that queue must live until WritePending gets there.
        if constexpr (std::is_same_v<Q, Int64StringQueue>) pending_.push_back({arrayId, nullptr, &q, nullptr});
        else pending_.push_back({arrayId, nullptr, nullptr, &q});
    }

    template <typename Q>
    void QueueArray(int32_t id, const Q& q) {
        const std::string& pairName = QueueNames<Q>::Pair();
        w_.U8(BinaryArray);
        w_.I32(id);
        w_.U8(ArraySingle);
        // The number of dimensions. Graph refuses anything but 1.
        w_.I32(1);
        w_.I32(CheckedCount(q.Items.size()));
        w_.U8(BinarySystemClass);
        w_.String(pairName);
        // Zero means that no pair of this array has been written yet, which is unambiguous because
        // pair ids are always negative.
        int32_t pairClass = 0;
        for (const auto& [key, value] : q.Items) {
            // Pairs are values in place; the formatter gives such objects negative ids.
            int32_t pairId = -NewId();
            if (pairClass != 0) {
                w_.U8(ClassWithId);
                w_.I32(pairId);
                w_.I32(pairClass);
            } else {
                // The first pair of each array spells out the shape, and later pairs name it by
                // this id. With three pairs, the names "key" and "value" are written once. An
                // empty queue writes no pair at all.
                pairClass = pairId;
                w_.U8(SystemClassWithMembersAndTypes);
                w_.I32(pairId);
                w_.String(pairName);
                w_.I32(2);
                w_.String("key");
                w_.String("value");
                // The extra primitive code belongs to whichever member is primitive: the key in
                // one kind of queue and the value in the other. The string member has none.
                if constexpr (std::is_same_v<Q, Int64StringQueue>) {
                    w_.U8(BinaryPrimitive);
                    w_.U8(BinaryString);
                    w_.U8(PrimInt64);
                } else {
                    w_.U8(BinaryString);
                    w_.U8(BinaryPrimitive);
                    w_.U8(PrimSingle);
                }
            }
            // The primitive goes in bare, since its type was declared in the shape. The text is a
            // full record: a new string or a reference to an earlier one.
            if constexpr (std::is_same_v<Q, Int64StringQueue>) {
                w_.I64(key);
                StringValue(value);
            } else {
                StringValue(key);
                w_.F32(value);
            }
        }
    }

    Writer& w_;
    // The list and its array have ids 1 and 2, so the first id handed out is 3.
    int32_t lastId_ = ArrayObjectId;
    std::unordered_map<std::string, int32_t> strings_;
    std::unordered_map<std::string, int32_t> libraries_;
    std::unordered_map<std::string, int32_t> classes_;  // class (and library) -> id of its first object
    std::vector<Pending> pending_;
};

// ---------------------------------------------------------------------------------------------
// Reading

struct ParseError {
    std::string Message;
};

[[noreturn]] void Fail(std::string message) { throw ParseError{std::move(message)}; }

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // Cannot wrap below zero, because pos_ moves forward only after Need has confirmed that the
    // bytes are there.
    size_t Remaining() const { return bytes_.size() - pos_; }
    uint8_t U8() {
        Need(1);
        return bytes_[pos_++];
    }
    int32_t I32() { return Fixed<int32_t>(); }
    int64_t I64() { return Fixed<int64_t>(); }
    // Puts n bytes, at most 8, in the low end of a zeroed word. An Int32 of -1 gives FFFFFFFF with
    // zeros above it, so a signed reader must narrow to 32 bits first.
    uint64_t Bits(size_t n) {
        Need(n);
        uint64_t v = 0;
        std::memcpy(&v, bytes_.data() + pos_, n);
        pos_ += n;
        return v;
    }
    void Skip(size_t n) {
        Need(n);
        pos_ += n;
    }

    std::string String() {
        uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 28) Fail("string length is too long");
            uint8_t b = U8();
            // The fifth byte starts at bit 28 and may add three bits, which keeps the length below
            // 2^31. The same mask refuses a continuation bit, so a length never runs to a sixth
            // byte.
            if (shift == 28 && (b & 0xF8)) Fail("string length is out of range");
            length |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        // Checked before the string is built, so a damaged length can't cause a huge allocation or
        // a read past the end.
        Need(length);
        std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return s;
    }

    // Compares with what is left instead of adding to the position, so a very large n can't
    // overflow and slip through.
    void Need(size_t n) const {
        if (n > Remaining()) Fail("stream is truncated");
    }

private:
    template <typename T>
    T Fixed() {
        Need(sizeof(T));
        T v;
        std::memcpy(&v, bytes_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return v;
    }

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// One value in a member or an array slot.
struct Item {
    // Object means that the value was read in place and Target is an index. Reference means that
    // Target is an id, looked up only once the whole stream is read, because the object may come
    // later.
    enum class Kind : uint8_t { Null, Primitive, Object, Reference } Type = Kind::Null;
    uint8_t PrimitiveType = 0;
    // A run of nulls stays one item however long it is, so a large empty array costs little
    // memory. It also means that item numbers and slot numbers differ, which Graph::Slot accounts
    // for.
    int64_t Nulls = 1;   // Null: the slots the record covers
    uint64_t Bits = 0;   // Primitive: the value's bytes
    int32_t Target = 0;  // Object: index in the object table; Reference: the id
};

struct MemberType {
    uint8_t Binary = BinaryObject;
    uint8_t Primitive = 0;
};

struct ClassShape {
    std::string Name;
    std::vector<std::string> Members;
    std::vector<MemberType> Types;  // empty: the members are records
    bool System = false;
    int32_t LibraryId = 0;

    // Members are found by name, so their order in the stream doesn't matter. A missing name gives
    // -1, which callers must test before using it as an index.
    int Member(const char* name) const {
        for (size_t i = 0; i < Members.size(); ++i)
            if (Members[i] == name) return int(i);
        return -1;
    }
};

// One record of the stream. If reading stops part way, a class has fewer Items than its shape has
// members, and an array has Filled below Length. Values uses those differences to tell whole
// objects from cut ones.
struct Object {
    enum class Kind : uint8_t { String, Class, Array } Type = Kind::String;
    int32_t Id = 0;
    std::string Text;
    std::shared_ptr<const ClassShape> Shape;
    std::vector<Item> Items;  // a class's members; an array's slots, a null run taking one item
    int64_t Length = 0;       // arrays: the declared length
    int64_t Filled = 0;       // arrays: the slots read
    mutable std::vector<int64_t> Starts;  // arrays: the first slot of each item, made when first needed
};

// Also serves as a check, since an unknown code fails here. Zero stands for the two kinds whose
// size depends on their content, so it must not be taken as a byte count.
size_t PrimitiveSize(uint8_t type) {
    switch (type) {
    case PrimBoolean:
    case PrimByte:
    case PrimSByte: return 1;
    case PrimInt16:
    case PrimUInt16: return 2;
    case PrimInt32:
    case PrimUInt32:
    case PrimSingle: return 4;
    case PrimDouble:
    case PrimInt64:
    case PrimUInt64:
    case PrimTimeSpan:
    case PrimDateTime: return 8;
    case PrimChar:
    case PrimDecimal: return 0;  // variable
    default: Fail("unknown primitive type");
    }
}

// The object graph of one stream: every object record, by id, with its members and slots as read.
class Graph {
public:
    // Built up by ReadHeader and then ReadObjects. If either throws, what was read so far stays in
    // place and can still be searched.
    explicit Graph(Reader& r) : r_(r) {}

    std::vector<Object> Objects;
    std::unordered_map<int32_t, size_t> ById;
    std::unordered_map<int32_t, std::string> Libraries;
    int32_t RootId = 0;

    void ReadHeader() {
        if (r_.U8() != SerializedStreamHeader) Fail("expected stream header");
        RootId = r_.I32();
        r_.I32();  // header id, unused
        if (r_.I32() != 1) Fail("unexpected major version");
        if (r_.I32() != 0) Fail("unexpected minor version");
        if (RootId == 0) Fail("root id is zero");
    }

    // Reads object records until the message end; bytes after it are ignored.
    void ReadObjects() {
        for (;;) {
            uint8_t code = r_.U8();
            if (code == MessageEnd) return;
            // At this level only whole objects are allowed. A bare null, a reference or a
            // primitive means that the reader has lost its place.
            Item item = Value(code, false);
            if (item.Type != Item::Kind::Object) Fail("a record outside any object");
        }
    }

    // The pointer leads into Objects, so it is good only until another object is added. ReadList
    // therefore looks things up after the reading pass has ended.
    const Object* Find(int32_t id) const {
        auto it = ById.find(id);
        return it == ById.end() ? nullptr : &Objects[it->second];
    }

    // The object an item stands for; null for a null item, failure for a missing one or a primitive.
    const Object* Deref(const Item& item) const {
        switch (item.Type) {
        case Item::Kind::Null: return nullptr;
        case Item::Kind::Object: return &Objects[size_t(item.Target)];
        case Item::Kind::Reference: {
            const Object* o = Find(item.Target);
            if (!o) Fail("reference to an object that is not in the stream");
            return o;
        }
        default: Fail("a primitive where an object belongs");
        }
    }

    // The item covering slot i of an array, or null when the slot was not read.
    const Item* Slot(const Object& array, int64_t i) const {
        // Slots past Filled were declared but not reached before the stream broke off.
        if (i < 0 || i >= array.Filled) return nullptr;
        if (array.Starts.size() != array.Items.size()) {
            auto& starts = array.Starts;
            starts.clear();
            int64_t at = 0;
            for (const Item& item : array.Items) {
                starts.push_back(at);
                at += item.Type == Item::Kind::Null ? item.Nulls : 1;
            }
        }
        // Finds the first item that starts after slot i, then steps back one. Items of one value,
        // a run of three nulls and one value start at 0, 1 and 4: for slot 3 the search lands on
        // 4, and the step back gives the null run.
        auto it = std::upper_bound(array.Starts.begin(), array.Starts.end(), i);
        return &array.Items[size_t(it - array.Starts.begin() - 1)];
    }

private:
    // Objects and libraries share one set of ids, so an id taken by either kind is refused for
    // both.
    void Claim(int32_t id) {
        // Ids are never 0; objects nothing refers to may have negative ones.
        if (id == 0 || ById.count(id) || Libraries.count(id)) Fail("object id is invalid or repeated");
    }

    // Returns an index and not a pointer, because the next Add may move the whole table.
    size_t Add(Object o) {
        Claim(o.Id);
        ById.emplace(o.Id, Objects.size());
        Objects.push_back(std::move(o));
        return Objects.size() - 1;
    }

    static Item ObjectItem(size_t index) {
        Item it;
        it.Type = Item::Kind::Object;
        it.Target = int32_t(index);
        return it;
    }

    Item Primitive(uint8_t type) {
        Item it;
        it.Type = Item::Kind::Primitive;
        it.PrimitiveType = type;
        if (type == PrimDecimal) {
            // Reading the text and dropping it keeps the position right. Values::Primitive later
            // refuses the item, so the damage is limited to the slot that holds it and those after
            // it.
            r_.String();  // kept as text by the format; no store kind holds it
        } else if (type == PrimChar) {
            uint8_t lead = r_.U8();
            // A character is stored as UTF-8 and the lead byte gives its length: below 80 none
            // follow, from E0 two, from F0 three, otherwise one. Only the position matters here.
            size_t extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
            r_.Skip(extra);
            it.Bits = lead;
        } else {
            it.Bits = r_.Bits(PrimitiveSize(type));
        }
        return it;
    }

    std::string LibraryRecord() {
        int32_t id = r_.I32();
        Claim(id);
        std::string name = r_.String();
        Libraries.emplace(id, name);
        return name;
    }

    void NeedLibrary(int32_t id) {
        if (!Libraries.count(id)) Fail("unknown library");
    }

    std::shared_ptr<ClassShape> ClassInfo(int32_t& id) {
        auto shape = std::make_shared<ClassShape>();
        id = r_.I32();
        shape->Name = r_.String();
        int32_t members = r_.I32();
        // Each name takes at least its length byte, so a count above the bytes left can't be true.
        // Testing it first bounds the reserve below.
        if (members < 0 || size_t(members) > r_.Remaining()) Fail("member count is out of range");
        shape->Members.reserve(size_t(members));
        for (int32_t i = 0; i < members; ++i) shape->Members.push_back(r_.String());
        return shape;
    }

    void MemberTypes(ClassShape& shape) {
        shape.Types.resize(shape.Members.size());
        // Two passes, because the stream holds all the type codes first and the extra information
        // after them. For the list's own shape that is three codes, then two primitive codes.
        for (auto& t : shape.Types) {
            t.Binary = r_.U8();
            if (t.Binary > BinaryPrimitiveArray) Fail("unknown member type");
        }
        for (auto& t : shape.Types) {
            switch (t.Binary) {
            case BinaryPrimitive:
            case BinaryPrimitiveArray:
                t.Primitive = r_.U8();
                PrimitiveSize(t.Primitive);  // fails for an unknown type
                break;
            case BinarySystemClass: r_.String(); break;
            case BinaryClass:
                r_.String();
                r_.I32();  // the library, which may come later in the stream
                break;
            default: break;
            }
        }
    }

    Item ClassObject(int32_t id, std::shared_ptr<const ClassShape> shape) {
        Object o;
        o.Type = Object::Kind::Class;
        o.Id = id;
        o.Shape = shape;
        // The object is entered before its members are read. Its id is then taken for anything
        // nested in it, and a stream that breaks off inside it still leaves the members already
        // read.
        size_t index = Add(std::move(o));
        // Registered before the members, so a nested object may already reuse this shape. When the
        // object itself reused a shape, its own id now leads to the same one.
        shapes_.emplace(id, shape);
        for (size_t i = 0; i < shape->Members.size(); ++i) {
            Item member = !shape->Types.empty() && shape->Types[i].Binary == BinaryPrimitive ? Primitive(shape->Types[i].Primitive)
                                                                                              : Value(r_.U8(), false);
            // Stored as read (the table may have grown meanwhile), so a damaged stream keeps what came before.
            Objects[index].Items.push_back(member);
        }
        return ObjectItem(index);
    }

    Item ArrayObject(int32_t id, int64_t length, const MemberType& elements) {
        if (length < 0) Fail("array length is out of range");
        Object o;
        o.Type = Object::Kind::Array;
        o.Id = id;
        o.Length = length;
        size_t index = Add(std::move(o));
        if (elements.Binary == BinaryPrimitive) {
            size_t size = PrimitiveSize(elements.Primitive);
            // Tests the length against the bytes left: 10 integers of 4 bytes need 40. Kinds of
            // variable size count as at least one byte each.
            if (uint64_t(length) > r_.Remaining() / std::max<size_t>(size, 1)) Fail("array length is out of range");
            for (int64_t i = 0; i < length; ++i) {
                Item item = Primitive(elements.Primitive);
                Objects[index].Items.push_back(item);
                Objects[index].Filled = i + 1;
            }
        } else {
            // Moves on by slots and not by records, since one null run may fill many. An array of
            // 8 with 5 strings ends after six records, the last a run of 3. No memory is reserved
            // from the declared length.
            while (Objects[index].Filled < length) {
                Item item = Value(r_.U8(), true);
                int64_t slots = item.Type == Item::Kind::Null ? item.Nulls : 1;
                // Refusing zero and negative runs keeps the loop moving forward, and refusing long
                // ones keeps Filled from passing the declared length.
                if (slots < 1 || slots > length - Objects[index].Filled) Fail("null run is out of range");
                Objects[index].Items.push_back(item);
                Objects[index].Filled += slots;
            }
        }
        return ObjectItem(index);
    }

    // Reads the value a record starting with code stands for. Null runs only where arrays allow them.
    Item Value(uint8_t code, bool nullRuns) {
        // Library records may stand before any value. They are noted and passed over, so the
        // callers see just the value that follows them.
        while (code == BinaryLibrary) {
            LibraryRecord();
            code = r_.U8();
        }
        // Counts values read inside one another. References don't add to it, since they aren't
        // followed here, so a long chain of references is no trouble while in-place nesting that
        // could exhaust the stack is cut off.
        if (++depth_ > MaxDepth) Fail("objects are nested too deeply");
        // Lowers the depth again on every way out of the switch, including a thrown failure.
        struct Leave {
            int& d;
            ~Leave() { --d; }
        } leave{depth_};

        Item item;
        switch (code) {
        case ObjectNull: return item;
        case ObjectNullMultiple256:
        case ObjectNullMultiple:
            if (!nullRuns) Fail("a null run outside an array");
            // A four-byte count may be read as negative. ArrayObject, which alone allows runs,
            // checks the range.
            item.Nulls = code == ObjectNullMultiple256 ? int64_t(r_.U8()) : int64_t(r_.I32());
            return item;
        case MemberReference:
            item.Type = Item::Kind::Reference;
            item.Target = r_.I32();
            if (item.Target == 0) Fail("reference to id 0");
            return item;
        case MemberPrimitiveTyped: return Primitive(r_.U8());
        case BinaryObjectString: {
            Object o;
            o.Id = r_.I32();
            o.Text = r_.String();
            return ObjectItem(Add(std::move(o)));
        }
        case ClassWithId: {
            int32_t id = r_.I32();
            // Needs an earlier object of the class in the stream. The shape is shared, not copied.
            auto shape = shapes_.find(r_.I32());
            if (shape == shapes_.end()) Fail("reference to an unknown class");
            return ClassObject(id, shape->second);
        }
        case SystemClassWithMembers:
        case ClassWithMembers:
        case SystemClassWithMembersAndTypes:
        case ClassWithMembersAndTypes: {
            int32_t id = 0;
            auto shape = ClassInfo(id);
            shape->System = code == SystemClassWithMembers || code == SystemClassWithMembersAndTypes;
            if (code == SystemClassWithMembersAndTypes || code == ClassWithMembersAndTypes) MemberTypes(*shape);
            // Only classes outside the system library name one, and its record must already have
            // been read, unlike the libraries named in member types.
            if (!shape->System) {
                shape->LibraryId = r_.I32();
                NeedLibrary(shape->LibraryId);
            }
            return ClassObject(id, shape);
        }
        case BinaryArray: {
            int32_t id = r_.I32();
            uint8_t kind = r_.U8();
            if (kind > ArrayRectangularOffset) Fail("unknown array kind");
            if (r_.I32() != 1) Fail("arrays of more than one dimension are not store values");
            int32_t length = r_.I32();
            // The lower bound is read to keep the position and then dropped, so slots are counted
            // from 0 whatever it says.
            if (kind == ArraySingleOffset || kind == ArrayJaggedOffset || kind == ArrayRectangularOffset) r_.I32();
            MemberType elements;
            elements.Binary = r_.U8();
            if (elements.Binary > BinaryPrimitiveArray) Fail("unknown element type");
            if (elements.Binary == BinaryPrimitive || elements.Binary == BinaryPrimitiveArray) {
                elements.Primitive = r_.U8();
                PrimitiveSize(elements.Primitive);
            } else if (elements.Binary == BinarySystemClass) {
                r_.String();
            } else if (elements.Binary == BinaryClass) {
                r_.String();
                r_.I32();
            }
            return ArrayObject(id, length, elements);
        }
        case ArraySinglePrimitive: {
            int32_t id = r_.I32();
            int32_t length = r_.I32();
            MemberType elements{BinaryPrimitive, r_.U8()};
            return ArrayObject(id, length, elements);
        }
        case ArraySingleObject:
        case ArraySingleString: {
            int32_t id = r_.I32();
            int32_t length = r_.I32();
            return ArrayObject(id, length, MemberType{code == ArraySingleString ? BinaryString : BinaryObject, 0});
        }
        default: Fail("unsupported record");
        }
    }

    Reader& r_;
    std::unordered_map<int32_t, std::shared_ptr<const ClassShape>> shapes_;  // by the id of an object of the class
    int depth_ = 0;
};

// Checks the declared type before using the bits, so a float or a 64-bit integer of the same name
// is refused instead of being misread. The text in what goes into the error message.
int32_t PrimitiveI32(const Item& item, const char* what) {
    if (item.Type != Item::Kind::Primitive || item.PrimitiveType != PrimInt32) Fail(std::string(what) + " is not a 32-bit integer");
    return int32_t(uint32_t(item.Bits));
}

// Turns the objects of a read graph into store values, by their shapes.
class Values {
public:
    // Holds a reference to the graph, which must be fully read and must outlive this object.
    explicit Values(const Graph& g) : g_(g) {}

    // The flag decides what a null means: an empty text inside a queue's pair, or a failure where
    // text is required.
    std::string Text(const Item& item, bool nullIsEmpty) const {
        const Object* o = g_.Deref(item);
        if (!o) {
            if (nullIsEmpty) return {};
            Fail("a null where text belongs");
        }
        if (o->Type != Object::Kind::String) Fail("an object where text belongs");
        return o->Text;
    }

    StoreValue Value(const Item& item) const {
        if (item.Type == Item::Kind::Null) return StoreValue::Null();
        if (item.Type == Item::Kind::Primitive) return Primitive(item);
        // Never null here, since null items returned above and Deref fails for a reference it
        // can't resolve.
        const Object* o = g_.Deref(item);
        switch (o->Type) {
        case Object::Kind::String: return StoreValue(o->Text);
        case Object::Kind::Class: return Class(*o);
        default: Fail("an array is not a store value");
        }
    }

private:
    static StoreValue Primitive(const Item& item) {
        uint64_t b = item.Bits;
        switch (item.PrimitiveType) {
        // Any byte but 0 and 1 is taken as damage and not as true.
        case PrimBoolean:
            if (b > 1) Fail("boolean is not 0 or 1");
            return StoreValue(b == 1);
        case PrimInt32: return StoreValue(int32_t(uint32_t(b)));
        case PrimInt64: return StoreValue(int64_t(b));
        case PrimSingle: return StoreValue(std::bit_cast<float>(uint32_t(b)));
        case PrimDouble: return StoreValue(std::bit_cast<double>(b));
        case PrimDateTime: {
            // The reverse of the packing in WriteObjectList. A word of 2^62 + 5 gives 5 ticks and
            // kind 1.
            uint64_t ticks = b & DateTimeTicksMask;
            unsigned kind = unsigned(b >> 62);
            // Kind 3 is a local time in the hour a clock change repeats: local all the same.
            if (kind == 3) kind = unsigned(DateTimeKind::Local);
            if (ticks > uint64_t(DateTime::MaxTicks)) Fail("date-time is out of range");
            return StoreValue(DateTime(int64_t(ticks), DateTimeKind(kind)));
        }
        default: Fail("unsupported value kind");
        }
    }

    StoreValue Class(const Object& o) const {
        const ClassShape& shape = *o.Shape;
        // An object cut short by the end of the stream is refused here, so the code below may
        // index Items by member position.
        if (o.Items.size() != shape.Members.size()) Fail("object is incomplete");
        // Enumerations go by their shape because their type names are open-ended. Queues go by
        // type name, with the libraries left out so that another runtime version still matches.
        if (shape.Members.size() == 1 && shape.Members[0] == EnumMemberName) return Enum(o);
        std::string name = WithoutLibraries(shape.Name);
        if (name == WithoutLibraries(QueueTypeName(QueueNames<Int64StringQueue>::Pair()))) return StoreValue(Queue<Int64StringQueue>(o));
        if (name == WithoutLibraries(QueueTypeName(QueueNames<StringSingleQueue>::Pair()))) return StoreValue(Queue<StringSingleQueue>(o));
        Fail("objects of type '" + shape.Name + "' are not store values");
    }

    StoreValue Enum(const Object& o) const {
        const ClassShape& shape = *o.Shape;
        if (shape.Name.empty()) Fail("enumeration type has no name");
        EnumValue v;
        v.TypeName = shape.Name;
        v.Value = PrimitiveI32(o.Items[0], "enumeration value");
        // A system class record carries no library id, so there would be nothing to look up below.
        if (shape.System) {
            Fail("enumerations of the system library are not store values");
        }
        auto library = g_.Libraries.find(shape.LibraryId);
        if (library == g_.Libraries.end()) Fail("unknown library");
        if (SimpleLibraryName(library->second) == EnumLibrarySimpleName) {
            // The game's own library, at whatever version, culture or key: written back as today's.
        } else if (IsKnownEnumType(v.TypeName)) {
            // The library is kept, so ObjectListWriter writes the value back under the same one.
            // The type must have been registered with RegisterEnumType before the list is read.
            v.Library = library->second;
        } else {
            Fail("enumeration '" + v.TypeName + "' of an unknown library '" + library->second + "'");
        }
        return StoreValue(std::move(v));
    }

    template <typename Q>
    Q Queue(const Object& o) const {
        const ClassShape& shape = *o.Shape;
        // The tail isn't needed, because the head and the size already fix which slots are in use.
        int arrayAt = shape.Member("_array"), headAt = shape.Member("_head"), sizeAt = shape.Member("_size");
        if (arrayAt < 0 || headAt < 0 || sizeAt < 0) Fail("queue members are missing");
        int32_t head = PrimitiveI32(o.Items[size_t(headAt)], "queue head");
        int32_t size = PrimitiveI32(o.Items[size_t(sizeAt)], "queue size");
        const Object* array = g_.Deref(o.Items[size_t(arrayAt)]);
        // A null array counts as length 0, which the bounds test then accepts only with size and
        // head both 0.
        int64_t length = array ? array->Length : 0;
        if (array && array->Type != Object::Kind::Array) Fail("queue array is not an array");
        // After this test the loop can't divide by zero or follow a null array, because a length
        // of 0 forces a size of 0 and the loop doesn't run.
        if (size < 0 || size > length || head < 0 || (length > 0 && head >= length) || (length == 0 && head != 0))
            Fail("queue bounds are out of range");
        Q q;
        q.Items.reserve(size_t(size));
        for (int64_t i = 0; i < size; ++i) {
            // The used part may wrap around the end of the array. With length 4, head 3 and size
            // 2, the slots read are 3 and then 0, which keeps the oldest pair first.
            const Item* slot = g_.Slot(*array, (head + i) % length);
            if (!slot) Fail("queue array is incomplete");
            const Object* pair = g_.Deref(*slot);
            if (!pair || pair->Type != Object::Kind::Class) Fail("queue element is not a pair");
            int keyAt = pair->Shape->Member("key"), valueAt = pair->Shape->Member("value");
            if (keyAt < 0 || valueAt < 0 || pair->Items.size() != pair->Shape->Members.size()) Fail("queue element is not a pair");
            const Item& key = pair->Items[size_t(keyAt)];
            const Item& value = pair->Items[size_t(valueAt)];
            if constexpr (std::is_same_v<Q, Int64StringQueue>) {
                if (key.Type != Item::Kind::Primitive || key.PrimitiveType != PrimInt64) Fail("queue key is not a 64-bit integer");
                // A null text has no place in the pair; it reads as empty text.
                q.Enqueue(int64_t(key.Bits), Text(value, true));
            } else {
                if (value.Type != Item::Kind::Primitive || value.PrimitiveType != PrimSingle) Fail("queue value is not a float");
                q.Enqueue(Text(key, true), std::bit_cast<float>(uint32_t(value.Bits)));
            }
        }
        return q;
    }

    const Graph& g_;
};

// Reads a whole stream into its graph and returns the list's slots: Count items through element,
// the slots past what a damaged stream held left out. wrongRoot is set when the root is another
// type than the list expected.
template <typename T, typename Element>
void ReadList(std::span<const uint8_t> bytes, const char* listType, ReadResult<T>& result, Element element) {
    Reader r(bytes);
    Graph g(r);
    std::string parseError;
    try {
        g.ReadHeader();
        g.ReadObjects();
    } catch (const ParseError& e) {
        // Not the end of the attempt. The graph holds everything before the break, and the second
        // block salvages from it.
        parseError = e.Message;
    }
    try {
        const Object* root = g.Find(g.RootId);
        // Prefers the message of the first pass, since a missing root is usually the result of
        // that earlier break.
        if (!root) Fail(parseError.empty() ? "the root object is missing" : parseError);
        if (root->Type != Object::Kind::Class || WithoutLibraries(root->Shape->Name) != WithoutLibraries(listType)) {
            result.WrongRootType = true;
            Fail("root is not the expected list type");
        }
        int itemsAt = root->Shape->Member("_items"), sizeAt = root->Shape->Member("_size");
        if (itemsAt < 0 || sizeAt < 0) Fail("root is not a list");
        // The root may have been cut off before one of these two members was read, even though its
        // shape names both.
        if (size_t(std::max(itemsAt, sizeAt)) >= root->Items.size()) Fail(parseError);
        int32_t count = PrimitiveI32(root->Items[size_t(sizeAt)], "element count");
        const Object* array = g.Deref(root->Items[size_t(itemsAt)]);
        if (!array || array->Type != Object::Kind::Array) Fail("list elements are not an array");
        // The count may be below the array's length, which is the capacity: 5 entries in an array
        // of 8 is normal. The upper limit also bounds how many items a long null run can produce.
        if (count < 0 || count > array->Length || count > MaxElements) Fail("element count is out of range");
        Values values(g);
        int64_t slot = 0;
        for (const Item& item : array->Items) {
            // The slots after the count are spare capacity and are not entries.
            if (slot >= count) break;
            if (item.Type == Item::Kind::Null) {
                // One run can cover both entries and spare slots. With a count of 6 and a run of 4
                // starting at slot 4, two nulls are added and the loop stops.
                for (int64_t n = 0; n < item.Nulls && slot < count; ++n, ++slot) result.Items.push_back(element(values, item));
            } else {
                result.Items.push_back(element(values, item));
                ++slot;
            }
        }
        // Fewer slots than entries means that the array broke off. The items already added stay in
        // the result.
        if (slot < count) Fail(parseError.empty() ? "list elements are missing" : parseError);
    } catch (const ParseError& e) {
        result.Error = e.Message.empty() ? "stream is damaged" : e.Message;
        if (result.WrongRootType) result.Items.clear();
        return;
    }
    // Can be non-empty even with every item present, when the damage lies after the last thing the
    // entries needed. Callers can't take a full count as proof of a whole stream.
    result.Error = parseError;
}

}  // namespace

// Adding a name twice changes nothing. Names are matched exactly as the stream spells them.
void RegisterEnumType(const std::string& typeName) {
    std::lock_guard<std::mutex> lock(Enums().Lock);
    Enums().Names.insert(typeName);
}

bool IsKnownEnumType(const std::string& typeName) {
    std::lock_guard<std::mutex> lock(Enums().Lock);
    return Enums().Names.count(typeName) != 0;
}

// Drops the library after each type argument and after the whole type: List`1[[System.String,
// mscorlib, ...]] becomes List`1[[System.String]]. Commas between arguments stay, because they
// separate types and not a type from its library.
std::string WithoutLibraries(const std::string& typeName) {
    std::string out;
    out.reserve(typeName.size());
    std::vector<bool> qualified;  // per open bracket: whether it holds a library-qualified type argument
    for (size_t i = 0; i < typeName.size(); ++i) {
        char c = typeName[i];
        if (c == '[') {
            // A bracket opens a qualified argument when it follows another opening bracket or a
            // "],". In KeyValuePair`2[[A, x],[B, y]] the first bracket is plain and the two inside
            // it are qualified, while the bracket of an array type such as A[] follows a name and
            // is plain.
            qualified.push_back(i > 0 && (typeName[i - 1] == '[' || (typeName[i - 1] == ',' && i > 1 && typeName[i - 2] == ']')));
        } else if (c == ']') {
            if (!qualified.empty()) qualified.pop_back();
        } else if (c == ',') {
            if (qualified.empty()) break;  // the rest names the type's library
            if (qualified.back()) {
                size_t close = typeName.find(']', i);
                if (close == std::string::npos) break;
                // The loop's own increment then lands on the closing bracket, so it is still
                // copied and still closes its level.
                i = close - 1;  // the library of a type argument, up to its bracket
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::vector<uint8_t> WriteStringList(const std::vector<std::string>& items) {
    int32_t count = CheckedCount(items.size());
    int32_t capacity = CapacityFor(items.size());
    Writer w;
    w.Header();
    w.ListHead(StringListTypeName, BinaryStringArray, ArraySingleString, count, capacity);
    int32_t id = ArrayObjectId;
    for (const auto& s : items) {
        w.U8(BinaryObjectString);
        // Ids run on from the array's, so the first string is 3. A repeated string is written
        // again in full here, unlike in the object list.
        w.I32(++id);
        w.String(s);
    }
    // Fills the array up to its declared length: 5 strings in a capacity of 8 end with a run of 3.
    w.Nulls(capacity - count);
    w.U8(MessageEnd);
    // The move is spelled out because a member of a local object would otherwise be copied on
    // return.
    return std::move(w.Out);
}

// The pointers must not be null, and the values must stay alive for the whole call: a null entry
// is a StoreValue that holds null. The caller's order is the slot order, which is what pairs
// values with keys.
std::vector<uint8_t> WriteObjectList(const std::vector<const StoreValue*>& items) {
    int32_t count = CheckedCount(items.size());
    int32_t capacity = CapacityFor(items.size());
    Writer w;
    w.Header();
    w.ListHead(ObjectListTypeName, BinaryObjectArray, ArraySingleObject, count, capacity);
    ObjectListWriter objects(w);
    int64_t nulls = 0;  // a run of nulls is written as one record
    for (const StoreValue* item : items) {
        if (item->IsNull()) {
            ++nulls;
            continue;
        }
        // Nulls held back since the last value must go out before this one, or later entries would
        // move to earlier slots.
        w.Nulls(nulls);
        nulls = 0;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // Slots of an object array have no declared primitive type, so each primitive
                // carries its own. An int32 of 5 is written as 08 08 05 00 00 00: the record, the
                // type, the value.
                auto primitive = [&](uint8_t code) {
                    w.U8(MemberPrimitiveTyped);
                    w.U8(code);
                };
                if constexpr (std::is_same_v<T, bool>) {
                    primitive(PrimBoolean);
                    w.U8(v ? 1 : 0);
                } else if constexpr (std::is_same_v<T, int32_t>) {
                    primitive(PrimInt32);
                    w.I32(v);
                } else if constexpr (std::is_same_v<T, int64_t>) {
                    primitive(PrimInt64);
                    w.I64(v);
                } else if constexpr (std::is_same_v<T, float>) {
                    primitive(PrimSingle);
                    w.F32(v);
                } else if constexpr (std::is_same_v<T, double>) {
                    primitive(PrimDouble);
                    w.F64(v);
                } else if constexpr (std::is_same_v<T, DateTime>) {
                    primitive(PrimDateTime);
                    // Puts the kind in the top two bits and the ticks below them: kind 1 with 5
                    // ticks gives 2^62 + 5.
                    w.I64(int64_t(uint64_t(v.Ticks) | (uint64_t(v.Kind) << 62)));
                } else if constexpr (std::is_same_v<T, std::string>) {
                    objects.StringValue(v);
                } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
                    // counted above
                } else {
                    objects.Refer(item);  // enumerations and queues follow the array
                }
            },
            item->Raw());
    }
    // Trailing null entries and spare slots merge into one run. For null, 7, null the capacity is
    // 4, so the run is 1 + 4 - 3 = 2, after the first null and the 7.
    w.Nulls(nulls + capacity - count);
    // Must follow the array's last slot, since a record written earlier would be read as one of
    // its elements.
    objects.WritePending();
    w.U8(MessageEnd);
    return std::move(w.Out);
}

ReadResult<std::string> ReadStringList(std::span<const uint8_t> bytes) {
    ReadResult<std::string> result;
    ReadList(bytes, StringListTypeName, result, [](const Values& values, const Item& item) {
        // The null is refused here, before Text, to give a message that speaks of keys. Keys
        // before the bad one are still returned.
        if (item.Type == Item::Kind::Null) Fail("a key is null");
        if (item.Type == Item::Kind::Primitive) Fail("key is not a string");
        return values.Text(item, false);
    });
    return result;
}

ReadResult<StoreValue> ReadObjectList(std::span<const uint8_t> bytes) {
    ReadResult<StoreValue> result;
    // Nulls are legal values here, so the item goes straight to Values, where an enumeration or
    // queue behind a reference is also resolved.
    ReadList(bytes, ObjectListTypeName, result, [](const Values& values, const Item& item) { return values.Value(item); });
    return result;
}

}  // namespace Quenby::Storage::StoreFileFormat
