#include "sdk/data/VLValueJson.h"

#include <cmath>
#include <cstdint>

namespace VLValueJson {

using json = nlohmann::json;

VLValue toValue(const json& j) {
    switch (j.type()) {
        case json::value_t::boolean: return VLValue(j.get<bool>());
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: {
            if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(INT32_MAX)) return VLValue(j.get<double>());
            auto i = j.get<int64_t>();
            if (i >= INT32_MIN && i <= INT32_MAX) return VLValue(int32_t(i));
            return VLValue(double(i));
        }
        case json::value_t::number_float: return VLValue(j.get<double>());
        case json::value_t::string: return VLValue(j.get<std::string>());
        case json::value_t::array: {
            VLValue::Array a;
            for (const auto& e : j) a.push_back(toValue(e));
            return VLValue(std::move(a));
        }
        case json::value_t::object: return VLValue(toDictionary(j));
        default: return VLValue();
    }
}

VLValue::Dictionary toDictionary(const json& j) {
    VLValue::Dictionary d;
    if (j.is_object())
        for (const auto& [k, v] : j.items()) d[k] = toValue(v);
    return d;
}

json toJson(const VLValue& v) {
    switch (v.kind()) {
        case VLValue::Kind::Int: return *v.get<int32_t>();
        case VLValue::Kind::Double: return std::isfinite(*v.get<double>()) ? json(*v.get<double>()) : json(nullptr);
        case VLValue::Kind::Bool: return *v.get<bool>();
        case VLValue::Kind::String: return *v.string();
        case VLValue::Kind::Array: {
            json a = json::array();
            for (const auto& e : *v.get<VLValue::Array>()) a.push_back(toJson(e));
            return a;
        }
        case VLValue::Kind::Dictionary: {
            json o = json::object();
            for (const auto& [k, e] : *v.get<VLValue::Dictionary>()) o[k] = toJson(e);
            return o;
        }
        default: return nullptr;
    }
}

}  // namespace VLValueJson
