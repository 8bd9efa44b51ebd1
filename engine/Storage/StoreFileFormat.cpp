#include "engine/Storage/StoreFileFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace Quenby::Storage::StoreFileFormat {

const char* const StringListTypeName =
    "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
const char* const ObjectListTypeName =
    "System.Collections.Generic.List`1[[System.Object, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
const char* const EnumLibraryName = "ZellCore, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

namespace {

using Corbel::Framework::DateTime;
using Corbel::Framework::DateTimeKind;

// Record type codes.
enum : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

// Binary and primitive type codes.
enum : uint8_t { BinaryPrimitive = 0, BinaryObjectArray = 5, BinaryStringArray = 6 };
enum : uint8_t { PrimBoolean = 1, PrimDouble = 6, PrimInt32 = 8, PrimInt64 = 9, PrimSingle = 11, PrimDateTime = 13 };

constexpr int32_t ListObjectId = 1;
constexpr int32_t ArrayObjectId = 2;
constexpr const char* EnumMemberName = "value__";
constexpr uint64_t DateTimeTicksMask = (uint64_t(1) << 62) - 1;

class Writer {
public:
    std::vector<uint8_t> Out;

    void U8(uint8_t v) { Out.push_back(v); }
    void I32(int32_t v) { Raw(&v, 4); }
    void I64(int64_t v) { Raw(&v, 8); }
    void F32(float v) { Raw(&v, 4); }
    void F64(double v) { Raw(&v, 8); }
    void String(const std::string& s) {
        uint32_t n = uint32_t(s.size());
        while (n >= 0x80) {
            U8(uint8_t(n | 0x80));
            n >>= 7;
        }
        U8(uint8_t(n));
        Out.insert(Out.end(), s.begin(), s.end());
    }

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
        I32(3);
        String("_items");
        String("_size");
        String("_version");
        U8(itemsType);
        U8(BinaryPrimitive);
        U8(BinaryPrimitive);
        U8(PrimInt32);
        U8(PrimInt32);
        U8(MemberReference);
        I32(ArrayObjectId);
        I32(count);
        I32(count);  // one modification per element added
        U8(arrayRecord);
        I32(ArrayObjectId);
        I32(capacity);
    }

    void Nulls(int32_t n) {
        if (n == 1) {
            U8(ObjectNull);
        } else if (n > 1 && n < 256) {
            U8(ObjectNullMultiple256);
            U8(uint8_t(n));
        } else if (n >= 256) {
            U8(ObjectNullMultiple);
            I32(n);
        }
    }

private:
    void Raw(const void* p, size_t n) {
        // The format is little-endian, as is every target this builds for.
        static_assert(std::endian::native == std::endian::little);
        auto b = static_cast<const uint8_t*>(p);
        Out.insert(Out.end(), b, b + n);
    }
};

// A list grows by doubling from four, so its array is sized to the next such capacity.
int32_t CapacityFor(size_t count) {
    if (count == 0) return 0;
    size_t cap = 4;
    while (cap < count) cap *= 2;
    return int32_t(cap);
}

int32_t CheckedCount(size_t n) {
    if (n > size_t(INT32_MAX / 2)) throw Corbel::Framework::OverflowException("Too many entries to store.");
    return int32_t(n);
}

struct ParseError {
    std::string Message;
};

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t Remaining() const { return bytes_.size() - pos_; }
    uint8_t U8() {
        Need(1);
        return bytes_[pos_++];
    }
    int32_t I32() { return Fixed<int32_t>(); }
    int64_t I64() { return Fixed<int64_t>(); }
    float F32() { return Fixed<float>(); }
    double F64() { return Fixed<double>(); }

    std::string String() {
        uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 28) Fail("string length is too long");
            uint8_t b = U8();
            if (shift == 28 && (b & 0xF8)) Fail("string length is out of range");
            length |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        Need(length);
        std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return s;
    }

    void Expect(uint8_t code, const char* what) {
        if (U8() != code) Fail(std::string("expected ") + what);
    }
    void ExpectI32(int32_t v, const char* what) {
        if (I32() != v) Fail(std::string("unexpected ") + what);
    }
    void ExpectString(const char* s, const char* what) {
        if (String() != s) Fail(std::string("unexpected ") + what);
    }

    [[noreturn]] static void Fail(std::string message) { throw ParseError{std::move(message)}; }

private:
    void Need(size_t n) {
        if (n > Remaining()) Fail("stream is truncated");
    }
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

// Reads the header, the list object and its array opening. Returns the element count and
// capacity; a different list class sets wrongRoot before failing.
struct ListShape {
    int32_t Count = 0;
    int32_t Capacity = 0;
};

