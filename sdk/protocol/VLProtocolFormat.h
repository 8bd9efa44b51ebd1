#pragma once
// The fixed words of the SDK server's JSON envelope, its data type names, the archive form of server data and the
// notifications of the fetch and post queues.
namespace VLProtocolFormat {

inline constexpr const char* MetaKey = "meta";
inline constexpr const char* TypeKey = "type";
inline constexpr const char* TimestampKey = "timestamp";
inline constexpr const char* InternalKey = "internal";
inline constexpr const char* UrlKey = "url";
inline constexpr const char* PriorityKey = "pri";
inline constexpr const char* NoCacheKey = "nocache";
inline constexpr const char* DataKey = "data";

// Index = data type number; 0 is unused.
inline constexpr const char* TypeNames[] = {
    nullptr,       "analytic",    "uidesc",       "image",       "token",       "nullpost",
    "leaderboard", "gkleaderboard", "gkachievement", "playerdata", "achievement", "affiliate",
    "configurationdata", "savedata", "summarydata", "messagelist", "socialuserdata", "socialneighboursdata"};
inline constexpr int TypeCount = 17;
inline constexpr const char* UnknownTypeName = "unknown";

// Archive form of one server data object.
inline constexpr const char* ArchiveEnvelopeKey = "VLAbstractServerData";
inline constexpr const char* ArchiveImageKey = "VLAbstractServerData_image";
inline constexpr const char* ArchivePostDataKey = "VLAbstractServerData_postdata";

// Queue files in the Documents folder.
inline constexpr const char* FetchQueueFile = "FetchManager";
inline constexpr const char* PostQueueFile = "PostManager";

inline constexpr const char* ReachabilityChangedNotification = "VelluminNetworkReachabilityChangedNotification";

// Fetch and post notification user info.
inline constexpr const char* InfoUrl = "url";
inline constexpr const char* InfoStatus = "status";
inline constexpr const char* InfoWasPost = "waspost";
inline constexpr const char* InfoRedirectUrl = "redirecturl";

}  // namespace VLProtocolFormat
