/*
 * Turns a VLValue graph into JSON text and back. Encode walks the graph and wraps each value in a
 * two-key object that names its kind, so that Decode can rebuild the same kind instead of
 * inferring it from the JSON type. Decode checks each shape on the way down and throws Bad at the
 * first mismatch, which unarchiveObjectWithData turns into an empty result: an archive is read
 * whole or not at all. The two walks mirror each other, so a kind, key or depth rule changed in
 * one has to change in the other.
 */
#include "sdk/data/VLArchive.h"

#include <cmath>
#include <limits>
#include "sdk/data/VLJson.h"

#include "platform/foundation/Base64.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLArchiveFormat.h"

using json = VLJson;
namespace Format = VLArchiveFormat;

namespace {

// Thrown when data does not have the expected shape. It does not derive from std::exception, so
// unarchiveObjectWithData needs a separate handler for it.
struct Bad {};

json Real(double d) {
    if (std::isnan(d)) return Format::NotANumber;
    if (std::isinf(d)) return d > 0 ? Format::Infinity : Format::NegativeInfinity;
    return d;
}

// Reverses Real. Other strings and other JSON types are refused, so "inf" reads as infinity while
// a quoted "1.5" fails the archive.
double ReadReal(const json& j) {
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) {
        const auto& s = j.get_ref();
        if (s == Format::NotANumber) return std::numeric_limits<double>::quiet_NaN();
        if (s == Format::Infinity) return std::numeric_limits<double>::infinity();
        if (s == Format::NegativeInfinity) return -std::numeric_limits<double>::infinity();
    }
    throw Bad{};
}

json Tagged(const char* kind, json value) {
    return json{{Format::KindKey, kind}, {Format::ValueKey, std::move(value)}};
}

json EncodeCookie(const VLStorableCookie& c) { return json{{Format::CookiePropertiesKey, c.properties()}}; }

// room: how many levels below v its elements may still go; a container whose elements would lie deeper than the
// reader takes is written as null and counted.
json Encode(const VLValue& v, int room, size_t& cut) {
    using K = VLValue::Kind;
    // The case label guarantees which kind is stored, which is why the pointers from get are
    // dereferenced without a null test.
    switch (v.kind()) {
        case K::Null: return Tagged(Format::KindNull, nullptr);
        case K::Int: return Tagged(Format::KindInt, *v.get<int32_t>());
        case K::Double: return Tagged(Format::KindDouble, Real(*v.get<double>()));
        case K::Bool: return Tagged(Format::KindBool, *v.get<bool>());
        case K::Date: return Tagged(Format::KindDate, Real(v.get<VLDate>()->secondsSince1970));
        case K::String: return Tagged(Format::KindString, *v.get<std::string>());
        case K::Data: return Tagged(Format::KindData, Platform::Base64::Encode(v.get<VLData>()->bytes));
        case K::Array: {
            const auto& elements = *v.get<VLValue::Array>();
            // room falls by one per level while Decode's depth rises by one, so their sum stays
            // MaxDepth. At room 0 the container itself sits at depth MaxDepth, which the reader
            // still takes, but its elements would lie one too deep. An empty container has none
            // and is kept.
            if (room <= 0 && !elements.empty()) return ++cut, Tagged(Format::KindNull, nullptr);
            json a = json::array();
            for (const auto& e : elements) a.push_back(Encode(e, room - 1, cut));
            return Tagged(Format::KindArray, std::move(a));
        }
        case K::Dictionary: {
            const auto& elements = *v.get<VLValue::Dictionary>();
            // Same rule as for arrays. The parent keeps its entry for this dictionary, now holding
            // null.
            if (room <= 0 && !elements.empty()) return ++cut, Tagged(Format::KindNull, nullptr);
            json d = json::object();
            for (const auto& [key, e] : elements) d[key] = Encode(e, room - 1, cut);
            return Tagged(Format::KindDictionary, std::move(d));
        }
        case K::UniqueId: {
            json d = json::object();
            // An object without the key stands for a value that has no id; Decode passes that
            // absence on.
            if (v.get<VLUniqueId>()->hasId()) d[Format::UniqueIdKey] = v.get<VLUniqueId>()->uid();
            return Tagged(Format::KindUniqueId, std::move(d));
        }
        case K::Cookie: return Tagged(Format::KindCookie, EncodeCookie(*v.get<VLStorableCookie>()));
        case K::DataSharing: {
            const auto& r = *v.get<VLDataSharingData>();
            json d = json::object();
            // Unset fields are left out rather than written as null, because Decode takes a
            // missing key to mean unset.
            if (r.uuid) d[Format::SharingUuidKey] = *r.uuid;
            if (r.uuidTimestamp) d[Format::SharingUuidTimestampKey] = Real(*r.uuidTimestamp);
            if (r.cookieTimestamp) d[Format::SharingCookieTimestampKey] = Real(*r.cookieTimestamp);
            if (r.cookies) {
                json a = json::array();
                for (const auto& c : *r.cookies) a.push_back(EncodeCookie(c));
                d[Format::SharingCookiesKey] = std::move(a);
            }
            return Tagged(Format::KindDataSharing, std::move(d));
        }
    }
    // Reached only by a kind with no case above. archivedDataWithRootObject does not catch Bad, so
    // a new kind needs a case here and a branch in Decode.
    throw Bad{};
}

