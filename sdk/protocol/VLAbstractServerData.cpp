/*
 * Turns JSON envelopes into typed server data objects and writes such objects back as envelopes or
 * archives. Decoding has one path, serverDataFromJSONData, which checks the envelope, has makeKind
 * build the object for its type and fills in the fields. Finished downloads reach it through
 * serverDataFromUpdatedData and archives through initWithCoder. It reports failure by throwing
 * VLDecodeError, which those two turn into a null result or a bare object. The VLJsonRead helpers
 * answer null or nothing for absent or wrongly typed values, so the decoder can tell required
 * fields from optional ones.
 */
#include "sdk/protocol/VLAbstractServerData.h"

#include "sdk/data/VLJson.h"

#include <cmath>
#include <cstdio>

#include "platform/foundation/WallClock.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLValueJson.h"
#include "sdk/network/VLHttpConnection.h"
#include "sdk/protocol/VLProtocolFormat.h"
#include "sdk/protocol/VLServerDataKinds.h"
#include "sdk/protocol/VLUIDescription.h"

namespace F = VLProtocolFormat;

namespace VLJsonRead {
// Accepts null, so lookups can be chained without a check at each level. The pointer leads into
// the object and lasts only while that object is alive and unchanged.
const VLJson* member(const VLJson* object, const char* key) {
    if (!object || !object->is_object()) return nullptr;
    auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}
// Does not extend the data's life: the caller must keep its shared pointer while using the result.
const VLJson* mainObject(const std::shared_ptr<VLAbstractServerData>& data) {
    return data && data->_mainDataDictionary() && data->_mainDataDictionary()->is_object() ? data->_mainDataDictionary().get() : nullptr;
}
const std::string* string(const VLJson* object, const char* key) {
    const VLJson* v = member(object, key);
    return v && v->is_string() ? v->stringPtr() : nullptr;
}
std::optional<double> number(const VLJson* object, const char* key) {
    const VLJson* v = member(object, key);
    if (!v) return std::nullopt;
    // Booleans count as 1 and 0, so a flag may be sent either way. Numeric strings are not
    // converted.
    if (v->is_boolean()) return v->get<bool>() ? 1.0 : 0.0;
    if (v->is_number()) return v->get<double>();
    return std::nullopt;
}
}  // namespace VLJsonRead

VLAbstractServerData::VLAbstractServerData() : timeStamp_(Platform::WallClock::SecondsSince1970()) {}

VLAbstractServerData::~VLAbstractServerData() { clearDelegate(); }

int VLAbstractServerData::dataTypeFromString(const std::string& name) {
    // The table is used from index 1, so 0 never comes out of a lookup. An unknown name gives -1,
    // for which makeKind returns null.
    for (int i = 1; i <= F::TypeCount; ++i)
        if (name == F::TypeNames[i]) return i;
    return -1;
}

std::string VLAbstractServerData::stringFromDataType(int type) {
    return type >= 1 && type <= F::TypeCount ? F::TypeNames[type] : F::UnknownTypeName;
}

std::string VLAbstractServerData::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + className() + ": " + address + "> [url " + url_ + "]";
}

// The case numbers are indices into F::TypeNames, so the two must stay in step. Each number up to
// F::TypeCount needs a case, because initWithCoder uses the result for all of them without a null
// check.
std::shared_ptr<VLAbstractServerData> VLAbstractServerData::makeKind(int type) {
    switch (type) {
        case 1: return std::make_shared<VLAnalyticData>();
        case 2: return std::make_shared<VLUIDescription>(std::string(), 10000, 0);
        case 3: return std::make_shared<VLImageData>(std::string());
        case 4: return std::make_shared<VLDeviceToken>();
        case 5: return std::make_shared<VLNullPost>(std::string());
        case 6: return std::make_shared<VLLeaderboardData>(std::string());
        case 7: return std::make_shared<VLGameCenterLeaderboardData>(std::string());
        case 8: return std::make_shared<VLGameCenterAchievementData>(std::string());
        case 9: return std::make_shared<VLPlayerData>(std::string());
        case 10: return std::make_shared<VLAchievementData>(std::string());
        case 11: return std::make_shared<VLAffiliateData>(std::string());
        case 12: return std::make_shared<VLConfigurationData>(std::string());
        case 13: return std::make_shared<VLCloudStoreSaveData>(std::string());
        case 14: return std::make_shared<VLCloudStoreSummaryData>(std::string());
        case 15: return std::make_shared<VLMessageListData>(std::string());
        case 16: return std::make_shared<VLSocialPlayerData>(std::string());
        case 17: return std::make_shared<VLSocialNeighboursData>(std::string());
        default: return nullptr;
    }
}

