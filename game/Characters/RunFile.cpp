/*
 * Turns a run into XML text and back. The attributes carry the best time, name and number; the
 * element's text holds a start line with a position, then one line per sample with the steps in
 * time, position and angle and a ground flag. Write forms the steps, ReadSamples adds them up
 * again, and Read wraps ReadSamples with the XML and attribute checks. NotRecorded applies
 * stricter rules on top of Read.
 */
#include "game/Characters/RunFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>

#include "engine/Utilities/Parser.h"
#include "engine/Utilities/RoundedText.h"
#include "framework/core/Exceptions.h"
#include "platform/foundation/RegularFile.h"
#include "scene/LayerSystem/RecordText.h"

namespace ZellCore::Characters {

using Corbel::Framework::FormatException;
using Corbel::Framework::Vector2;
using Quenby::Utilities::Parser;

namespace {

bool Blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

// The tokens of a line, without empty ones (indentation and doubled blanks).
std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> tokens;
    for (const std::string& t : Quenby::LayerSystem::SplitFields(line, ' ')) {
        std::string s = Quenby::LayerSystem::TrimText(t);
        if (!s.empty() && s.back() == '\r') s.pop_back();
        if (!s.empty()) tokens.push_back(std::move(s));
    }
    return tokens;
}

// Applied to the running total as well as to the start position, so finite steps that add up to an
// overflow are refused too.
void CheckFinite(Vector2 v, const std::string& where) {
    if (!std::isfinite(v.X) || !std::isfinite(v.Y)) throw FormatException(where + ": a position is not finite");
}

// Covers what a double-quoted attribute value needs. Working character by character keeps the
// ampersands it inserts from being escaped again.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

}  // namespace

std::vector<PartSpec> RunFile::ReadSamples(const std::string& text, const std::string& path, int firstLine) {
    const std::vector<std::string> lines = Quenby::LayerSystem::SplitFields(text, '\n');
    auto where = [&](size_t i) { return path + ":" + std::to_string(firstLine + static_cast<int>(i)); };
    size_t start = 0;
    while (start < lines.size() && Blank(lines[start])) ++start;
    if (start == lines.size()) throw FormatException(path + ": the run has no start line");
    std::vector<PartSpec> samples;
    size_t i = start;
    try {
        const auto first = Tokens(lines[start]);
        // The first token may be any word here; only NotRecorded insists on StartToken.
        if (first.size() < 2) throw FormatException(where(start) + ": the start line needs a position");
        Vector2 position = Parser::ParseVector2(first[1]);
        CheckFinite(position, where(start));
        // The start line gives only a position, so the first sample gets time 0, angle 0 and
        // grounded.
        samples.emplace_back(0.0f, position, 0.0f, true);
        double time = 0.0, angle = 0.0;
        size_t end = lines.size();
        // Drops one blank line at the end. A blank line between samples has no tokens and fails
        // the field count below.
        if (end > start + 1 && Blank(lines[end - 1])) --end;  // the text ends with a line feed
        for (i = start + 1; i < end; ++i) {
            const auto tokens = Tokens(lines[i]);
            if (tokens.size() < 4)
                throw FormatException(where(i) + ": a run sample needs 4 fields, this line has " + std::to_string(tokens.size()));
            time += Parser::ParseInt(tokens[0]) / TimeUnit;
            position = position + Parser::ParseVector2(tokens[1]);
            angle += Parser::ParseInt(tokens[2]) / AngleUnit;
            const bool grounded = Parser::ParseBool(tokens[3]);
            CheckFinite(position, where(i));
            samples.emplace_back(static_cast<float>(time), position, static_cast<float>(angle), grounded);
        }
    } catch (const Corbel::Framework::Exception& e) {
        const std::string message = e.what();
        // Messages that already begin with the path and a colon pass unchanged; parser errors get
        // the path and the current line put in front.
        if (message.rfind(path + ":", 0) == 0) throw;
        throw FormatException(where(i) + ": " + message);
    }
    return samples;
}

