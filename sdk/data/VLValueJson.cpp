#include "sdk/data/VLValueJson.h"

#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace VLValueJson {

using json = nlohmann::json;

namespace {

struct TooDeep {};

VLValue Convert(const json& j, int room) {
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
            if (room <= 0 && !j.empty()) return VLValue();
            VLValue::Array a;
            a.reserve(j.size());
            for (const auto& e : j) a.push_back(Convert(e, room - 1));
            return VLValue(std::move(a));
        }
        case json::value_t::object: {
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

std::optional<json> parse(std::string_view text) {
    // The callback sees every value with the number of containers open around it; the first one too deep ends the
    // read (the parser itself keeps its own stack, so refusing here is all it takes).
    json::parser_callback_t limit = [](int depth, json::parse_event_t, json&) {
        if (depth > VLMaxNesting) throw TooDeep{};
        return true;
    };
    try {
        json j = json::parse(text, limit, false);
        if (j.is_discarded()) return std::nullopt;
        return j;
    } catch (const TooDeep&) {
        return std::nullopt;
    }
}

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
    for (json& e : j) cut += cutBelow(e, levels - 1);
    return cut;
}

}  // namespace VLValueJson

VLJsonHolder::VLJsonHolder() = default;
VLJsonHolder::VLJsonHolder(std::nullopt_t) {}
VLJsonHolder::VLJsonHolder(const VLJson& value) : node_(std::make_unique<VLJson>(value)) {}
VLJsonHolder::VLJsonHolder(VLJson&& value) : node_(std::make_unique<VLJson>(std::move(value))) {}
VLJsonHolder::VLJsonHolder(const std::optional<VLJson>& value) {
    if (value) node_ = std::make_unique<VLJson>(*value);
}
VLJsonHolder::VLJsonHolder(const VLJsonHolder& other) : VLJsonHolder() {
    if (other.node_) node_ = std::make_unique<VLJson>(*other.node_);
}
VLJsonHolder::VLJsonHolder(VLJsonHolder&& other) noexcept = default;
VLJsonHolder& VLJsonHolder::operator=(const VLJsonHolder& other) {
    if (this != &other) node_ = other.node_ ? std::make_unique<VLJson>(*other.node_) : nullptr;
    return *this;
}
VLJsonHolder& VLJsonHolder::operator=(VLJsonHolder&& other) noexcept = default;
VLJsonHolder::~VLJsonHolder() = default;
void VLJsonHolder::reset() { node_.reset(); }
std::optional<VLJson> VLJsonHolder::optional() const {
    if (!node_) return std::nullopt;
    return *node_;
}
