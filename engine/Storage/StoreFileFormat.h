#pragma once
// The store's two files: a generic list of strings (the keys) and a generic list of objects
// (the values), each one object stream in the binary object-serialisation format (MS-NRBF).
//
// The reader takes what the platform's binary formatter writes, not only what the writer here
// produces: objects written after the element array and referred to from it (a string stored
// twice, boxed enumerations, queues), null records and packed null runs inside the element count,
// library records anywhere before their first use, negative ids on objects nothing refers to, and
// type and library names of any version, culture or key. It never instantiates a type named by the
// file: an object becomes a value only when its shape is one of the kinds a StoreValue holds. Every
// length is checked against the bytes that remain, and the reader keeps no more than a bounded
// number of elements however the file packs its nulls.
//
// The writer lays a stream out as the formatter does (strings in place and written once, other
// objects after the array in the order they are referred to), so the formatter reads it too.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Storage/StoreValue.h"

namespace Quenby::Storage::StoreFileFormat {

// Type names written into the streams.
extern const char* const StringListTypeName;
extern const char* const ObjectListTypeName;
// The library every stored enumeration type is written as belonging to, unless the value names
// another; any library whose simple name is the game's (EnumLibrarySimpleName) reads as the game's.
extern const char* const EnumLibraryName;
extern const char* const EnumLibrarySimpleName;
// The library the generic queue belongs to.
extern const char* const SystemLibraryName;

// The most elements a list may declare: far beyond any saved game, and a bound on what a packed
// null run can make the reader allocate.
constexpr int32_t MaxElements = 1 << 20;

// Enumeration types known by name: a file may name any library for them. Types of the game's own
// library need no registration.
void RegisterEnumType(const std::string& typeName);
bool IsKnownEnumType(const std::string& typeName);

// A type name without the library parts of it or of its generic arguments:
// "List`1[[System.String, mscorlib, Version=...]]" becomes "List`1[[System.String]]".
std::string WithoutLibraries(const std::string& typeName);

std::vector<uint8_t> WriteStringList(const std::vector<std::string>& items);
std::vector<uint8_t> WriteObjectList(const std::vector<const StoreValue*>& items);

// What a read produced. On a damaged stream Items holds the elements read before the damage
// and Error says what went wrong; a wrong root type yields no items.
template <typename T>
struct ReadResult {
    std::vector<T> Items;
    std::string Error;
    bool WrongRootType = false;
    bool Ok() const { return Error.empty(); }
};

ReadResult<std::string> ReadStringList(std::span<const uint8_t> bytes);
ReadResult<StoreValue> ReadObjectList(std::span<const uint8_t> bytes);

}  // namespace Quenby::Storage::StoreFileFormat