// A property that is not a string, or a set of properties that FromProperties makes no cookie
// from, fails the whole archive rather than dropping the one cookie.
VLStorableCookie DecodeCookie(const json& j) {
    if (!j.is_object() || !j.contains(Format::CookiePropertiesKey)) throw Bad{};
    const json& p = j[Format::CookiePropertiesKey];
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

// The returned reference points into j, so it lasts no longer than the parsed document.
const std::string& Text(const json& j) {
    if (!j.is_string()) throw Bad{};
    return j.get_ref();
}

VLValue Decode(const json& j, int depth) {
    // A value has exactly the two keys; a third is refused. Depth is tested first, so the
    // recursion ends at MaxDepth + 1 whatever the data holds.
    if (depth > Format::MaxDepth || !j.is_object() || j.size() != 2 || !j.contains(Format::KindKey) ||
        !j.contains(Format::ValueKey))
        throw Bad{};
    const std::string& kind = Text(j[Format::KindKey]);
    const json& v = j[Format::ValueKey];
    if (kind == Format::KindNull) {
        if (!v.is_null()) throw Bad{};
        return VLValue();
    }
    if (kind == Format::KindInt) {
        if (!v.is_number_integer()) throw Bad{};
        auto i = v.get<int64_t>();
        // An unsigned number too big for int64_t could turn into a small negative one in the
        // conversion above, 18446744073709551615 into -1, and pass the range test below.
        if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT32_MAX)) throw Bad{};
        if (i < INT32_MIN || i > INT32_MAX) throw Bad{};
        return VLValue(int32_t(i));
    }
    if (kind == Format::KindDouble) return VLValue(ReadReal(v));
    if (kind == Format::KindBool) {
        if (!v.is_boolean()) throw Bad{};
        return VLValue(v.get<bool>());
    }
    if (kind == Format::KindDate) return VLValue(VLDate{ReadReal(v)});
    if (kind == Format::KindString) return VLValue(Text(v));
    if (kind == Format::KindData) {
        auto bytes = Platform::Base64::Decode(Text(v));
        if (!bytes) throw Bad{};
        return VLValue(VLData{*bytes});
    }
    if (kind == Format::KindArray) {
        if (!v.is_array()) throw Bad{};
        VLValue::Array a;
        a.reserve(v.size());
        for (const auto& e : v) a.push_back(Decode(e, depth + 1));
        return VLValue(std::move(a));
    }
    if (kind == Format::KindDictionary) {
        if (!v.is_object()) throw Bad{};
        VLValue::Dictionary d;
        for (auto it = v.begin(); it != v.end(); ++it) d.emplace(it.key(), Decode(it.value(), depth + 1));
        return VLValue(std::move(d));
    }
    if (kind == Format::KindUniqueId) {
        if (!v.is_object()) throw Bad{};
        std::optional<std::string> uid;
        if (v.contains(Format::UniqueIdKey)) uid = Text(v[Format::UniqueIdKey]);
        return VLValue(VLUniqueId::Decoded(uid));
    }
    if (kind == Format::KindCookie) return VLValue(DecodeCookie(v));
    if (kind == Format::KindDataSharing) {
        if (!v.is_object()) throw Bad{};
        VLDataSharingData r;
        if (v.contains(Format::SharingUuidKey)) r.uuid = Text(v[Format::SharingUuidKey]);
        if (v.contains(Format::SharingUuidTimestampKey)) r.uuidTimestamp = ReadReal(v[Format::SharingUuidTimestampKey]);
        if (v.contains(Format::SharingCookieTimestampKey))
            r.cookieTimestamp = ReadReal(v[Format::SharingCookieTimestampKey]);
        if (v.contains(Format::SharingCookiesKey)) {
            const json& a = v[Format::SharingCookiesKey];
            if (!a.is_array()) throw Bad{};
            // Made before the loop so that an empty array comes back as an empty list and not as
            // an unset one.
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
    json encoded = Encode(root, Format::MaxDepth, cut);
    if (cut) VLLog("[VLArchive] %zu values nested deeper than %d levels were written as null", cut, Format::MaxDepth);
    json file{{Format::FormatKey, Format::FormatName},
              {Format::VersionKey, Format::Version},
              {Format::RootKey, std::move(encoded)}};
    // Replacing bad UTF-8 keeps one malformed string from failing the whole archive, but that
    // string does not come back byte for byte. Raw bytes belong in the data kind, which goes out
    // as Base64.
    return file.dump(-1, ' ', false, json::BadUtf8::Replace);
}

std::optional<VLValue> VLArchive::unarchiveObjectWithData(const std::string& bytes) {
    // Each level of values takes two JSON levels, the tagged object and the container inside it,
    // and the file object adds one: an array within the root array is five levels deep. The factor
    // of three therefore exceeds the two that nesting itself needs.
    try {
        // Deep nesting is refused while it is read, before it is built (the writer never nests this deep).
        std::optional<json> parsed = json::parse(bytes, 3 * Format::MaxDepth);
        if (!parsed) return std::nullopt;
        const json& file = *parsed;
        // The version has to match exactly, so an archive marked 2 gives nothing here. Each
        // contains test comes before the lookup that relies on it.
        if (!file.is_object() || !file.contains(Format::FormatKey) || file[Format::FormatKey] != Format::FormatName ||
            !file.contains(Format::VersionKey) || !file[Format::VersionKey].is_number_integer() ||
            file[Format::VersionKey].get<int64_t>() != Format::Version || !file.contains(Format::RootKey))
            return std::nullopt;
        // The root starts at depth 0, which matches the full MaxDepth of room that Encode is given
        // for it.
        return Decode(file[Format::RootKey], 0);
    } catch (const Bad&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