// Throws VLDecodeError for empty text, bad JSON, absent metadata or an unknown type. "internal"
// and "data" may be left out, but an "internal" object without a numeric priority is refused.
std::shared_ptr<VLAbstractServerData> VLAbstractServerData::serverDataFromJSONData(
    const std::optional<std::string>& text, const std::optional<std::string>& imageData,
    const std::optional<std::string>& postData) {
    // Answers carry ids and form values: only their size is logged.
    VLLog("Raw JSON: (%zu bytes)", text ? text->size() : size_t(0));
    if (!text || text->empty()) {
        VLLog("%s:%d No data supplied to initFromJSONData", __func__, __LINE__);
        throw VLDecodeError("VLAbstractServerData noinit", "No data supplied to initFromJSONData");
    }
    // Parsed with the depth limit: an answer nested deeper is refused before any of it is built.
    std::optional<VLJson> parsed = VLValueJson::parse(*text);
    if (!parsed || !parsed->is_object()) {
        VLLog("%s:%d [VLAbstractServerData] Unable to decode JSON data\n%s", __func__, __LINE__,
              !parsed ? "not JSON, or nested too deep" : "not a JSON object");
        VLLog("JSON Data: (%zu bytes)", text->size());
        throw VLDecodeError("VLAbstractServerData noinit", "Unable to decode data");
    }
    VLJson& root = *parsed;
    const VLJson* meta = VLJsonRead::member(&root, F::MetaKey);
    if (!meta || !meta->is_object()) {
        VLLog("[VLAbstractServerData] No metadata in serverDataFromJSONData");
        throw VLDecodeError("VLAbstractServerData", "[VLAbstractServerData] No metadata in serverDataFromJSONData");
    }
    const std::string* typeName = VLJsonRead::string(meta, F::TypeKey);
    if (!typeName) {
        VLLog("[VLAbstractServerData] No dataTypeString in serverDataFromJSONData");
        throw VLDecodeError("VLAbstractServerData", "[VLAbstractServerData] No dataTypeString in serverDataFromJSONData");
    }
    int type = dataTypeFromString(*typeName);
    auto object = makeKind(type);
    if (!object) {
        char message[96];
        std::snprintf(message, sizeof message, "[VLAbstractServerData] Return data type %d not handled", type);
        VLLog("%s", message);
        throw VLDecodeError("VLAbstractServerData", message);
    }
    object->set_dataType(type);
    auto stamp = VLJsonRead::number(meta, F::TimestampKey);
    // Replaces the current time set by the constructor; an absent or non-finite stamp becomes 0,
    // not "now".
    object->set_timeStamp(stamp && std::isfinite(*stamp) ? *stamp : 0.0);
    if (const VLJson* internal = VLJsonRead::member(&root, F::InternalKey); internal && internal->is_object()) {
        if (const std::string* u = VLJsonRead::string(internal, F::UrlKey)) object->set_url(*u);
        auto pri = VLJsonRead::number(internal, F::PriorityKey);
        if (!pri) {
            VLLog("[VLAbstractServerData] No fetch priority in serverDataFromJSONData");
            throw VLDecodeError("VLAbstractServerData", "[VLAbstractServerData] No fetch priority in serverDataFromJSONData");
        }
        // Out-of-range numbers saturate instead of overflowing the cast.
        double p = std::isfinite(*pri) ? std::trunc(*pri) : 0.0;
        // A priority of 2.9 becomes 2, and 3000000000 becomes 2147483647.
        object->set_fetchPriority(int32_t(std::fmax(-2147483648.0, std::fmin(2147483647.0, p))));
        if (auto nocache = VLJsonRead::number(internal, F::NoCacheKey)) object->set_doNotCacheOverride(*nocache != 0);
    }
    // The data object is moved out of the parsed envelope, never copied.
    if (auto data = root.find(F::DataKey); data != root.end())
        object->set_mainDataDictionary(std::make_shared<VLJson>(std::move(*data)));
    // A picture that does not decode, or exceeds the kind's limits, is no error: the object is
    // returned without one. The bytes are stored only alongside a decoded picture, so
    // encodeWithCoder can write them out again.
    if (imageData && type == 3) {
        auto image = std::make_shared<Platform::DecodedImage>();
        std::vector<uint8_t> bytes(imageData->begin(), imageData->end());
        if (Platform::ImageDecoder::DecodeBytes(bytes, *image, nullptr, object->pictureLimits())) {
            object->set_image(image);
            object->set_imageBytes(*imageData);
        }
    }
    if (postData) object->set_postData(*postData);
    return object;
}

