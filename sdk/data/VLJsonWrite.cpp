// The one place the SDK writes JSON text: the value is handed to the library's writer, which chooses the digits
// of every number and the escapes of every string.
#include <nlohmann/json.hpp>

#include "sdk/data/VLJson.h"

namespace {

// Copies the whole tree into the library's type, recursing once per level, so a value's depth is
// also the depth of the calls. Signed and unsigned integers keep separate cases so that an
// unsigned value above the int64_t range is written with its own digits.
nlohmann::json LibraryNode(const VLJson& j) {
    using T = VLJson::Type;
    switch (j.type()) {
        case T::Null: return nullptr;
        case T::Boolean: return j.get<bool>();
        case T::Integer: return j.get<int64_t>();
        case T::Unsigned: return j.get<uint64_t>();
        case T::Float: return j.get<double>();
        case T::String: return j.get_ref();
        case T::Array: {
            nlohmann::json out = nlohmann::json::array();
            for (const VLJson& e : *j.arrayPtr()) out.push_back(LibraryNode(e));
            return out;
        }
        case T::Object: {
            nlohmann::json out = nlohmann::json::object();
            for (const auto& [k, v] : *j.objectPtr()) out[k] = LibraryNode(v);
            return out;
        }
    }
    return nullptr;
}

nlohmann::json::error_handler_t LibraryErrorHandler(VLJson::BadUtf8 badUtf8) {
    switch (badUtf8) {
        case VLJson::BadUtf8::Replace: return nlohmann::json::error_handler_t::replace;
        case VLJson::BadUtf8::Ignore: return nlohmann::json::error_handler_t::ignore;
        // Leaves the switch for strict, which makes the library raise the type_error that dump
        // converts.
        case VLJson::BadUtf8::Throw: break;
    }
    return nlohmann::json::error_handler_t::strict;
}

}  // namespace

std::string VLJson::dump(int indent, char indentChar, bool ensureAscii, BadUtf8 badUtf8) const {
    try {
        return LibraryNode(*this).dump(indent, indentChar, ensureAscii, LibraryErrorHandler(badUtf8));
    } catch (const nlohmann::json::type_error& e) {
        // Callers see the SDK's own exception type, so they need not include the library to catch
        // it.
        throw TypeError(e.what());
    }
}
