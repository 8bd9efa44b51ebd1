/*
 * Checks a small XML reader at two levels: whole documents loaded into a tree of elements, and the
 * single tokens that loading is built on. Failures come as two exception types, and the tests pin
 * which bad input gives which. Running out of text mid-element is an index error, while text that
 * breaks the structure is a MiniXmlException.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "physics/common/MiniXmlParser.h"

using namespace GirderPhysics::Common;
using Corbel::Framework::IndexOutOfRangeException;

namespace {

std::unique_ptr<MiniXmlElement> Parse(const std::string& text) {
    std::istringstream in(text);
    return MiniXmlParser::Load(in);
}

}  // namespace

TEST(MiniXmlParser, ReadsAnIndentedDocument) {
    // The three bytes in front are a UTF-8 byte order mark, which must not end up in the root's
    // name.
    auto root = Parse("\xEF\xBB\xBF<World Version=\"1\">\n"
                      "  <Gravity>0 23</Gravity>\n"
                      "  <Shapes>\n"
                      "    <Shape Type=Circle><Radius>0.5</Radius></Shape>\n"
                      "  </Shapes>\n"
                      "  <Empty/>\n"
                      "  tail text\n"
                      "</World>\n trailing ignored");
    EXPECT_EQ(root->Name, "World");
    ASSERT_EQ(root->Attributes.size(), 1u);
    EXPECT_EQ(root->Attributes[0].Name, "Version");
    EXPECT_EQ(root->Attributes[0].Value, "1");
    ASSERT_EQ(root->Children.size(), 3u);
    EXPECT_EQ(root->Children[0]->Value, "0 23");
    const MiniXmlElement& shape = *root->Children[1]->Children[0];
    // Attribute values are read with or without quotes, here without.
    EXPECT_EQ(shape.Attributes[0].Value, "Circle");
    EXPECT_EQ(shape.Children[0]->Value, "0.5");
    EXPECT_EQ(shape.OuterXml, "<Shape Type=Circle><Radius>0.5</Radius></Shape>");
    EXPECT_EQ(shape.InnerXml, "<Radius>0.5</Radius>");
    EXPECT_EQ(root->Children[2]->Name, "Empty");
    EXPECT_EQ(root->Children[2]->InnerXml, "");
    // The last text run only, white space kept.
    EXPECT_EQ(root->Value, "\n  tail text\n");
}

TEST(MiniXmlParser, RefusesWhatItCannotRead) {
    struct Case {
        const char* name;
        std::string text;
        // True where the reader must throw IndexOutOfRangeException, false where it must throw
        // MiniXmlException.
        bool indexError;
    };
    const Case cases[] = {
        {"declaration", "<?xml version=\"1.0\"?><a></a>", true},
        {"missing end tag", "<a><b></b>", true},
        {"unterminated tag", "<a", true},
        {"lone quote as text", "<a>\"</a>", true},
        {"mismatched end tag", "<a></A>", false},
        {"text before the root", "hello <a></a>", false},
        {"attribute without a value", "<a b c=d></a>", false},
        {"no element", "", false},
    };
    for (const Case& c : cases) {
        if (c.indexError)
            EXPECT_THROW(Parse(c.text), IndexOutOfRangeException) << c.name;
        else
            EXPECT_THROW(Parse(c.text), MiniXmlException) << c.name;
    }
}

TEST(MiniXmlParser, LimitsNestingAndReportsMissingFiles) {
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    // No tag here is ever closed, which alone would be an index error, as in the missing end tag
    // row. The MiniXmlException proves that the nesting limit stops the reader before it reaches
    // the end.
    EXPECT_THROW(Parse(deep), MiniXmlException);
    std::string fine;
    for (int i = 0; i < 100; ++i) fine += "<a>";
    for (int i = 0; i < 100; ++i) fine += "</a>";
    EXPECT_NO_THROW(Parse(fine));
    EXPECT_THROW(MiniXmlParser::Load(std::string("/nonexistent/world.xml")), Corbel::Framework::IOException);
}

TEST(MiniXmlParser, TokensDropQuotesAndControls) {
    // The control character inside the quotes vanishes without splitting the token.
    MiniXmlParser parser(std::string("  \"va\x01lue\" <x>"));
    // Peeking leaves the token in place, so the next call returns it again.
    EXPECT_EQ(parser.PeekToken(), "value");
    EXPECT_EQ(parser.NextToken(), "value");
    EXPECT_EQ(parser.NextToken(), "<");
    EXPECT_EQ(parser.NextToken(), "x");
    EXPECT_EQ(parser.NextToken(), ">");
    EXPECT_THROW(parser.NextToken(), IndexOutOfRangeException);
}
