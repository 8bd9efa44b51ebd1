// The SDK's JSON values read and write text exactly as the JSON library does on its own: the same numbers (kind
// and digits), strings, escapes, key order and refusals. The library is the reference here.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "sdk/data/VLJson.h"
#include "sdk/data/VLValueJson.h"

namespace {

// The library's own reading of the text, written compact and indented; nothing when it refuses the text.
std::optional<std::pair<std::string, std::string>> LibraryRoundTrip(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return std::pair{j.dump(), j.dump(2)};
}

std::optional<std::pair<std::string, std::string>> SdkRoundTrip(const std::string& text) {
    auto j = VLJson::parse(text, 1000);
    if (!j) return std::nullopt;
    return std::pair{j->dump(), j->dump(2)};
}

}  // namespace

TEST(JsonTextTest, TextReadAndWrittenAgainMatchesTheLibrary) {
    const std::string cases[] = {
        // integers at the 32- and 64-bit edges, signed and unsigned, and past them
        "0", "-0", "[1, -1]", "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967296",
        "9223372036854775807", "-9223372036854775808", "9223372036854775808", "18446744073709551615",
        "18446744073709551616", "-9223372036854775809", "123456789012345678901234567890",
        // doubles: whole, tiny, huge, subnormal, exponents, shortest digits
        "0.0", "-0.0", "1.0", "3.0e0", "1.5", "0.1", "0.3", "100.0", "1e2", "1E-7", "1e21", "1e15", "1e16",
        "1.7976931348623157e308", "2.2250738585072014e-308", "5e-324", "4.9e-324", "0.000001", "1234567.125",
        "9007199254740993", "9007199254740993.0", "-1.5e-300",
        // literals and whitespace
        "true", "false", "null", " \t\r\n[ true , false , null ] \n",
        // strings: empty, escapes, unicode written raw or escaped, surrogate pairs, control characters
        R"("")", R"("\"\\\/\b\f\n\r\t")", R"("\u0000\u001f\u007f")", R"("\u00e9\u4e2d\ud83d\ude00")",
        "\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\"", R"("a\u0041")",
        // containers: empty, nested, key order (byte order, not insertion order), repeated keys keep the last
        "[]", "{}", "[[]]", R"({"a": {}})", R"([{}, [], [[{}]]])", R"({"b": 1, "a": 2, "B": 3, "": 0, "aa": 4})",
        R"({"a": 1, "a": 2})", R"({"\u00e9": 1, "e": 2, "z": 3})", R"({"k": [1, 2.5, "x", null, true, {"n": -1}]})",
        // a byte order mark before the text is skipped
        "\xef\xbb\xbf{\"a\": 1}",
        // refused: empty, trailing text or commas, leading zeros, non-finite words, overflow, lone surrogates, raw
        // control characters, bad UTF-8, comments, unquoted keys
        "", " ", "[1,]", "[1] x", "01", "NaN", "Infinity", "-Infinity", "1e400", "-1e400", R"("\ud800")",
        R"("\udc00x")", "\"a\nb\"", "\"\xff\"", "\"\xc3\"", "/* c */ 1", "{a: 1}", R"({"a"})", "[", "\"abc",
        "tru", "1.", ".5", "+1", "-", "1e", "[1 2]"};
    for (const std::string& text : cases) EXPECT_EQ(SdkRoundTrip(text), LibraryRoundTrip(text)) << text;
}

