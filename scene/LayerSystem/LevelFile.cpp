/*
 * Turns one layer's XML file into visitor callbacks. Read parses the whole file before the visitor
 * hears anything, so a malformed file delivers no part of its content. Walker then goes through
 * the elements in document order, picks out revision and depth elements at whatever nesting they
 * stand, and passes a wanted depth's text to SplitRecords. LineTable turns the parser's byte
 * offsets into the line numbers used in log lines, errors and records. Refusal shares the parse
 * step but also checks the root element, which Read does not.
 */
#include "scene/LayerSystem/LevelFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>

#include "engine/Utilities/Parser.h"
#include "framework/core/Exceptions.h"
#include "platform/foundation/RegularFile.h"
#include "scene/LayerSystem/LevelFormat.h"
#include "scene/LayerSystem/RecordText.h"

namespace Quenby::LayerSystem {

using Corbel::Framework::Content::ContentLoadException;
using Utilities::Parser;

namespace {

// Line numbers (from 1) of byte offsets in the file.
class LineTable {
public:
    explicit LineTable(const std::string& data) {
        for (size_t i = 0; i < data.size(); ++i)
            if (data[i] == '\n') breaks_.push_back(static_cast<ptrdiff_t>(i));
    }
    int LineOf(ptrdiff_t offset) const {
        if (offset < 0) return 0;
        return static_cast<int>(std::lower_bound(breaks_.begin(), breaks_.end(), offset) - breaks_.begin()) + 1;
    }

private:
    std::vector<ptrdiff_t> breaks_;
};

// Holds references only, so the path, the line table and the visitor must outlive the traversal.
class Walker : public pugi::xml_tree_walker {
public:
    Walker(const std::string& path, const LineTable& lines, const LevelFile::Visitor& visitor)
        : path_(path), lines_(lines), visitor_(visitor) {}

    bool for_each(pugi::xml_node& node) override {
        if (node.type() != pugi::node_element) return true;
        if (std::strcmp(node.name(), LevelFormat::RevisionElement) == 0) {
            ReadRevision(node);
        } else if (std::strcmp(node.name(), LevelFormat::DepthElement) == 0) {
            ReadDepth(node);
        }
        // Returning false would end the whole traversal, so a skipped element also has to end up
        // here.
        return true;
    }

private:
    void Skip(const pugi::xml_node& node, const char* what, const std::string& reason) {
        std::fprintf(stderr, "Level: %s:%d: skipped %s element: %s\n", path_.c_str(), lines_.LineOf(node.offset_debug()),
                     what, reason.c_str());
    }

    void ReadRevision(const pugi::xml_node& node) {
        try {
            // The callback runs inside the try, so a framework exception it throws is logged as a
            // skipped element too. The callbacks in ReadDepth stand outside its try, and their
            // exceptions leave Read.
            int revision = Parser::ParseInt(node.attribute(LevelFormat::RevisionAttribute).value());
            if (visitor_.Revision) visitor_.Revision(revision);
        } catch (const Corbel::Framework::Exception& e) {
            Skip(node, LevelFormat::RevisionElement, e.what());
        }
    }

    void ReadDepth(const pugi::xml_node& node) {
        LevelFile::DepthBlock block;
        try {
            block.Depth = Parser::ParseFloat(node.attribute(LevelFormat::DepthAttribute).value());
            if (!LevelFormat::IsDepth(block.Depth))
                throw Corbel::Framework::FormatException("depth '" + std::string(node.attribute(LevelFormat::DepthAttribute).value()) +
                                                         "' is not a positive finite number");
        } catch (const Corbel::Framework::Exception& e) {
            Skip(node, LevelFormat::DepthElement, e.what());
            return;
        }
        // Asked before the text is split, so an unwanted depth costs no record work. Without this
        // callback every valid depth is wanted.
        if (visitor_.WantsDepth && !visitor_.WantsDepth(block.Depth)) return;
        pugi::xml_node text = node.first_child();
        while (text && text.type() != pugi::node_pcdata && text.type() != pugi::node_cdata) text = text.next_sibling();
        // An element without text still reaches the Depth callback, with both lists empty.
        if (text) LevelFile::SplitRecords(text.value(), lines_.LineOf(text.offset_debug()), block.Records, block.Lines);
        if (visitor_.Depth) visitor_.Depth(block);
    }

    const std::string& path_;
    const LineTable& lines_;
    const LevelFile::Visitor& visitor_;
};

// Parses data into document: the line and the parser's words when it is not well-formed XML, else empty.
std::string Parse(const std::string& data, const LineTable& lines, pugi::xml_document& document) {
    const pugi::xml_parse_result result = document.load_buffer(data.data(), data.size());
    if (result) return {};
    return "line " + std::to_string(lines.LineOf(result.offset)) + ": " + result.description();
}

}  // namespace

void LevelFile::SplitRecords(const std::string& text, int firstLine, RecordList& records, std::vector<int>& lines) {
    std::string cleaned;
    cleaned.reserve(text.size());
    std::remove_copy(text.begin(), text.end(), std::back_inserter(cleaned), LevelFormat::RemovedCharacter);
    int line = firstLine;
    for (const std::string& piece : SplitFields(cleaned, '\n')) {
        if (piece.size() >= static_cast<size_t>(LevelFormat::MinimumRecordLength)) {
            records.push_back(TrimText(piece));
            lines.push_back(line);
        }
        // Dropped pieces must count as well, or later records would be logged with too low a line.
        ++line;
    }
}

void LevelFile::Read(const std::string& path, const Visitor& visitor) {
    std::string why;
    const std::optional<std::string> read = ::Platform::RegularFile::Read(path, LevelFormat::MaxLevelFileBytes, &why);
    if (!read) throw ContentLoadException(why.empty() ? "Level file '" + path + "' cannot be opened." : "Level file " + why + ".");
    const std::string& data = *read;
    LineTable lines(data);

    pugi::xml_document document;
    if (const std::string why = Parse(data, lines, document); !why.empty())
        throw ContentLoadException("Level file " + ::Platform::RegularFile::Quoted(path) + " " + why);
    Walker walker(path, lines, visitor);
    document.traverse(walker);
}

std::string LevelFile::Refusal(const std::string& data) {
    pugi::xml_document document;
    if (std::string why = Parse(data, LineTable(data), document); !why.empty()) return why;
    const std::string root = document.document_element().name();
    if (root != LevelFormat::RootElement)
        return "not a level file: its root element is '" + root + "', not '" + LevelFormat::RootElement + "'";
    return {};
}

}  // namespace Quenby::LayerSystem
