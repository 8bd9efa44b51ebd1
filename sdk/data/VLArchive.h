#pragma once
// Keyed archiving of a value graph into the SDK's archive format (VLArchiveFormat.h) and back. Decoding never
// throws: anything that is not an archive this SDK writes gives nothing. The writer never writes what the reader
// refuses: a container nested deeper than VLArchiveFormat::MaxDepth levels is written as null (and logged).
#include <optional>
#include <string>

#include "sdk/data/VLValue.h"

struct VLArchive {
    static std::string archivedDataWithRootObject(const VLValue& root);
    static std::optional<VLValue> unarchiveObjectWithData(const std::string& bytes);
};
