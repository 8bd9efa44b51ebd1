/*
 * Reads a text script of input events and hands them out by frame number. Load fetches the file's
 * bytes and passes them to Parse, which cuts them into lines and words and has ReadEvent turn each
 * line that is not blank into an event. The first bad line ends the reading with an exception that
 * names the script and the line, so no half-read script comes out. EventsForFrame then only looks
 * up what was stored.
 */
#include "platform/host/InputScript.h"

#include "platform/foundation/RegularFile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string_view>
#include <stdexcept>

namespace Platform {

namespace {

// The whole word must be a decimal number from 0 to the largest int. An empty word needs its own
// test, since strtol would stop at once on the closing '\0' and look successful.
bool ToInt(const std::string& word, int& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    // strtol sets errno only on failure, so an old ERANGE has to be cleared first.
    errno = 0;
    const long parsed = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || parsed < 0 || parsed > std::numeric_limits<int>::max()) return false;
    value = int(parsed);
    return true;
}

bool ToFloat(const std::string& word, float& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(word.c_str(), &end);
    // Negative coordinates pass; "nan" and "inf", which strtof reads as numbers, do not.
    if (*end != '\0' || errno == ERANGE || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

// Reads one event from the words of a line; false when they do not form one.
bool ReadEvent(const std::vector<std::string>& w, ScriptEvent& e) {
    if (w.size() < 2 || !ToInt(w[0], e.Frame)) return false;
    // The word counts are exact, so a missing or surplus word refuses the line. "120 touch down 0
    // 160 240" has six words and gives frame 120, finger 0, X 160 and Y 240.
    if (w[1] == "touch" && w.size() == 6) {
        if (w[2] == "down") e.Type = ScriptEvent::Kind::TouchDown;
        else if (w[2] == "move") e.Type = ScriptEvent::Kind::TouchMove;
        else if (w[2] == "up") e.Type = ScriptEvent::Kind::TouchUp;
        else if (w[2] == "cancel") e.Type = ScriptEvent::Kind::TouchCancel;
        else return false;
        return ToInt(w[3], e.Finger) && ToFloat(w[4], e.X) && ToFloat(w[5], e.Y);
    }
    if (w[1] == "key" && w.size() == 4) {
        if (w[2] == "down") e.Type = ScriptEvent::Kind::KeyDown;
        else if (w[2] == "up") e.Type = ScriptEvent::Kind::KeyUp;
        else return false;
        e.Key = w[3];
        return true;
    }
    if (w[1] == "alert" && w.size() == 3) {
        e.Type = ScriptEvent::Kind::AlertAnswer;
        return ToInt(w[2], e.Answer);
    }
    return false;
}

}  // namespace

InputScript InputScript::Load(const std::string& path, const KeyNameCheck& isKeyName) {
    // Only a regular file: a FIFO or a device would be waited on, or read without end.
    const RegularFile::Result read = RegularFile::Read(path, MaxFileBytes);
    if (read.status == RegularFile::Status::NotAFile || read.status == RegularFile::Status::TooLarge)
        throw std::runtime_error(read.why + ": not an input script");
    // An empty reason is reported as a missing file.
    if (!read)
        throw std::runtime_error(RegularFile::Quoted(path) + ": cannot read the input script (" + (read.why.empty() ? "no such file" : read.why) + ")");
    return Parse(read.bytes, path, isKeyName);
}

InputScript InputScript::Parse(const std::string& text, const std::string& name, const KeyNameCheck& isKeyName) {
    InputScript script;
    // A UTF-8 byte-order mark, which some editors put first, is no part of the first line.
    constexpr std::string_view Mark = "\xEF\xBB\xBF";
    std::istringstream lines(text.starts_with(Mark) ? text.substr(Mark.size()) : text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Tested on the whole line, comment included. The number readers stop at a NUL, so "12\0x"
        // would otherwise pass as 12.
        if (line.find('\0') != std::string::npos)
            throw std::runtime_error(RegularFile::Quoted(name) + ":" + std::to_string(number) + ": holds a NUL byte");
        // A '#' starts a comment anywhere in the line, even inside a word. Without one, find gives
        // npos and the whole line is kept.
        const std::string content = line.substr(0, line.find('#'));
        std::istringstream words(content);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        ScriptEvent event;
        if (!ReadEvent(w, event))
            throw std::runtime_error(RegularFile::Quoted(name) + ":" + std::to_string(number) + ": not an input event: " + RegularFile::Quoted(content));
        const bool isKey = event.Type == ScriptEvent::Kind::KeyDown || event.Type == ScriptEvent::Kind::KeyUp;
        // With an empty isKeyName any key name is accepted.
        if (isKey && isKeyName && !isKeyName(event.Key))
            throw std::runtime_error(RegularFile::Quoted(name) + ":" + std::to_string(number) + ": unknown key name " + RegularFile::Quoted(event.Key) +
                                     " (names as in Keys: Left, A, Space, F1, ...)");
        // Lines may come in any order of frames; events of the same frame keep their order in the
        // script.
        script.byFrame_[event.Frame].push_back(std::move(event));
    }
    return script;
}

const std::vector<ScriptEvent>& InputScript::EventsForFrame(int frame) const {
    // Shared by the frames without events, so that a reference can be returned without adding an
    // entry to the script.
    static const std::vector<ScriptEvent> none;
    const auto found = byFrame_.find(frame);
    return found == byFrame_.end() ? none : found->second;
}

}  // namespace Platform
