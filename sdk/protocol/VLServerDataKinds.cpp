/*
 * Turns the parsed JSON answer of the various server data kinds into plain values, and prepares
 * some kinds for sending. The readers are const and keep nothing: a call looks its key up again in
 * the shared main data dictionary, checks the kind of the value and hands back a copy or a
 * fallback. Pictures and device tokens work on raw bytes instead, one decoding the download into
 * an image, the other encoding the token as the post body. Player data can also be written, and a
 * change goes into the dictionary first and from there into the post body.
 */
#include "sdk/protocol/VLServerDataKinds.h"

#include "sdk/data/VLJson.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sdk/core/VLLog.h"
#include "sdk/core/VLUrl.h"

namespace {

// The JSON kinds a reader can ask for; Number takes in booleans too, so a flag may arrive as true
// or as 1.
enum class Want { String, Number, Array, Object };

bool Is(const VLJson& v, Want want) {
    switch (want) {
        case Want::String: return v.is_string();
        case Want::Number: return v.is_number() || v.is_boolean();
        case Want::Array: return v.is_array();
        case Want::Object: return v.is_object();
    }
    return false;
}

// The value under key when it is of the wanted kind; a value of another kind logs the given line.
const VLJson* Read(const VLAbstractServerData& d, const char* key, Want want, const char* wrongClass) {
    // The pointer leads into the data object itself, so it holds only while that object is alive
    // and unchanged; the readers below copy from it at once. An absent key returns null without a
    // log line, since many keys are optional.
    const VLJson* v = VLJsonRead::member(d._mainDataDictionary().get(), key);
    if (!v) return nullptr;
    if (!Is(*v, want)) {
        VLLog("%s", wrongClass);
        return nullptr;
    }
    return v;
}

std::optional<std::string> String(const VLAbstractServerData& d, const char* key, const char* wrong) {
    const VLJson* v = Read(d, key, Want::String, wrong);
    return v ? std::optional<std::string>(v->get<std::string>()) : std::nullopt;
}

std::optional<VLJson> Value(const VLAbstractServerData& d, const char* key, Want want, const char* wrong) {
    const VLJson* v = Read(d, key, want, wrong);
    return v ? std::optional<VLJson>(*v) : std::nullopt;
}

// Expects a value that already passed the Number check; true becomes 1.0 and false 0.0.
double Number(const VLJson& v) { return v.is_boolean() ? (v.get<bool>() ? 1.0 : 0.0) : v.get<double>(); }

int Integer(const VLJson& v) {
    double d = Number(v);
    // NaN and the infinities have no integer value and become 0. The clamp has to come before the
    // cast, because converting an out-of-range double to int is undefined: 3e9 ends as 2147483647,
    // while 2.9 becomes 2 and -2.9 becomes -2.
    if (!std::isfinite(d)) return 0;
    return int(std::fmax(-2147483648.0, std::fmin(2147483647.0, std::trunc(d))));
}

// An object with members, else nothing.
std::optional<VLJson> NonEmpty(std::optional<VLJson> v) { return v && !v->empty() ? v : std::nullopt; }

}  // namespace

VLAnalyticData::VLAnalyticData() {
    set_dataType(1);
    set_mainDataDictionary(std::make_shared<VLJson>(VLJson::object()));
}

VLImageData::VLImageData(const std::string& url) {
    set_dataType(3);
    set_url(url);
}

// Does nothing until a finished download is there. On success the image and its source bytes are
// set together, so they stay a matching pair; when decoding fails neither is touched and an
// earlier picture remains.
void VLImageData::convertToImageDataIfAble() {
    if (!updatedDataAvailable()) return;
    // The exchange decodes an answer off the main thread; only bytes it did not decode are decoded here.
    std::shared_ptr<Platform::DecodedImage> image;
    if (decodedPicture()) {
        // The result held here can itself be null, and then no second decoding is tried.
        image = *decodedPicture();
    } else {
        image = std::make_shared<Platform::DecodedImage>();
        std::vector<uint8_t> bytes(_receivedData().begin(), _receivedData().end());
        if (!Platform::ImageDecoder::DecodeBytes(bytes, *image, nullptr, pictureLimits())) image = nullptr;
    }
    if (image) {
        set_image(image);
        set_imageBytes(_receivedData());
    }
}

