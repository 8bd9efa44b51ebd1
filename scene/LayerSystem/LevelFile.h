#pragma once
// One layer's level file: its revision and, element by element, the records of each depth.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scene/LayerSystem/ILayer.h"

namespace Quenby::LayerSystem {

class LevelFile {
public:
    // The records of one depth element and the file line each record starts on.
    struct DepthBlock {
        float Depth = 0.0f;
        RecordList Records;
        std::vector<int> Lines;
    };

    // The revision element's value; a depth element's depth, then (only when wanted) its records.
    struct Visitor {
        std::function<void(int revision)> Revision;
        std::function<bool(float depth)> WantsDepth;
        std::function<void(DepthBlock& block)> Depth;
    };

    // Reads the file at path; a file that is not well-formed XML throws ContentLoadException naming it.
    // A revision or depth attribute that does not parse, or a depth that is not positive and finite, is
    // logged and its element skipped.
    static void Read(const std::string& path, const Visitor& visitor);

    // Why data is not a level file as a save writes one: not well-formed XML (the line and the parser's words), or
    // a root element other than LevelFormat::RootElement; empty when it is one.
    static std::string Refusal(const std::string& data);

    // The text of one depth element as records: the removed character taken out, split at line feeds,
    // pieces shorter than the minimum dropped, the rest trimmed. firstLine is the file line of the text.
    static void SplitRecords(const std::string& text, int firstLine, RecordList& records, std::vector<int>& lines);
};

}  // namespace Quenby::LayerSystem
