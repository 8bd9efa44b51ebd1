#pragma once
// The store's two files: a generic list of strings (the keys) and a generic list of objects
// (the values), each one object stream in the binary object-serialisation format (MS-NRBF).
//
// The reader accepts only the records and value kinds the writer produces, never instantiates
// a type named by the file, and checks every length against the bytes that remain.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Storage/StoreValue.h"

namespace Quenby::Storage::StoreFileFormat {

// Type names written into the streams.
extern const char* const StringListTypeName;
extern const char* const ObjectListTypeName;
// The library every stored enumeration type is written as belonging to.
extern const char* const EnumLibraryName;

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