ListShape ReadListHead(Reader& r, const char* typeName, uint8_t itemsType, uint8_t arrayRecord, bool& wrongRoot) {
    r.Expect(SerializedStreamHeader, "stream header");
    r.ExpectI32(ListObjectId, "root id");
    r.ExpectI32(-1, "header id");
    r.ExpectI32(1, "major version");
    r.ExpectI32(0, "minor version");

    if (r.U8() != SystemClassWithMembersAndTypes) {
        wrongRoot = true;
        Reader::Fail("root is not a list");
    }
    r.ExpectI32(ListObjectId, "list id");
    if (r.String() != typeName) {
        wrongRoot = true;
        Reader::Fail("root is not the expected list type");
    }
    r.ExpectI32(3, "member count");
    r.ExpectString("_items", "member name");
    r.ExpectString("_size", "member name");
    r.ExpectString("_version", "member name");
    if (r.U8() != itemsType) {
        wrongRoot = true;
        Reader::Fail("list element type differs");
    }
    r.Expect(BinaryPrimitive, "primitive member");
    r.Expect(BinaryPrimitive, "primitive member");
    r.Expect(PrimInt32, "32-bit member");
    r.Expect(PrimInt32, "32-bit member");
    r.Expect(MemberReference, "array reference");
    r.ExpectI32(ArrayObjectId, "array id");
    ListShape shape;
    shape.Count = r.I32();
    r.I32();  // modification counter, unused
    // Every element takes at least two bytes, so a count beyond that cannot be genuine.
    if (shape.Count < 0 || size_t(shape.Count) > r.Remaining() / 2) Reader::Fail("element count is out of range");
    r.Expect(arrayRecord, "element array");
    r.ExpectI32(ArrayObjectId, "array id");
    shape.Capacity = r.I32();
    if (shape.Capacity < shape.Count || int64_t(shape.Capacity) > std::max<int64_t>(4, int64_t(shape.Count) * 2))
        Reader::Fail("array length is out of range");
    return shape;
}

// Reads the array's slots: Count elements through readElement, then nulls up to Capacity,
// then the message end. readElement returns false when it met a null record instead.
template <typename T, typename ReadElement>
void ReadSlots(Reader& r, const ListShape& shape, std::vector<T>& items, ReadElement readElement) {
    items.reserve(size_t(shape.Count));
    int32_t slot = 0;
    while (slot < shape.Capacity) {
        if (slot < shape.Count) {
            items.push_back(readElement());
            ++slot;
            continue;
        }
        int64_t nulls = 0;
        uint8_t code = r.U8();
        if (code == ObjectNull) nulls = 1;
        else if (code == ObjectNullMultiple256) nulls = r.U8();
        else if (code == ObjectNullMultiple) nulls = r.I32();
        else Reader::Fail("element past the count");
        if (nulls < 1 || nulls > shape.Capacity - slot) Reader::Fail("null run is out of range");
        slot += int32_t(nulls);
    }
    r.Expect(MessageEnd, "message end");
}

class ObjectIds {
public:
    void Claim(int32_t id) {
        if (id <= ArrayObjectId || !used_.insert(id).second) Reader::Fail("object id is invalid or repeated");
    }

private:
    std::unordered_set<int32_t> used_;
};

StoreValue ReadPrimitive(Reader& r) {
    switch (r.U8()) {
    case PrimBoolean: {
        uint8_t b = r.U8();
        if (b > 1) Reader::Fail("boolean is not 0 or 1");
        return StoreValue(b == 1);
    }
    case PrimInt32: return StoreValue(r.I32());
    case PrimInt64: return StoreValue(r.I64());
    case PrimSingle: return StoreValue(r.F32());
    case PrimDouble: return StoreValue(r.F64());
    case PrimDateTime: {
        uint64_t raw = uint64_t(r.I64());
        uint64_t ticks = raw & DateTimeTicksMask;
        unsigned kind = unsigned(raw >> 62);
        if (kind > 2 || ticks > uint64_t(DateTime::MaxTicks)) Reader::Fail("date-time is out of range");
        return StoreValue(DateTime(int64_t(ticks), DateTimeKind(kind)));
    }
    default: Reader::Fail("unsupported value kind");
    }
}

}  // namespace

std::vector<uint8_t> WriteStringList(const std::vector<std::string>& items) {
    int32_t count = CheckedCount(items.size());
    int32_t capacity = CapacityFor(items.size());
    Writer w;
    w.Header();
    w.ListHead(StringListTypeName, BinaryStringArray, ArraySingleString, count, capacity);
    int32_t id = ArrayObjectId;
    for (const auto& s : items) {
        w.U8(BinaryObjectString);
        w.I32(++id);
        w.String(s);
    }
    w.Nulls(capacity - count);
    w.U8(MessageEnd);
    return std::move(w.Out);
}