Platform::ImageLimits VLImageData::pictureLimits() const {
    // A positive whole number under the key in the URL's query, else 0.
    auto asked = [](const std::string& url, const std::string& key) {
        // Looks at the text between '?' and '#'. Without a '#', find returns npos and the
        // oversized count makes substr run to the end of the string.
        size_t query = url.find('?');
        if (query == std::string::npos) return 0L;
        for (const std::string& field : VLUrl::split(url.substr(query + 1, url.find('#', query) - query - 1), "&")) {
            // Comparing with the '=' included matches the whole name, so a field that merely
            // starts with the key is passed over. The first field that matches decides, even when
            // its value turns out to be unusable.
            if (field.compare(0, key.size() + 1, key + "=") != 0) continue;
            char* end = nullptr;
            const std::string value = field.substr(key.size() + 1);
            long n = std::strtol(value.c_str(), &end, 10);
            // The number must fill the whole value: "200" gives 200, while "200px", an empty
            // value, zero and negatives give 0, which counts as not asked.
            return end != value.c_str() && *end == 0 && n > 0 ? n : 0L;
        }
        return 0L;
    };
    // Width and height fall back to the source URL separately, so one may come from each address.
    // Testing against half of MaxSide before doubling keeps the product in range: 200 gives 400,
    // 2047 gives 4094, and 2048 or more, like no request, gives 4096.
    auto side = [&](const std::string& key) {
        long n = asked(_url(), key);
        if (n == 0) n = asked(_sourceUrl(), key);
        return int(n > 0 && n < MaxSide / 2 ? 2 * n : MaxSide);
    };
    return {side("maxWidth"), side("maxHeight")};
}

std::shared_ptr<Platform::DecodedImage> VLImageData::imageDataAsUIImage() {
    // Decoding is put off until the picture is first wanted; the result is still null when there
    // is no finished download or it cannot be decoded.
    if (!_image()) convertToImageDataIfAble();
    return _image();
}

VLDeviceToken::VLDeviceToken(const std::string& tokenBytes) {
    set_dataType(4);
    std::string hex;
    char pair[3];
    // The bytes are read as unsigned char because a negative char would be widened to int and
    // print as more than two digits. Bytes 0x0a and 0xff become "0aff"; the buffer holds two
    // digits and the terminator.
    for (unsigned char c : tokenBytes) {
        std::snprintf(pair, sizeof pair, "%02x", c);
        hex += pair;
    }
    set_postData(hex);
    set_doNotCacheOverride(true);
}