std::optional<std::string> VLAbstractServerData::JSONRepresentationWithInternal(bool internal) const {
    VLJson root = VLJson::object();
    double stamp = timeStamp_.value_or(0.0);
    // Only whole seconds within the int32 range are written: 1700000000.9 becomes 1700000000, and
    // an unset stamp becomes 0. A round trip therefore loses the fraction.
    int32_t whole = std::isfinite(stamp) ? int32_t(std::fmax(-2147483648.0, std::fmin(2147483647.0, std::trunc(stamp)))) : 0;
    root[F::MetaKey] = {{F::TypeKey, stringFromDataType(dataType_)}, {F::TimestampKey, whole}};
    if (mainData_) {
        // The data lies one level below the envelope's root, and the envelope's reader takes VLMaxNesting levels.
        VLJson& data = root[F::DataKey] = *mainData_;
        // The assignment above copied the data, so the cut shortens the envelope's copy and the
        // live object keeps its full depth.
        if (size_t cut = VLValueJson::cutBelow(data, VLMaxNesting - 1))
            VLLog("[VLAbstractServerData] %zu values nested deeper than the envelope's reader takes were cut (%s)", cut,
                  className().c_str());
    }
    // Without a URL the whole block is left out, priority and cache flag included, so those are
    // not restored on reading.
    if (internal && !url_.empty())
        root[F::InternalKey] = {{F::UrlKey, url_}, {F::PriorityKey, fetchPriority_}, {F::NoCacheKey, doNotCacheOverride_}};
    try {
        // Keys come out sorted (the object is ordered by key); strings that are not UTF-8 fail the write.
        std::string text = root.dump(2);
        if (text.empty()) throw std::runtime_error("empty");
        return text;
    } catch (const std::exception&) {
        VLLog("[VLAbstractServerData] Unable to convert data to JSON");
        return std::nullopt;
    }
}

bool VLAbstractServerData::dataAvailable() const { return mainData_ && mainData_->is_object() && !mainData_->empty(); }

int VLAbstractServerData::fetchComparator(const VLAbstractServerData& other) const {
    // Compared unsigned, so negative priorities sort after all others: -1 counts as 4294967295.
    uint32_t a = uint32_t(fetchPriority_), b = uint32_t(other.fetchPriority_);
    return a < b ? -1 : a > b ? 1 : 0;
}

// Compares only the JSON data, not type or URL. Two different objects that both lack data are
// unequal.
bool VLAbstractServerData::isEqual(const VLAbstractServerData* other) const {
    if (!other) return false;
    if (other == this) return true;
    return mainData_ && other->mainData_ && *mainData_ == *other->mainData_;
}

// An image is converted in place and returned as this same object, which must therefore be owned
// by a shared_ptr. Any other kind yields a new object and leaves the request as it was. Calling it
// too early is only logged; the conversion is still tried.
std::shared_ptr<VLAbstractServerData> VLAbstractServerData::serverDataFromUpdatedData() {
    if (!updatedDataAvailable()) VLLog("[VLAbstractServerData] serverDataFromUpdatedData when no data to convert");
    if (dataType_ == 3) {
        VLLog("[VLAbstractServerData] serverDataFromUpdatedData converting image data for %s", url_.c_str());
        convertReceivedImage();
        return image_ ? shared_from_this() : nullptr;
    }
    VLLog("[VLAbstractServerData] serverDataFromUpdatedData converting non-image datafor %s", url_.c_str());
    try {
        auto result = serverDataFromJSONData(receivedData_);
        // The address that was requested overrides any URL given inside the envelope.
        result->set_url(url_);
        return result;
    } catch (const VLDecodeError& e) {
        VLLog("[VLAbstractServerData] answer for %s does not decode: %s", url_.c_str(), e.what());
        return nullptr;
    }
}

VLServerDataArchive VLAbstractServerData::encodeWithCoder() const {
    VLServerDataArchive archive;
    archive.className = className();
    // Written with "internal", so that URL, priority and cache flag survive. If the data cannot be
    // written, the envelope stays empty and initWithCoder falls back on the class name.
    archive.envelope = JSONRepresentationWithInternal(true);
    // A picture keeps the bytes it was decoded from, whether they were received now or restored from a file.
    if (image_ && !imageBytes_.empty()) archive.image = imageBytes_;
    if (postData_ && !postData_->empty()) archive.postData = postData_;
    return archive;
}

std::shared_ptr<VLAbstractServerData> VLAbstractServerData::initWithCoder(const VLServerDataArchive& archive) {
    try {
        auto object = serverDataFromJSONData(archive.envelope, archive.image, archive.postData);
        // Fresh-this-session is not part of the archive form.
        object->set_freshThisSession(false);
        return object;
    } catch (const VLDecodeError&) {
        // The archive stores a class name, not a type number, so one object of each kind is built
        // until a name matches.
        for (int t = 1; t <= F::TypeCount; ++t) {
            auto bare = makeKind(t);
            if (bare->className() == archive.className) {
                // The constructor has already filled in fields, the current time among them; they
                // are cleared so that the bare object does not pass for decoded data.
                bare->set_mainDataDictionary(nullptr);
                bare->set_dataType(0);
                bare->set_timeStamp(std::nullopt);
                bare->set_postData(std::nullopt);
                return bare;
            }
        }
        return nullptr;
    }
}
