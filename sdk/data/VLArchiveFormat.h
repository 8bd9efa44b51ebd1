#pragma once
// The fixed words of the SDK's archive files (the data store, keychain item data, shared documents): a JSON
// object {"format": "vellumin-archive", "version": 1, "root": VALUE}, where every VALUE is {"k": KIND, "v": ...}.
#include "sdk/data/VLValue.h"

namespace VLArchiveFormat {

inline constexpr const char* FormatKey = "format";
inline constexpr const char* FormatName = "vellumin-archive";
inline constexpr const char* VersionKey = "version";
inline constexpr int Version = 1;
inline constexpr const char* RootKey = "root";
inline constexpr const char* KindKey = "k";
inline constexpr const char* ValueKey = "v";

inline constexpr const char* KindNull = "null";
inline constexpr const char* KindInt = "int";
inline constexpr const char* KindDouble = "double";
inline constexpr const char* KindBool = "bool";
inline constexpr const char* KindDate = "date";
inline constexpr const char* KindString = "string";
inline constexpr const char* KindData = "data";          // Base64 text
inline constexpr const char* KindArray = "array";
inline constexpr const char* KindDictionary = "dictionary";
inline constexpr const char* KindUniqueId = "uniqueid";
inline constexpr const char* KindCookie = "cookie";
inline constexpr const char* KindDataSharing = "datasharing";

// Doubles and dates that JSON cannot hold.
inline constexpr const char* NotANumber = "nan";
inline constexpr const char* Infinity = "inf";
inline constexpr const char* NegativeInfinity = "-inf";

// Keys inside the SDK's own kinds.
inline constexpr const char* UniqueIdKey = "VLUniqueId_uid";
inline constexpr const char* CookiePropertiesKey = "VLStorableCookie_properties";
inline constexpr const char* SharingUuidKey = "VLDataSharingStore_uuid";
inline constexpr const char* SharingUuidTimestampKey = "VLDataSharingStore_uuidTimestamp";
inline constexpr const char* SharingCookiesKey = "VLDataSharingStore_cookies";
inline constexpr const char* SharingCookieTimestampKey = "VLDataSharingStore_cookieTimestamp";

// Deeper nesting than this is not a file the SDK wrote (the writer puts null in place of anything deeper).
inline constexpr int MaxDepth = VLMaxNesting;

}  // namespace VLArchiveFormat