std::optional<std::string> VLPlayerData::velluminAlias() const {
    return String(*this, "velluminuser", "[VLPlayerData] wrong class in velluminAlias");
}
bool VLPlayerData::velluminUser() const {
    const VLJson* v = Read(*this, "guestuser", Want::Number, "[VLPlayerData] wrong class in velluminUser");
    // The server's flag says guest, so it is inverted here: 0 or false means a registered user. A
    // missing or wrongly typed flag counts as registered too.
    return v ? Number(*v) == 0 : true;
}
bool VLPlayerData::facebookUser() const {
    const VLJson* v = Read(*this, "facebookuser", Want::Number, "[VLPlayerData] wrong class in facebookUser");
    return v && Number(*v) != 0;
}
bool VLPlayerData::twitterUser() const {
    const VLJson* v = Read(*this, "twitteruser", Want::Number, "[VLPlayerData] wrong class in twitterUser");
    return v && Number(*v) != 0;
}
int VLPlayerData::velluminFriends() const {
    const VLJson* v = Read(*this, "velluminfriends", Want::Number, "[VLPlayerData] wrong class in velluminFriends");
    // -1 stands for an unknown count, which keeps it apart from a real count of 0.
    return v ? Integer(*v) : -1;
}
int VLPlayerData::gameFriends() const {
    const VLJson* v = Read(*this, "gamefriends", Want::Number, "[VLPlayerData] wrong class in gameFriends");
    return v ? Integer(*v) : -1;
}
std::optional<VLJson> VLPlayerData::gifts() const { return Value(*this, "gifts", Want::Array, "[VLPlayerData] wrong class in gifts"); }
std::optional<VLJson> VLPlayerData::giftsLeft() const {
    return Value(*this, "giftsLeft", Want::Object, "[VLPlayerData] wrong class in giftsLeft");
}
int VLPlayerData::badge() const {
    const VLJson* v = Read(*this, "badge", Want::Number, "[VLPlayerData] wrong class in badge");
    // A badge count is never below 0.
    return v ? std::max(0, Integer(*v)) : 0;
}
std::optional<std::string> VLPlayerData::velluminplayerid() const {
    const VLJson* v = Read(*this, "velluminplayerid", Want::Number, "[VLPlayerData] wrong class in velluminPlayerId");
    if (!v) return std::nullopt;
    // Integers are written straight from their JSON form, since a double holds whole numbers
    // exactly only up to 2^53 and a longer id would lose digits. Other numbers get 17 significant
    // digits, enough to identify the double, and a boolean true gives "1".
    if (v->is_number_integer()) return v->dump();
    double d = Number(*v);
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", d);
    return std::string(text);
}
std::optional<VLJson> VLPlayerData::velluminfriendids() const {
    return Value(*this, "velluminfriendids", Want::Array, "[VLPlayerData] wrong class in velluminfriendids");
}
std::optional<VLJson> VLPlayerData::goods() const {
    // An empty object is reported as absent, so a caller cannot tell "no goods" from "goods not
    // sent"; balances() does the same.
    return NonEmpty(Value(*this, "goods", Want::Object, "[VLPlayerData] wrong class in goods"));
}
std::optional<VLJson> VLPlayerData::balances() const {
    return NonEmpty(Value(*this, "balances", Want::Object, "[VLPlayerData] wrong class in balances"));
}
void VLPlayerData::prepareForPost() {
    // An existing dictionary is kept, so keys that came from the server stay in it.
    if (!_mainDataDictionary()) set_mainDataDictionary(std::make_shared<VLJson>(VLJson::object()));
}
// Changes one key but posts the whole object: setGoods followed by setBalances sends both. The
// dictionary is changed before it is written out, so it keeps the new value even if dump throws
// and the body is set to an empty string.
void VLPlayerData::setAndPost(const char* key, const VLJson& value) {
    prepareForPost();
    // Storing under a key needs an object, so a value of another kind is replaced, not merged.
    if (!_mainDataDictionary()->is_object()) *_mainDataDictionary() = VLJson::object();
    (*_mainDataDictionary())[key] = value;
    try {
        set_postData(_mainDataDictionary()->dump());
    } catch (const std::exception&) {
        VLLog("[VLPlayerData] unable to write the post body");
        set_postData(std::string());
    }
}

namespace {
// Works like String above, except that a missing key is logged as well.
std::optional<std::string> ConfigString(const VLAbstractServerData& d, const char* key, const char* missing, const char* wrong) {
    const VLJson* v = VLJsonRead::member(d._mainDataDictionary().get(), key);
    if (!v) {
        VLLog("%s", missing);
        return std::nullopt;
    }
    if (!v->is_string()) {
        VLLog("%s", wrong);
        return std::nullopt;
    }
    return v->get<std::string>();
}
}  // namespace

