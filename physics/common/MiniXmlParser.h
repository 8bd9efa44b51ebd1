#pragma once
// A small reader of XML-like documents for the world file: elements, attributes and plain text only (no
// declaration, comment, CDATA, DOCTYPE or character reference). The whole input is read into memory, split
// into tokens and built into a tree. Nesting deeper than MaxDepth and input that ends inside an element are
// errors; nothing is read past the end.
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Exceptions.h"

namespace GirderPhysics::Common {

class MiniXmlException : public Corbel::Framework::Exception {
public:
    MiniXmlException() : Exception("The document is not well formed.") {}
    explicit MiniXmlException(const std::string& message) : Exception(message) {}
};

class MiniXmlAttribute {
public:
    std::string Name;
    std::string Value;
};

class MiniXmlElement {
public:
    std::vector<MiniXmlAttribute> Attributes;
    std::vector<std::unique_ptr<MiniXmlElement>> Children;
    std::string Name;
    // The last run of text directly inside the element.
    std::string Value;
    std::string OuterXml;
    std::string InnerXml;
};

class MiniXmlBuffer {
public:
    // A UTF-8 byte-order mark is dropped.
    explicit MiniXmlBuffer(std::istream& stream);
    explicit MiniXmlBuffer(std::string text);

    const std::string& Text() const { return text_; }
    int Position = 0;
    int Length() const { return int(text_.size()); }
    // Both fail with an index error at the end of the text.
    char Next();
    char Peek() const;
    bool EndOfBuffer() const { return Position >= Length(); }

private:
    std::string text_;
};

class MiniXmlParser {
public:
    static constexpr int MaxDepth = 256;

    explicit MiniXmlParser(std::istream& stream) : buffer_(stream) {}
    explicit MiniXmlParser(std::string text) : buffer_(std::move(text)) {}

    // A missing file is an IO error.
    static std::unique_ptr<MiniXmlElement> Load(const std::string& path);
    static std::unique_ptr<MiniXmlElement> Load(std::istream& stream);

    void Parse();
    std::string NextToken();
    std::string PeekToken();
    std::string ReadUntil(char stop);

    std::unique_ptr<MiniXmlElement> RootNode;

private:
    std::unique_ptr<MiniXmlElement> ParseElement(int depth);

    MiniXmlBuffer buffer_;
};

}  // namespace GirderPhysics::Common
