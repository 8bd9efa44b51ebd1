#include "sdk/data/VLArchive.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/foundation/Base64.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLArchiveFormat.h"

using nlohmann::json;
namespace F = VLArchiveFormat;

namespace {

struct Bad {};

json Real(double d) {
    if (std::isnan(d)) return F::NotANumber;
    if (std::isinf(d)) return d > 0 ? F::Infinity : F::NegativeInfinity;
    return d;
}

double ReadReal(const json& j) {
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == F::NotANumber) return std::numeric_limits<double>::quiet_NaN();
        if (s == F::Infinity) return std::numeric_limits<double>::infinity();
        if (s == F::NegativeInfinity) return -std::numeric_limits<double>::infinity();
    }
    throw Bad{};
}

json Tagged(const char* kind, json value) { return json{{F::KindKey, kind}, {F::ValueKey, std::move(value)}}; }

json EncodeCookie(const VLStorableCookie& c) { return json{{F::CookiePropertiesKey, c.properties()}}; }

// room: how many levels below v its elements may still go; a container whose elements would lie deeper than the
// reader takes is written as null and counted.
json Encode(const VLValue& v, int room, size_t& cut) {
    using K = VLValue::Kind;
    switch (v.kind()) {
        case K::Null: return Tagged(F::KindNull, nullptr);
        case K::Int: return Tagged(F::KindInt, *v.get<int32_t>());
        case K::Double: return Tagged(F::KindDouble, Real(*v.get<double>()));
        case K::Bool: return Tagged(F::KindBool, *v.get<bool>());
        case K::Date: return Tagged(F::KindDate, Real(v.get<VLDate>()->secondsSince1970));
        case K::String: return Tagged(F::KindString, *v.get<std::string>());
        case K::Data: return Tagged(F::KindData, Platform::Base64::Encode(v.get<VLData>()->bytes));
        case K::Array: {
            const auto& elements = *v.get<VLValue::Array>();
            if (room <= 0 && !elements.empty()) return ++cut, Tagged(F::KindNull, nullptr);
            json a = json::array();
            for (const auto& e : elements) a.push_back(Encode(e, room - 1, cut));
            return Tagged(F::KindArray, std::move(a));
        }
        case K::Dictionary: {
            const auto& elements = *v.get<VLValue::Dictionary>();
            if (room <= 0 && !elements.empty()) return ++cut, Tagged(F::KindNull, nullptr);
            json d = json::object();
            for (const auto& [key, e] : elements) d[key] = Encode(e, room - 1, cut);
            return Tagged(F::KindDictionary, std::move(d));
        }
        case K::UniqueId: {
            json d = json::object();
            if (v.get<VLUniqueId>()->hasId()) d[F::UniqueIdKey] = v.get<VLUniqueId>()->uid();
            return Tagged(F::KindUniqueId, std::move(d));
        }
        case K::Cookie: return Tagged(F::KindCookie, EncodeCookie(*v.get<VLStorableCookie>()));
        case K::DataSharing: {
            const auto& r = *v.get<VLDataSharingData>();
            json d = json::object();
            if (r.uuid) d[F::SharingUuidKey] = *r.uuid;
            if (r.uuidTimestamp) d[F::SharingUuidTimestampKey] = Real(*r.uuidTimestamp);
            if (r.cookieTimestamp) d[F::SharingCookieTimestampKey] = Real(*r.cookieTimestamp);
            if (r.cookies) {
                json a = json::array();
                for (const auto& c : *r.cookies) a.push_back(EncodeCookie(c));
                d[F::SharingCookiesKey] = std::move(a);
            }
            return Tagged(F::KindDataSharing, std::move(d));
        }
    }
    throw Bad{};
}

VLStorableCookie DecodeCookie(const json& j) {
    if (!j.is_object() || !j.contains(F::CookiePropertiesKey)) throw Bad{};
    const json& p = j[F::CookiePropertiesKey];
    if (!p.is_object()) throw Bad{};
    Platform::HttpCookie::Properties props;
    for (auto it = p.begin(); it != p.end(); ++it) {
        if (!it.value().is_string()) throw Bad{};
        props[it.key()] = it.value().get<std::string>();
    }
    auto c = Platform::HttpCookie::FromProperties(props);
    if (!c) throw Bad{};
    return VLStorableCookie(*c);
}

const std::string& Text(const json& j) {
    if (!j.is_string()) throw Bad{};
    return j.get_ref<const std::string&>();
}