// Values built in code write as the library writes the same values: every number kind at its edges, what JSON
// cannot hold (NaN and infinities become null), strings that are not UTF-8 (refused, or replaced or dropped when
// asked), and the escaping of everything outside ASCII when asked.
TEST(JsonTextTest, ValuesBuiltInCodeWriteAsTheLibraryWritesThem) {
    using Limits64 = std::numeric_limits<int64_t>;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    VLJson ours{{"i", {int32_t(INT32_MIN), int32_t(INT32_MAX), Limits64::min(), Limits64::max()}},
                {"u", {uint32_t(UINT32_MAX), std::numeric_limits<uint64_t>::max(), size_t(0)}},
                {"d", {0.1f, 1e300, -0.0, 5e-324, 2.0, nan, inf, -inf}},
                {"b", {true, false}},
                {"s", {"", "\xc3\xa9\x01", std::string("a\0b", 3)}},
                {"e", {VLJson::array(), VLJson::object(), nullptr}}};
    nlohmann::json library{{"i", {int32_t(INT32_MIN), int32_t(INT32_MAX), Limits64::min(), Limits64::max()}},
                           {"u", {uint32_t(UINT32_MAX), std::numeric_limits<uint64_t>::max(), size_t(0)}},
                           {"d", {0.1f, 1e300, -0.0, 5e-324, 2.0, nan, inf, -inf}},
                           {"b", {true, false}},
                           {"s", {"", "\xc3\xa9\x01", std::string("a\0b", 3)}},
                           {"e", {nlohmann::json::array(), nlohmann::json::object(), nullptr}}};
    EXPECT_EQ(ours.dump(), library.dump());
    EXPECT_EQ(ours.dump(4, '.', true), library.dump(4, '.', true));

    VLJson bad{{"s", "ok\xff\xc3"}};
    nlohmann::json libraryBad{{"s", "ok\xff\xc3"}};
    EXPECT_THROW(bad.dump(), VLJson::TypeError);
    EXPECT_EQ(bad.dump(-1, ' ', false, VLJson::BadUtf8::Replace),
              libraryBad.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    EXPECT_EQ(bad.dump(-1, ' ', true, VLJson::BadUtf8::Ignore),
              libraryBad.dump(-1, ' ', true, nlohmann::json::error_handler_t::ignore));
}

// Through the SDK's stored values: whole numbers within 32 bits stay integers, larger ones and unsigned ones past
// 32 bits become doubles, and keys stay sorted.
TEST(JsonTextTest, StoredValuesKeepNumberKindsAsBefore) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"i": 2147483647, "n": -2147483648})", R"({"i":2147483647,"n":-2147483648})"},
        {R"({"big": 2147483648, "neg": -2147483649})", R"({"big":2147483648.0,"neg":-2147483649.0})"},
        {R"([18446744073709551615, 9223372036854775807])", R"([1.8446744073709552e+19,9.223372036854776e+18])"},
        {R"([1.0, 0.5, -0.0, true, null, "x"])", R"([1.0,0.5,-0.0,true,null,"x"])"},
        {R"({"z": {}, "a": [], "m": {"b": 1, "a": 2}})", R"({"a":[],"m":{"a":2,"b":1},"z":{}})"},
    };
    for (const auto& [text, written] : cases) {
        auto parsed = VLValueJson::parse(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(VLValueJson::toJson(VLValueJson::toValue(*parsed)).dump(), written) << text;
    }
}

