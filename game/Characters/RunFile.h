#pragma once
// The run file of the recorded-run character: <run best="<seconds>" name="<text>" number="<int>">, whose text
// holds one line per sample: first "start <position>", then "<time step in 1/10000 s> <position step> <angle
// step in 1/100 rad> <grounded>", each step counted from the sample before. A line with too few fields, a
// value that does not parse or is not finite, or a missing run element is a FormatException naming the file
// (and the line); nothing is kept from such a file.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/math/Vector2.h"

namespace ZellCore::Characters {

class PartSpec {
public:
    using Vector2 = Corbel::Framework::Vector2;

    PartSpec(float time, Vector2 position, float angle, bool grounded)
        : Time(time), Position(position), Angle(angle), Grounded(grounded) {}

    float GetTime() const { return Time; }
    void SetTime(float v) { Time = v; }
    Vector2 GetPosition() const { return Position; }
    void SetPosition(Vector2 v) { Position = v; }
    void SetPositionValue(Vector2 v) { Position = v; }
    float GetAngle() const { return Angle; }
    void SetAngle(float v) { Angle = v; }
    bool GetGrounded() const { return Grounded; }
    void SetGrounded(bool v) { Grounded = v; }

    float Time;
    Vector2 Position;
    float Angle;
    bool Grounded;
};

struct RunFile {
    static constexpr const char* Suffix = ".xml";
    // A sample a frame is a few kilobytes a second of race: past this a run would last hours, and the file is no
    // run of this game's.
    static constexpr std::uint64_t MaxFileBytes = 16 << 20;
    static constexpr const char* Element = "run";
    static constexpr const char* BestAttribute = "best";
    static constexpr const char* NameAttribute = "name";
    static constexpr const char* NumberAttribute = "number";
    static constexpr const char* StartToken = "start";
    static constexpr double TimeUnit = 10000.0;
    static constexpr double AngleUnit = 100.0;

    float Best = 0.0f;
    std::string Name;
    int32_t Number = 0;
    std::vector<PartSpec> Samples;

    // The whole file's bytes; path names it in errors.
    static RunFile Read(const std::string& data, const std::string& path);
    // The samples of the run element's text, whose first line is line firstLine of the file.
    static std::vector<PartSpec> ReadSamples(const std::string& text, const std::string& path, int firstLine);
    // Why data, though it may read, is no run as a race records one (empty when it is): a race's run is the whole
    // file's run element, opened by the start line, with at least one sample after it, in time order, its best time
    // the time of its last sample (to the written precision), and a run number of at least 1.
    static std::string NotRecorded(const std::string& data, const std::string& path);
    // The file text for a run (empty without samples), in the form Read takes.
    static std::string Write(float best, const std::string& name, int32_t number, const std::vector<PartSpec>& samples);
};

}  // namespace ZellCore::Characters