std::vector<uint8_t> WriteObjectList(const std::vector<const StoreValue*>& items) {
    int32_t count = CheckedCount(items.size());
    int32_t capacity = CapacityFor(items.size());
    Writer w;
    w.Header();
    w.ListHead(ObjectListTypeName, BinaryObjectArray, ArraySingleObject, count, capacity);
    int32_t id = ArrayObjectId;
    int32_t libraryId = 0;
    std::unordered_map<std::string, int32_t> enumMetadata;  // type name -> id of its first object
    for (const StoreValue* item : items) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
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
                    w.I64(int64_t(uint64_t(v.Ticks) | (uint64_t(v.Kind) << 62)));
                } else if constexpr (std::is_same_v<T, std::string>) {
                    w.U8(BinaryObjectString);
                    w.I32(++id);
                    w.String(v);
                } else if constexpr (std::is_same_v<T, EnumValue>) {
                    auto known = enumMetadata.find(v.TypeName);
                    if (known != enumMetadata.end()) {
                        w.U8(ClassWithId);
                        w.I32(++id);
                        w.I32(known->second);
                    } else {
                        if (libraryId == 0) {
                            libraryId = ++id;
                            w.U8(BinaryLibrary);
                            w.I32(libraryId);
                            w.String(EnumLibraryName);
                        }
                        w.U8(ClassWithMembersAndTypes);
                        w.I32(++id);
                        enumMetadata.emplace(v.TypeName, id);
                        w.String(v.TypeName);
                        w.I32(1);
                        w.String(EnumMemberName);
                        w.U8(BinaryPrimitive);
                        w.U8(PrimInt32);
                        w.I32(libraryId);
                    }
                    w.I32(v.Value);
                }
            },
            item->Raw());
    }
    w.Nulls(capacity - count);
    w.U8(MessageEnd);
    return std::move(w.Out);
}

ReadResult<std::string> ReadStringList(std::span<const uint8_t> bytes) {
    ReadResult<std::string> result;
    Reader r(bytes);
    ObjectIds ids;
    try {
        ListShape shape = ReadListHead(r, StringListTypeName, BinaryStringArray, ArraySingleString, result.WrongRootType);
        ReadSlots(r, shape, result.Items, [&] {
            if (r.U8() != BinaryObjectString) Reader::Fail("key is not a string");
            ids.Claim(r.I32());
            return r.String();
        });
    } catch (const ParseError& e) {
        result.Error = e.Message;
    }
    return result;
}

ReadResult<StoreValue> ReadObjectList(std::span<const uint8_t> bytes) {
    ReadResult<StoreValue> result;
    Reader r(bytes);
    ObjectIds ids;
    int32_t libraryId = 0;
    std::unordered_map<int32_t, std::string> enumTypes;  // id of an enum's first object -> type name
    try {
        ListShape shape = ReadListHead(r, ObjectListTypeName, BinaryObjectArray, ArraySingleObject, result.WrongRootType);
        ReadSlots(r, shape, result.Items, [&]() -> StoreValue {
            uint8_t code = r.U8();
            if (code == BinaryLibrary) {
                if (libraryId != 0) Reader::Fail("second library record");
                libraryId = r.I32();
                ids.Claim(libraryId);
                r.ExpectString(EnumLibraryName, "library");
                code = r.U8();
                if (code != ClassWithMembersAndTypes) Reader::Fail("library record not followed by its class");
            }
            switch (code) {
            case MemberPrimitiveTyped: return ReadPrimitive(r);
            case BinaryObjectString: {
                ids.Claim(r.I32());
                return StoreValue(r.String());
            }
            case ClassWithMembersAndTypes: {
                int32_t id = r.I32();
                ids.Claim(id);
                std::string typeName = r.String();
                if (typeName.empty()) Reader::Fail("enumeration type has no name");
                r.ExpectI32(1, "enumeration member count");
                r.ExpectString(EnumMemberName, "enumeration member");
                r.Expect(BinaryPrimitive, "primitive enumeration member");
                r.Expect(PrimInt32, "32-bit enumeration member");
                if (libraryId == 0 || r.I32() != libraryId) Reader::Fail("unknown library");
                enumTypes.emplace(id, typeName);
                return StoreValue(EnumValue{std::move(typeName), r.I32()});
            }
            case ClassWithId: {
                ids.Claim(r.I32());
                auto type = enumTypes.find(r.I32());
                if (type == enumTypes.end()) Reader::Fail("reference to an unknown class");
                return StoreValue(EnumValue{type->second, r.I32()});
            }
            default: Reader::Fail("unsupported record");
            }
        });
    } catch (const ParseError& e) {
        result.Error = e.Message;
    }
    return result;
}

}  // namespace Quenby::Storage::StoreFileFormat
