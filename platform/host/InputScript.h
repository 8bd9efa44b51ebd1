#pragma once
// Scripted input for headless runs: touches, keys and alert answers, by frame.
//
//   # comment (also after an event)
//   <frame> touch down|move|up|cancel <finger> <x> <y>   x, y in points
//   <frame> key down|up <KeyName>                        a key name such as Left, A, Space, F1
//   <frame> alert <button index>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Platform {

struct ScriptEvent {
    int Frame = 0;
    enum class Kind { TouchDown, TouchMove, TouchUp, TouchCancel, KeyDown, KeyUp, AlertAnswer } Type = Kind::TouchDown;
    int Finger = 0;
    float X = 0.0f, Y = 0.0f;
    std::string Key;
    int Answer = 0;
};

class InputScript {
public:
    // Tells whether a word names a key the run knows.
    using KeyNameCheck = std::function<bool(const std::string&)>;
    // A line an event: the longest scripts are some thousands of lines, past this a file is no script.
    static constexpr std::uint64_t MaxFileBytes = 16 << 20;

    // Throws std::runtime_error naming the file, and the line of a line it cannot read: a line that is no
    // event, or (with isKeyName) names no key. A path that is not a readable regular file, or one over
    // MaxFileBytes, is an error too, found without waiting (a FIFO is not opened for reading).
    static InputScript Load(const std::string& path, const KeyNameCheck& isKeyName = nullptr);
    // The same from a script's text; name stands for the file in messages.
    static InputScript FromText(const std::string& text, const std::string& name, const KeyNameCheck& isKeyName = nullptr) {
        return Parse(text, name, isKeyName);
    }
    // The frame's events in file order; empty for a frame without any.
    const std::vector<ScriptEvent>& EventsForFrame(int frame) const;
private:
    static InputScript Parse(const std::string& text, const std::string& name, const KeyNameCheck& isKeyName);

    std::map<int, std::vector<ScriptEvent>> byFrame_;
};

}  // namespace Platform
