/*
 * Turns JSON trees into stored values and back by two mirrored recursive walks. Each walk carries
 * the room left below the current value, starting at VLMaxNesting and losing one per container, so
 * both directions cut at the same level. The parser gets the same limit, and a tree built
 * elsewhere can be trimmed in place.
 */
#include "sdk/data/VLValueJson.h"

#include <cmath>
#include <cstdint>

namespace VLValueJson {

using json = VLJson;

namespace {

VLValue Convert(const json& j, int room) {
    switch (j.type()) {
        case json::Type::Boolean: return VLValue(j.get<bool>());
        case json::Type::Integer:
        case json::Type::Unsigned: {
            // Large unsigned numbers are taken out first because one above the int64_t range would
            // not survive the signed read below. 3000000000, for example, becomes a double here.
            if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(INT32_MAX)) return VLValue(j.get<double>());
            auto i = j.get<int64_t>();
            if (i >= INT32_MIN && i <= INT32_MAX) return VLValue(int32_t(i));
            return VLValue(double(i));
        }
        case json::Type::Float: return VLValue(j.get<double>());
        case json::Type::String: return VLValue(j.get<std::string>());
        case json::Type::Array: {
            // With no room left, an array that has elements becomes null, but an empty one is kept
            // since nothing lies below it. The elements are therefore never visited with negative
            // room.
            if (room <= 0 && !j.empty()) return VLValue();
            VLValue::Array a;
            a.reserve(j.size());
            for (const auto& e : j) a.push_back(Convert(e, room - 1));
            return VLValue(std::move(a));
        }
        case json::Type::Object: {
            if (room <= 0 && !j.empty()) return VLValue();
            VLValue::Dictionary d;
            for (const auto& [k, v] : j.items()) d[k] = Convert(v, room - 1);
            return VLValue(std::move(d));
        }
        default: return VLValue();
    }
}

json Write(const VLValue& v, int room) {
    switch (v.kind()) {
        case VLValue::Kind::Int: return *v.get<int32_t>();
        // JSON has no notation for infinity or NaN, so only finite doubles are written as numbers.
        case VLValue::Kind::Double: return std::isfinite(*v.get<double>()) ? json(*v.get<double>()) : json(nullptr);
        case VLValue::Kind::Bool: return *v.get<bool>();
        case VLValue::Kind::String: return *v.string();
        case VLValue::Kind::Array: {
            const auto& a = *v.get<VLValue::Array>();
            if (room <= 0 && !a.empty()) return nullptr;
            json out = json::array();
            for (const auto& e : a) out.push_back(Write(e, room - 1));
            return out;
        }
        case VLValue::Kind::Dictionary: {
            const auto& d = *v.get<VLValue::Dictionary>();
            if (room <= 0 && !d.empty()) return nullptr;
            json out = json::object();
            for (const auto& [k, e] : d) out[k] = Write(e, room - 1);
            return out;
        }
        default: return nullptr;
    }
}

}  // namespace

std::optional<json> parse(std::string_view text) { return json::parse(text, VLMaxNesting); }

VLValue toValue(const json& j) { return Convert(j, VLMaxNesting); }

VLValue::Dictionary toDictionary(const json& j) {
    VLValue::Dictionary d;
    if (j.is_object())
        for (const auto& [k, v] : j.items()) d[k] = Convert(v, VLMaxNesting - 1);
    return d;
}

json toJson(const VLValue& v) { return Write(v, VLMaxNesting); }

size_t cutBelow(json& j, int levels) {
    if (!j.is_structured() || j.empty()) return 0;
    if (levels <= 0) {
        j = nullptr;
        return 1;
    }
    size_t cut = 0;
    // Counts replaced containers, not what they held: [[1, [2]]] with levels 1 becomes [null] and
    // answers 1.
    for (json& e : j) cut += cutBelow(e, levels - 1);
    return cut;
}

}  // namespace VLValueJson