std::optional<std::string> VLConfigurationData::configName() const {
    return ConfigString(*this, "name", "[VLConfigurationData] configName doesn't exist",
                        "[VLConfigurationData] configName is incorrect class");
}
std::optional<std::string> VLConfigurationData::configDataType() const {
    return ConfigString(*this, "type", "[VLConfigurationData] configDataType doesn't exist",
                        "[VLConfigurationData] configDataType is incorrect class");
}
std::optional<std::string> VLConfigurationData::configData() const {
    return ConfigString(*this, "configuration", "[VLConfigurationData] configData doesn't exist",
                        "[VLConfigurationData] configData is incorrect class");
}
void VLConfigurationData::prepareForPost() {
    if (!_mainDataDictionary()) set_mainDataDictionary(std::make_shared<VLJson>(VLJson::object()));
}

std::optional<VLJson> VLCloudStoreSaveData::keys() const {
    // The list is stored under "saves", not under the method's name.
    return Value(*this, "saves", Want::Array, "[VLCloudStoreSaveData] wrong class in saves");
}
std::optional<std::string> VLCloudStoreSaveData::currentUserId() const {
    return String(*this, "currentUserId", "[VLCloudStoreSaveData] wrong class in currentUserId");
}
std::optional<std::string> VLCloudStoreSaveData::currentUserFriendCode() const {
    return String(*this, "currentUserFriendCode", "[VLCloudStoreSaveData] wrong class in friendCode");
}

std::optional<VLJson> VLCloudStoreSummaryData::summaryItems() const {
    return Value(*this, "summaries", Want::Array, "[VLCloudStoreSummaryData] wrong class in summaries");
}
std::optional<double> VLCloudStoreSummaryData::userIsLocked() const {
    const VLJson* v = Read(*this, "userIsLocked", Want::Number, "[VLCloudStoreSummaryData] wrong class in userIsLocked");
    // Returned as a number, so a boolean lock arrives as 1.0 or 0.0, and an absent value stays
    // distinct from "not locked".
    return v ? std::optional<double>(Number(*v)) : std::nullopt;
}
std::optional<std::string> VLCloudStoreSummaryData::currentUserId() const {
    return String(*this, "currentUserId", "[VLCloudStoreSummaryData] wrong class in currentUserId");
}
std::optional<std::string> VLCloudStoreSummaryData::currentUserFriendCode() const {
    return String(*this, "currentUserFriendCode", "[VLCloudStoreSummaryData] wrong class in currentUserFriendCode");
}

std::optional<VLJson> VLMessageListData::messages() const {
    const VLJson* data = _mainDataDictionary().get();
    if (!data || !data->is_object()) return std::nullopt;
    const VLJson* v = VLJsonRead::member(data, "messages");
    // The value is copied whatever its kind, without the check the other readers make; a caller
    // has to test for an array itself.
    return v ? std::optional<VLJson>(*v) : std::nullopt;
}

std::optional<VLJson> VLSocialPlayerData::friends() const {
    return Value(*this, "friends", Want::Array, "[VLSocialPlayerData] wrong class in friends");
}
int VLSocialPlayerData::socialRating() const {
    const VLJson* v = Read(*this, "socialRating", Want::Number, "[VLSocialPlayerData] wrong class in socialRating");
    // An absent rating reads as 0, the same as a real rating of 0, unlike the friend counts of
    // VLPlayerData with their -1.
    return v ? Integer(*v) : 0;
}
std::optional<std::string> VLSocialPlayerData::userId() const {
    return String(*this, "userId", "[VLSocialPlayerData] wrong class in userId");
}

std::optional<VLJson> VLSocialNeighboursData::neighbours() const {
    return Value(*this, "neighbours", Want::Array, "[VLSocialNeighboursData] wrong class in neighbours");
}
std::optional<VLJson> VLSocialNeighboursData::otherUsers() const {
    return Value(*this, "otherUsers", Want::Array, "[VLSocialNeighboursData] wrong class in otherUsers");
}
