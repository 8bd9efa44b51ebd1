/*
 * Builds an element tree by recursive descent over text held in memory. Load hands a stream to a
 * parser, Parse starts ParseElement at depth 0, and that method pulls tokens and calls itself for
 * each child. All of them share one cursor, the buffer's Position; looking ahead means saving it,
 * reading on and putting it back. The loops carry no end test of their own: Next throws when the
 * text runs out, which is what stops them on truncated input.
 */
#include "physics/common/MiniXmlParser.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace GirderPhysics::Common {

using Corbel::Framework::IndexOutOfRangeException;

namespace {

bool IsPunctuation(char c) { return c == '/' || c == '<' || c == '>' || c == '='; }

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Drops the control characters: C0, DEL, and the C1 range as UTF-8 (C2 80 to C2 9F).
std::string WithoutControls(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) continue;
        // C2 also leads printable characters, so the byte after it decides: C2 85 is dropped as a
        // pair, while C2 A9 stays, with A9 appended on the next turn.
        if (c == 0xC2 && i + 1 < text.size()) {
            auto d = static_cast<unsigned char>(text[i + 1]);
            if (d >= 0x80 && d <= 0x9F) {
                ++i;
                continue;
            }
        }
        out += char(c);
    }
    return out;
}

void StripQuotes(std::string& text) {
    // Each end is tested separately, at most one quote going from each. The second empty test
    // matters for a text that was a single quote, since back() on an empty string is undefined.
    if (!text.empty() && text.front() == '"') text.erase(0, 1);
    if (!text.empty() && text.back() == '"') text.pop_back();
}

std::string Trimmed(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && IsWhiteSpace(text[first])) ++first;
    while (last > first && IsWhiteSpace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

}  // namespace

MiniXmlBuffer::MiniXmlBuffer(std::istream& stream)
    : MiniXmlBuffer(std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>())) {}

MiniXmlBuffer::MiniXmlBuffer(std::string text) : text_(std::move(text)) {
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) text_.erase(0, 3);
}

char MiniXmlBuffer::Next() {
    // Position is a public field that callers rewind, so a negative value is checked as well as
    // the end.
    if (Position < 0 || Position >= Length()) throw IndexOutOfRangeException("The document ends too early.");
    return text_[size_t(Position++)];
}

char MiniXmlBuffer::Peek() const {
    if (Position < 0 || Position >= Length()) throw IndexOutOfRangeException("The document ends too early.");
    return text_[size_t(Position)];
}

std::unique_ptr<MiniXmlElement> MiniXmlParser::Load(const std::string& path) {
    // Binary mode keeps the bytes as stored, with no line-end translation.
    std::ifstream file(path, std::ios::binary);
    if (!file) throw Corbel::Framework::IOException("Could not open the file '" + path + "'.");
    return Load(file);
}

std::unique_ptr<MiniXmlElement> MiniXmlParser::Load(std::istream& stream) {
    MiniXmlParser parser(stream);
    parser.Parse();
    return std::move(parser.RootNode);
}

void MiniXmlParser::Parse() {
    // ParseElement returns null only when the cursor is already at the end on entry, which here
    // means an empty document.
    RootNode = ParseElement(0);
    if (!RootNode) throw MiniXmlException("The document holds no element.");
}

// Punctuation is a token by itself and also ends a word; white space only separates. So <a b="c">
// yields <, a, b, =, c and >, the quotes being stripped at the end.
std::string MiniXmlParser::NextToken() {
    std::string token;
    for (;;) {
        char c = buffer_.Next();
        if (IsPunctuation(c)) {
            if (token.empty()) {
                token = c;
            } else {
                // Puts the punctuation back so that it becomes the next token.
                --buffer_.Position;
            }
            break;
        }
        if (IsWhiteSpace(c)) {
            if (token.empty()) continue;
            break;
        }
        token += c;
    }
    token = WithoutControls(token);
    StripQuotes(token);
    if (token.empty()) throw IndexOutOfRangeException("An empty token in the document.");
    return token;
}

std::string MiniXmlParser::PeekToken() {
    int position = buffer_.Position;
    std::string token = NextToken();
    buffer_.Position = position;
    return token;
}

std::string MiniXmlParser::ReadUntil(char stop) {
    std::string text;
    for (;;) {
        char c = buffer_.Next();
        if (c == stop) break;
        text += c;
    }
    // The stop character stays unread, so the caller's next token begins with it.
    --buffer_.Position;
    StripQuotes(text);
    return text;
}

std::unique_ptr<MiniXmlElement> MiniXmlParser::ParseElement(int depth) {
    if (buffer_.EndOfBuffer()) return nullptr;
    // Bounds the recursion and with it the call stack. The root has depth 0.
    if (depth > MaxDepth) throw MiniXmlException("The document nests elements too deeply.");
    int start = buffer_.Position;
    std::string token = NextToken();
    if (token != "<") throw MiniXmlException("Expected the start of an element but found " + token);
    auto element = std::make_unique<MiniXmlElement>();
    element->Name = NextToken();
    // Cuts the raw text from the given position up to the cursor, so it must be called right after
    // the element's last '>' has been consumed.
    auto outerFrom = [&](int from) {
        return Trimmed(WithoutControls(buffer_.Text().substr(size_t(from), size_t(buffer_.Position - from))));
    };
    for (;;) {
        token = NextToken();
        if (token == ">") break;
        if (token == "/") {
            // Consumes the token after the slash so that OuterXml reaches to the end of the tag.
            NextToken();
            element->OuterXml = outerFrom(start);
            element->InnerXml.clear();
            return element;
        }
        MiniXmlAttribute attribute;
        attribute.Name = token;
        std::string equals = NextToken();
        if (equals != "=") throw MiniXmlException("Expected '=' after an attribute name but found " + equals);
        attribute.Value = NextToken();
        element->Attributes.push_back(std::move(attribute));
    }
    for (;;) {
        int mark = buffer_.Position;
        token = NextToken();
        if (token != "<") {
            // The token only showed that text comes next. Going back to mark rereads it raw, so "1
            // 2" keeps its inner space instead of being split into words.
            buffer_.Position = mark;
            std::string text = ReadUntil('<');
            if (!text.empty()) element->Value = std::move(text);
            continue;
        }
        if (PeekToken() != "/") {
            // The child's own call expects to read the '<' itself, so the cursor returns to before
            // it.
            buffer_.Position = mark;
            element->Children.push_back(ParseElement(depth + 1));
            continue;
        }
        NextToken();
        std::string closing = NextToken();
        NextToken();
        element->OuterXml = outerFrom(start);
        const std::string& outer = element->OuterXml;
        // For <a><b/></a> the first '>' is at 2 and the last '<' at 7, so the 4 characters from 3
        // on, <b/>, become InnerXml.
        size_t open = outer.find('>');
        size_t close = outer.rfind('<');
        if (open != std::string::npos && close != std::string::npos && close > open)
            element->InnerXml = WithoutControls(outer.substr(open + 1, close - open - 1));
        if (closing != element->Name)
            throw MiniXmlException("The element '" + element->Name + "' is closed by '" + closing + "'.");
        return element;
    }
}

}  // namespace GirderPhysics::Common
