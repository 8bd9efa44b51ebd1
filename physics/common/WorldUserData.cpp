/*
 * Turns user data held in a std::any into a type name and a text, and back. It knows bool, int,
 * float and std::string, stored as Boolean, Int32, Single and String. Describe makes the pair,
 * Read undoes it, Problem says why a value cannot be kept, and Equal compares what Describe makes.
 * A further type has to be added to Describe, Problem and Read together.
 */
#include "physics/common/WorldUserData.h"

#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "framework/core/Exceptions.h"
#include "physics/common/WorldFileFormat.h"

namespace GirderPhysics::Common {

namespace Format = WorldFileFormat;
using Corbel::Framework::FormatException;

namespace {

bool Plain(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

// Every byte but letters, digits and - _ . ~ as %XX, so the text never holds markup or white space.
std::string Escaped(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Taken as unsigned, since a negative char would make c >> 4 a negative index into hex. A
    // space, 0x20, comes out as %20.
    for (unsigned char c : text) {
        if (Plain(c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '%') {
            if (!Plain(static_cast<unsigned char>(c))) throw FormatException("A text user data holds an unescaped character.");
            out += c;
            continue;
        }
        // Both digits must lie inside the text. For %41 at i = 0 the size is 3, so they are read
        // and give 4 * 16 + 1 = 65, the letter A; a text ending in %4 is refused.
        int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0) throw FormatException("A text user data holds a broken escape.");
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

}  // namespace

bool WorldUserData::Describe(const std::any& value, std::string& typeName, std::string& text) {
    // any_cast on a pointer gives null on a mismatch instead of throwing, and matches the exact
    // type only: a long, a double or an empty any ends in false, with both outputs untouched.
    if (const bool* b = std::any_cast<bool>(&value)) {
        typeName = "Boolean";
        text = Format::BoolText(*b);
    } else if (const int* i = std::any_cast<int>(&value)) {
        typeName = "Int32";
        text = Format::IntText(*i);
    } else if (const float* f = std::any_cast<float>(&value)) {
        typeName = "Single";
        text = Format::FloatText(*f);
    } else if (const std::string* s = std::any_cast<std::string>(&value)) {
        typeName = "String";
        text = Escaped(*s);
    } else {
        return false;
    }
    return true;
}

const char* WorldUserData::Problem(const std::any& value) {
    if (!value.has_value()) return nullptr;
    // Describe would turn inf or nan into text, but Read refuses such a Single, so it is turned
    // away here.
    if (const float* f = std::any_cast<float>(&value))
        return std::isfinite(*f) ? nullptr : "The world file cannot hold a user data number that is not finite.";
    const std::type_info& type = value.type();
    if (type == typeid(bool) || type == typeid(int) || type == typeid(std::string)) return nullptr;
    return "The world file cannot hold user data of this type.";
}

std::any WorldUserData::Read(const std::string& name, const std::string& text) {
    // Type names are read in any letter case, as every name of the file.
    std::string typeName = Format::Lowered(name);
    if (typeName == "boolean") return Format::ParseBool(text);
    if (typeName == "int32") {
        long v = Format::ParseInt(text);
        // Where long has 64 bits, 2147483648 parses and has to be caught before the cast to int.
        if (v < INT32_MIN || v > INT32_MAX) throw FormatException("An Int32 user data is out of range.");
        return int(v);
    }
    if (typeName == "single") return Format::ParseFloat(text);
    if (typeName == "string") return Unescaped(text);
    throw FormatException("The world file names a user data type it does not know: '" + name + "'.");
}

bool WorldUserData::Equal(const std::any& a, const std::any& b) {
    if (!a.has_value() || !b.has_value()) return a.has_value() == b.has_value();
    std::string ta, va, tb, vb;
    // Two values of a type Describe does not know count as different, even when they are the same
    // object.
    if (!Describe(a, ta, va) || !Describe(b, tb, vb)) return false;
    // The type name counts too: int 1 and float 1 share the text 1 but are not equal. Floats
    // compare by text, so 0 and -0 differ.
    return ta == tb && va == vb;
}

}  // namespace GirderPhysics::Common