// The node rules the SDK's readers lean on, beside the library's own answers.
TEST(JsonTextTest, NodeRulesMatchTheLibrary) {
    // A braced list of [string, value] pairs is an object (a repeated key keeps its first value); any other
    // list is an array.
    EXPECT_EQ(VLJson({{"a", 1}, {"a", 2}, {"b", {1, 2}}}).dump(), nlohmann::json({{"a", 1}, {"a", 2}, {"b", {1, 2}}}).dump());
    EXPECT_EQ(VLJson({{"a", 1}, {2, 1}}).dump(), nlohmann::json({{"a", 1}, {2, 1}}).dump());
    EXPECT_EQ(VLJson({"a", {{"b", {{{"c", nullptr}}}}}}).dump(), nlohmann::json({"a", {{"b", {{{"c", nullptr}}}}}}).dump());

    // Numbers compare by value across kinds; NaN is unordered with every number (== and != both false).
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto compare = [](const auto& a, const auto& b) {
        const VLJson x = a, y = b;
        const nlohmann::json lx = a, ly = b;
        EXPECT_EQ(x == y, lx == ly) << x.dump() << " " << y.dump();
        EXPECT_EQ(x != y, lx != ly) << x.dump() << " " << y.dump();
    };
    compare(1, 1.0);
    compare(1u, 1);
    compare(-1, uint64_t(-1));
    compare(2.5, 2);
    compare(1, true);
    compare(nan, nan);
    compare(nan, 1);
    compare("1", 1);
    compare(nullptr, nullptr);

    // A bool reads as a number only as a narrow one; wide numbers, strings and bools keep their kinds.
    const VLJson yes = true;
    EXPECT_EQ(yes.get<int>(), nlohmann::json(true).get<int>());
    EXPECT_EQ(yes.get<float>(), nlohmann::json(true).get<float>());
    EXPECT_THROW(yes.get<double>(), VLJson::TypeError);
    EXPECT_THROW(nlohmann::json(true).get<double>(), nlohmann::json::type_error);
    EXPECT_THROW(yes.get<int64_t>(), VLJson::TypeError);
    EXPECT_THROW(VLJson(1).get<bool>(), VLJson::TypeError);
    EXPECT_THROW(VLJson(1).get<std::string>(), VLJson::TypeError);
    EXPECT_EQ(VLJson(-1.9).get<int>(), nlohmann::json(-1.9).get<int>());
    EXPECT_EQ(VLJson(uint64_t(-1)).get<int64_t>(), nlohmann::json(uint64_t(-1)).get<int64_t>());

    // Writing a member or element of null makes the container; reading one of another kind throws.
    VLJson grown;
    grown["a"]["b"] = 1;
    grown["list"][2] = "x";
    grown["more"].push_back(1);
    grown["more"].emplace_back("y");
    nlohmann::json libraryGrown;
    libraryGrown["a"]["b"] = 1;
    libraryGrown["list"][2] = "x";
    libraryGrown["more"].push_back(1);
    libraryGrown["more"].emplace_back("y");
    EXPECT_EQ(grown.dump(), libraryGrown.dump());
    const VLJson& readOnly = grown;
    EXPECT_TRUE(readOnly["absent"].is_null());
    EXPECT_TRUE(readOnly["list"][7].is_null());
    EXPECT_THROW(readOnly["a"]["b"]["c"], VLJson::TypeError);
    EXPECT_THROW(readOnly["list"]["x"], VLJson::TypeError);
    VLJson number = 1;
    EXPECT_THROW(number[0], VLJson::TypeError);
    EXPECT_THROW(number["x"], VLJson::TypeError);
    EXPECT_THROW(readOnly.at("absent"), std::out_of_range);
    EXPECT_THROW(VLJson("s").push_back(1), VLJson::TypeError);

    // value(): the member as the fallback's kind, the fallback when absent, and a throw when this is no object or
    // the member is of another kind.
    EXPECT_EQ(readOnly.value("absent", "none"), "none");
    EXPECT_EQ(readOnly["a"].value("b", 0), 1);
    EXPECT_EQ(readOnly["a"].value("b", 0.5), 1.0);
    EXPECT_THROW(readOnly["a"].value("b", ""), VLJson::TypeError);
    EXPECT_THROW(readOnly["list"].value("b", 0), VLJson::TypeError);

    // Iteration visits an array's elements, an object's values in key order, nothing for null, a scalar once.
    auto visited = [](const VLJson& j) {
        std::string out;
        for (const VLJson& e : j) out += e.dump() + ";";
        return out;
    };
    auto libraryVisited = [](const nlohmann::json& j) {
        std::string out;
        for (const auto& e : j) out += e.dump() + ";";
        return out;
    };
    for (const char* text : {R"([1, "a", []])", R"({"b": 1, "a": 2})", "null", "7", R"("s")", "{}"})
        EXPECT_EQ(visited(*VLJson::parse(text, 8)), libraryVisited(nlohmann::json::parse(text))) << text;
    VLJson o{{"b", 1}, {"a", 2}};
    std::string keys;
    for (auto it = o.begin(); it != o.end(); ++it) keys += it.key();
    EXPECT_EQ(keys, "ab");
    EXPECT_EQ(o.find("b").value(), 1);
    EXPECT_TRUE(o.find("c") == o.end());
    const VLJson three = 3;
    EXPECT_TRUE(three.find("b") == three.end());
    EXPECT_THROW(VLJson::array({1}).begin().key(), VLJson::TypeError);

    // Size counts a scalar as one and null as none; a value moved from is null.
    EXPECT_EQ(VLJson("s").size(), nlohmann::json("s").size());
    EXPECT_EQ(VLJson().size(), 0u);
    EXPECT_FALSE(VLJson(0).empty());
    VLJson from = VLJson::array({1, 2});
    VLJson to = std::move(from);
    EXPECT_TRUE(from.is_null());  // NOLINT(bugprone-use-after-move): the rule under test
    EXPECT_EQ(to.size(), 2u);
}