RunFile RunFile::Read(const std::string& data, const std::string& path) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(data.data(), data.size());
    if (!parsed) throw FormatException("Run file " + ::Platform::RegularFile::Quoted(path) + ": " + parsed.description());
    // Searches the whole tree, so the run element may be nested. NotRecorded accepts it only as
    // the root.
    const pugi::xml_node run = document.find_node([](const pugi::xml_node& n) {
        return n.type() == pugi::node_element && std::string(n.name()) == Element;
    });
    if (!run) throw FormatException("Run file " + ::Platform::RegularFile::Quoted(path) + " has no run element.");
    RunFile file;
    try {
        file.Best = Parser::ParseFloat(run.attribute(BestAttribute).value());
        file.Number = Parser::ParseInt(run.attribute(NumberAttribute).value());
    } catch (const Corbel::Framework::Exception& e) {
        throw FormatException("Run file " + ::Platform::RegularFile::Quoted(path) + ": " + e.what());
    }
    // The negated comparison catches NaN as well as negative times; infinity needs its own test.
    if (!(file.Best >= 0.0f) || std::isinf(file.Best)) throw FormatException("Run file " + ::Platform::RegularFile::Quoted(path) + ": the best time is not a time.");
    file.Name = run.attribute(NameAttribute).value();
    int firstLine = 1;
    if (const pugi::xml_node text = run.first_child()) {
        const auto offset = static_cast<size_t>(std::max<ptrdiff_t>(text.offset_debug(), 0));
        for (size_t i = 0; i < offset && i < data.size(); ++i)
            if (data[i] == '\n') ++firstLine;
    }
    file.Samples = ReadSamples(run.text().get(), path, firstLine);
    return file;
}

// Returns the reason why the data does not look like a recorded run, or an empty string when it
// does. The best time may differ from the last sample's by up to two time steps, 0.0002 s.
std::string RunFile::NotRecorded(const std::string& data, const std::string& path) {
    RunFile file;
    try {
        file = Read(data, path);
    } catch (const Corbel::Framework::Exception& e) {
        return e.what();
    }
    // Parsed a second time because RunFile keeps neither the root's name nor the start token. Read
    // has already accepted the same bytes, so the result is not tested.
    pugi::xml_document document;
    document.load_buffer(data.data(), data.size());
    const pugi::xml_node root = document.document_element();
    if (std::string(root.name()) != Element) return std::string("its root element is <") + root.name() + ">, not <" + Element + ">";
    const std::vector<std::string> lines = Quenby::LayerSystem::SplitFields(root.text().get(), '\n');
    const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return !Blank(line); });
    // front() has a token to return, since Read already required two on this start line.
    if (first == lines.end() || Tokens(*first).front() != StartToken) return std::string("its first line is no \"") + StartToken + "\" line";
    if (file.Samples.size() < 2) return "it holds no sample after its start";
    // Time steps are signed in the text, so they can run backwards; equal times pass.
    for (size_t i = 1; i < file.Samples.size(); ++i)
        if (file.Samples[i].Time < file.Samples[i - 1].Time) return "its samples go back in time";
    // The best time is written to 4 decimals, the samples' times in steps of 1/10000 s.
    if (std::fabs(double(file.Best) - double(file.Samples.back().Time)) > 2.0 / TimeUnit)
        return "its best time is not the time of its last sample";
    if (file.Number < 1) return "its run number is below 1";
    return {};
}

std::string RunFile::Write(float best, const std::string& name, int32_t number, const std::vector<PartSpec>& samples) {
    // With no samples there is no start position to write, and front() below needs one.
    if (samples.empty()) return {};
    std::string text = std::string("<") + Element + " " + BestAttribute + "=\"" + Quenby::Utilities::RoundedText(best, 4) + "\" " +
                       NameAttribute + "=\"" + Escaped(name) + "\" " + NumberAttribute + "=\"" + std::to_string(number) + "\">\n";
    text += std::string(StartToken) + " " + Parser::FormatVector2(samples.front().Position) + "\n";
    // Steps between rounded totals, so reading them back does not drift.
    int64_t lastTicks = 0, lastAngle = 0;
    Vector2 last = samples.front().Position;
    for (size_t i = 1; i < samples.size(); ++i) {
        const PartSpec& s = samples[i];
        // The total is rounded, not the step. At 10000 ticks a second, times 0.01666, 0.03333 and
        // 0.05 become 167, 333 and 500, written as 167, 166 and 167, which add up to 500 again.
        const auto ticks = static_cast<int64_t>(std::nearbyint(double(s.Time) * TimeUnit));
        const auto angle = static_cast<int64_t>(std::nearbyint(double(s.Angle) * AngleUnit));
        const Vector2 step = s.Position - last;
        text += std::to_string(ticks - lastTicks) + " " + Parser::FormatVector2(step) + " " + std::to_string(angle - lastAngle) +
                " " + (s.Grounded ? "1" : "0") + "\n";
        // Adds the step as the reader does instead of copying s.Position, so a float rounding
        // error in one step is made up for in the next.
        last = last + step;
        lastTicks = ticks;
        lastAngle = angle;
    }
    text += std::string("</") + Element + ">\n";
    return text;
}

}  // namespace ZellCore::Characters
