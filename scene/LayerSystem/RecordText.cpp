/*
 * Breaks record text into checked fields and says where a record came from when it is refused. The
 * Record functions parse a field and pass the numbers through CheckedRecordNumber, whose
 * FormatException TryRecord turns into a RecordLog::Skip. The log line takes its position from the
 * innermost living RecordSource of the thread, so a source has to exist while records are read for
 * the file to be named.
 */
#include "scene/LayerSystem/RecordText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Utilities/Parser.h"
#include "scene/LayerSystem/LevelFormat.h"

namespace Quenby::LayerSystem {

namespace {
// Head of a chain linked through previous_; each thread has its own, so loads on different threads
// do not mix up their file names.
thread_local RecordSource* currentSource = nullptr;
}

// Adjacent separators give an empty field, so "a  b" becomes "a", "" and "b", and later fields
// move up one index. Empty text gives one empty field, not none.
std::vector<std::string> SplitFields(std::string_view text, char separator) {
    std::vector<std::string> fields;
    fields.reserve(size_t(std::count(text.begin(), text.end(), separator)) + 1);
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            fields.emplace_back(text.substr(start));
            return fields;
        }
        fields.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string TrimText(std::string_view text) {
    const char* blanks = " \t\n\r\f\v";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

// The reference points into fields and lasts no longer than that vector. The message counts from
// 1, so a missing index 4 is reported as field 5.
const std::string& FieldAt(const std::vector<std::string>& fields, size_t index, const char* what) {
    if (index >= fields.size())
        throw Corbel::Framework::FormatException("record too short: no " + std::string(what) + " (field " +
                                                 std::to_string(index + 1) + ")");
    return fields[index];
}

float CheckedRecordNumber(float value, float limit, const char* what, std::string_view text) {
    // NaN needs the isfinite test, since it compares false with any limit. The limit itself
    // passes, with either sign.
    if (!std::isfinite(value) || std::fabs(value) > limit)
        throw Corbel::Framework::FormatException(std::string(what) + " '" + std::string(text) +
                                                 "' is not a finite number within " + FloatText(limit));
    return value;
}

float RecordFloat(std::string_view text, const char* what) {
    return CheckedRecordNumber(Utilities::Parser::ParseFloat(text), LevelFormat::MaxRecordMagnitude, what, text);
}

namespace {
Corbel::Framework::Vector2 CheckedVector(std::string_view text, float limit, const char* what) {
    const Corbel::Framework::Vector2 v = Utilities::Parser::ParseVector2(text);
    CheckedRecordNumber(v.X, limit, what, text);
    CheckedRecordNumber(v.Y, limit, what, text);
    return v;
}
}  // namespace

Corbel::Framework::Vector2 RecordVector(std::string_view text, const char* what) {
    return CheckedVector(text, LevelFormat::MaxRecordMagnitude, what);
}

Corbel::Framework::Vector2 RecordScale(std::string_view text, const char* what) {
    return CheckedVector(text, LevelFormat::MaxRecordScale, what);
}

// previous_ takes the outer source before currentSource is replaced, so sources can nest if they
// are destroyed in reverse order on the same thread. lines is not copied and must outlive this
// object; it may be null.
RecordSource::RecordSource(std::string file, const std::vector<int>* lines)
    : file_(std::move(file)), lines_(lines), previous_(currentSource) {
    currentSource = this;
}

RecordSource::~RecordSource() { currentSource = previous_; }

// With lines {12, 14}, index 1 gives the file name and ":14"; an index past the list gives the
// file name alone.
std::string RecordSource::Describe(size_t recordIndex) {
    if (!currentSource) return "record " + std::to_string(recordIndex + 1);
    std::string where = currentSource->file_;
    if (currentSource->lines_ && recordIndex < currentSource->lines_->size())
        where += ":" + std::to_string((*currentSource->lines_)[recordIndex]);
    return where;
}

void RecordLog::Skip(size_t recordIndex, const std::string& reason) {
    ++skipped_;
    std::fprintf(stderr, "Level: %s: skipped record: %s\n", RecordSource::Describe(recordIndex).c_str(), reason.c_str());
}

void RecordLog::Note(size_t recordIndex, const std::string& what) {
    std::fprintf(stderr, "Level: %s: %s\n", RecordSource::Describe(recordIndex).c_str(), what.c_str());
}

}  // namespace Quenby::LayerSystem

#include <charconv>

namespace Quenby::LayerSystem {
std::string FloatText(float value) {
    char buffer[32];
    // to_chars writes no terminating null, so the string must end at result.ptr. The text parses
    // back to the same float: 0.1f gives "0.1".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
}  // namespace Quenby::LayerSystem
