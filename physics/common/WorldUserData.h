#pragma once
// The user data a world file can hold: a fixed registry of value types, each with its own text form and reader.
// A type name the registry does not know is an error when reading, and user data of any other type cannot be
// saved; the file never names what to construct.
#include <any>
#include <string>

namespace GirderPhysics::Common {

class WorldUserData {
public:
    // The type name and text of a value; false for a type outside the registry.
    static bool Describe(const std::any& value, std::string& typeName, std::string& text);
    // Why a value cannot be saved so that it reads back, or null: a type outside the registry, or a number that
    // is not finite (the reader takes finite numbers only). Nothing (an empty value) is saved as nothing.
    static const char* Problem(const std::any& value);
    // A format error for an unknown type name or text that is not a value of the type.
    static std::any Read(const std::string& typeName, const std::string& text);
    // Both empty, or of one registered type with equal values.
    static bool Equal(const std::any& a, const std::any& b);
};

}  // namespace GirderPhysics::Common
