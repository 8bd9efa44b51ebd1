#pragma once
// Fills the session core's services with the server protocol and theming: the theme manager, the fetch manager,
// the post manager, null posts, device tokens and the reachability watcher.
#include <string>

#include "sdk/data/VLValue.h"
#include "sdk/protocol/VLAbstractServerData.h"

struct VLProtocolServices {
    static void install();
    // Points the SDK at a server (the host's --sdk-server). On 127.0.0.1 (the build's local server) the build's
    // certificate stays pinned; any other host is verified against the system's certificates.
    static void setServerAddress(const std::string& host, int port);

    // Server JSON and the session's values, each way (whole numbers within 32 bits stay integers; what JSON cannot
    // hold becomes null); a JSON value that is not an object gives an empty dictionary.
    static VLJson toJson(const VLValue& value);
    static VLValue::Dictionary toDictionary(const VLJson& json);
};
