#pragma once
// What the server protocol and theming ask of the session, answered whether or not a session exists: without one
// every answer is the neutral one (ready, no settings, portrait, no headers).
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace VLSessionBridge {

bool isReadyForNetworkTransfers();
void startReachabilityNotifier();
// Private setting N is the string "YES".
bool settingIsYes(int number);
bool alwaysPostAnalytics();
double minsSinceVelluminLastViewed();
bool is2dotXOSVersion();
bool isRunningOniPad();
int currentDeviceOrientation();
int currentInterfaceOrientation();
std::vector<int> deviceOrientationLockList();
// The identity and signature headers; nothing when the session has no identity (logged by the session).
std::optional<std::vector<std::pair<std::string, std::string>>> identityHeaders(const std::string& url);

}  // namespace VLSessionBridge
