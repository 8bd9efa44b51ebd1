#pragma once
// Splitting level records into fields, and skipping the ones that cannot be read with a log line
// that names the level file and line.
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Exceptions.h"
#include "framework/math/Vector2.h"

namespace Quenby::LayerSystem {

// Splits at every separator; empty fields count.
std::vector<std::string> SplitFields(std::string_view text, char separator = ' ');
std::string TrimText(std::string_view text);
// The field at index, or a FormatException naming what is missing.
const std::string& FieldAt(const std::vector<std::string>& fields, size_t index, const char* what);

// A number of a record (the parser's fixed-culture form), refused with a FormatException naming what
// unless it is finite and its magnitude at most the record limit (LevelFormat::MaxRecordMagnitude).
float RecordFloat(std::string_view text, const char* what);
// A two-number field (the parser's vector forms), each number checked as RecordFloat checks it.
Corbel::Framework::Vector2 RecordVector(std::string_view text, const char* what);
// A scale field: a vector whose components lie within the scale limit (LevelFormat::MaxRecordScale).
Corbel::Framework::Vector2 RecordScale(std::string_view text, const char* what);
// The value itself when it is finite and within limit, else a FormatException naming what.
float CheckedRecordNumber(float value, float limit, const char* what, std::string_view text);

// Where the records being loaded come from. The layer manager sets it around each call of a layer's Load.
class RecordSource {
public:
    RecordSource(std::string file, const std::vector<int>* lines);
    ~RecordSource();
    RecordSource(const RecordSource&) = delete;
    RecordSource& operator=(const RecordSource&) = delete;

    // "file:line" of the record at index; without a source the record's number in its list.
    static std::string Describe(size_t recordIndex);

private:
    std::string file_;
    const std::vector<int>* lines_;
    RecordSource* previous_;
};

class RecordLog {
public:
    // Writes one line to standard error: where the record is and why it was skipped.
    static void Skip(size_t recordIndex, const std::string& reason);
    // Writes one line about a record that was kept with part of it left out.
    static void Note(size_t recordIndex, const std::string& what);
    static int SkippedCount() { return skipped_; }

private:
    static inline int skipped_ = 0;
};

// Runs read(); when it fails the record at index is skipped and logged, and false returned.
// Content that cannot be loaded is not a record fault and goes on to the caller.
template <typename Read>
bool TryRecord(size_t index, Read&& read) {
    try {
        read();
        return true;
    } catch (const Corbel::Framework::Content::ContentLoadException&) {
        throw;
    } catch (const Corbel::Framework::Exception& e) {
        RecordLog::Skip(index, e.what());
        return false;
    }
}

// TryRecord for every record: read(index).
template <typename Read>
void ReadEachRecord(size_t count, Read&& read) {
    for (size_t i = 0; i < count; ++i) TryRecord(i, [&] { read(i); });
}

}  // namespace Quenby::LayerSystem

namespace Quenby::LayerSystem {
// A float in its shortest text form ('.' as the decimal point).
std::string FloatText(float value);
}  // namespace Quenby::LayerSystem
