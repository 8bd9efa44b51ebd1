/*
 * Hands out values fixed by the build and keeps the server address, a host and port shared under
 * one mutex that start from the build's values and can be replaced while running.
 */
#include "sdk/core/VLBuildKeys.h"

#include <mutex>

#include "VLBuildKeysGenerated.h"

namespace {
std::mutex g_keysMutex;
std::string g_host = VL_BUILD_SERVER_HOST;
int g_port = VL_BUILD_SERVER_PORT;
}  // namespace

std::string VLBuildKeys::signatureConstantA() { return VL_BUILD_SIGNATURE_A; }
std::string VLBuildKeys::signatureConstantB() { return VL_BUILD_SIGNATURE_B; }
std::string VLBuildKeys::gameSecretKey() { return VL_BUILD_SECRET_KEY; }
std::string VLBuildKeys::gameApplicationId() { return VL_BUILD_APP_ID; }
std::string VLBuildKeys::gameThemeName() { return VL_BUILD_THEME_NAME; }
std::string VLBuildKeys::makerTeam() { return VL_BUILD_MAKER_TEAM; }
std::vector<std::string> VLBuildKeys::accessGroups() {
    return {std::string(VL_BUILD_MAKER_TEAM) + ".sharedstore", std::string(VL_BUILD_APP_TEAM) + ".sharedstore"};
}

std::string VLServerConfig::host() {
    std::lock_guard lock(g_keysMutex);
    return g_host;
}

int VLServerConfig::port() {
    std::lock_guard lock(g_keysMutex);
    return g_port;
}

static std::string Base(const char* path) {
    std::lock_guard lock(g_keysMutex);
    // Both globals are read directly under one lock: host() and port() would lock the
    // non-recursive mutex again, and separate locks could pair an old host with a new port.
    std::string s = "https://" + g_host;
    // Port 443 is the https default and is left out; 8443 would add ":8443" after the host.
    if (g_port != 443) s += ":" + std::to_string(g_port);
    return s + path;
}

std::string VLServerConfig::pageBase() { return Base("/lite/"); }
std::string VLServerConfig::pushBase() { return Base("/vellumin/"); }

void VLServerConfig::setServer(const std::string& host, int port) {
    std::lock_guard lock(g_keysMutex);
    if (port == 0) {
        g_host = VL_BUILD_SERVER_HOST;
        g_port = VL_BUILD_SERVER_PORT;
    } else {
        g_host = host;
        g_port = port;
    }
}