VLValue Decode(const json& j, int depth) {
    if (depth > F::MaxDepth || !j.is_object() || j.size() != 2 || !j.contains(F::KindKey) || !j.contains(F::ValueKey))
        throw Bad{};
    const std::string& kind = Text(j[F::KindKey]);
    const json& v = j[F::ValueKey];
    if (kind == F::KindNull) {
        if (!v.is_null()) throw Bad{};
        return VLValue();
    }
    if (kind == F::KindInt) {
        if (!v.is_number_integer()) throw Bad{};
        auto i = v.get<int64_t>();
        if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT32_MAX)) throw Bad{};
        if (i < INT32_MIN || i > INT32_MAX) throw Bad{};
        return VLValue(int32_t(i));
    }
    if (kind == F::KindDouble) return VLValue(ReadReal(v));
    if (kind == F::KindBool) {
        if (!v.is_boolean()) throw Bad{};
        return VLValue(v.get<bool>());
    }
    if (kind == F::KindDate) return VLValue(VLDate{ReadReal(v)});
    if (kind == F::KindString) return VLValue(Text(v));
    if (kind == F::KindData) {
        auto bytes = Platform::Base64::Decode(Text(v));
        if (!bytes) throw Bad{};
        return VLValue(VLData{*bytes});
    }
    if (kind == F::KindArray) {
        if (!v.is_array()) throw Bad{};
        VLValue::Array a;
        a.reserve(v.size());
        for (const auto& e : v) a.push_back(Decode(e, depth + 1));
        return VLValue(std::move(a));
    }
    if (kind == F::KindDictionary) {
        if (!v.is_object()) throw Bad{};
        VLValue::Dictionary d;
        for (auto it = v.begin(); it != v.end(); ++it) d.emplace(it.key(), Decode(it.value(), depth + 1));
        return VLValue(std::move(d));
    }
    if (kind == F::KindUniqueId) {
        if (!v.is_object()) throw Bad{};
        std::optional<std::string> uid;
        if (v.contains(F::UniqueIdKey)) uid = Text(v[F::UniqueIdKey]);
        return VLValue(VLUniqueId::Decoded(uid));
    }
    if (kind == F::KindCookie) return VLValue(DecodeCookie(v));
    if (kind == F::KindDataSharing) {
        if (!v.is_object()) throw Bad{};
        VLDataSharingData r;
        if (v.contains(F::SharingUuidKey)) r.uuid = Text(v[F::SharingUuidKey]);
        if (v.contains(F::SharingUuidTimestampKey)) r.uuidTimestamp = ReadReal(v[F::SharingUuidTimestampKey]);
        if (v.contains(F::SharingCookieTimestampKey)) r.cookieTimestamp = ReadReal(v[F::SharingCookieTimestampKey]);
        if (v.contains(F::SharingCookiesKey)) {
            const json& a = v[F::SharingCookiesKey];
            if (!a.is_array()) throw Bad{};
            r.cookies.emplace();
            for (const auto& c : a) r.cookies->push_back(DecodeCookie(c));
        }
        return VLValue(std::move(r));
    }
    throw Bad{};
}

}  // namespace

std::string VLArchive::archivedDataWithRootObject(const VLValue& root) {
    size_t cut = 0;
    json encoded = Encode(root, F::MaxDepth, cut);
    if (cut) VLLog("[VLArchive] %zu values nested deeper than %d levels were written as null", cut, F::MaxDepth);
    json file{{F::FormatKey, F::FormatName}, {F::VersionKey, F::Version}, {F::RootKey, std::move(encoded)}};
    return file.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<VLValue> VLArchive::unarchiveObjectWithData(const std::string& bytes) {
    try {
        // Refuse deep nesting before the parser builds it.
        int depth = 0;
        bool inString = false, escaped = false;
        for (char c : bytes) {
            if (inString) {
                if (escaped) escaped = false;
                else if (c == '\\') escaped = true;
                else if (c == '"') inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                if (++depth > 3 * F::MaxDepth) return std::nullopt;
            } else if (c == '}' || c == ']') {
                --depth;
            }
        }
        json file = json::parse(bytes);
        if (!file.is_object() || !file.contains(F::FormatKey) || file[F::FormatKey] != F::FormatName ||
            !file.contains(F::VersionKey) || !file[F::VersionKey].is_number_integer() ||
            file[F::VersionKey].get<int64_t>() != F::Version || !file.contains(F::RootKey))
            return std::nullopt;
        return Decode(file[F::RootKey], 0);
    } catch (const Bad&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
