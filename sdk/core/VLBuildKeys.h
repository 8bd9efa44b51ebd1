#pragma once
// The SDK's configuration from the build: the signature constants and the game's secret key (made by the build or
// given at configure time, never in source), the game's application id and theme name, the SDK server and the
// shared keychain groups. The server may be pointed elsewhere (the local test server, tests).
#include <string>
#include <vector>

struct VLBuildKeys {
    static std::string signatureConstantA();
    static std::string signatureConstantB();
    static std::string gameSecretKey();
    // The game's publisher application id and its theme's name (the bundle's NAME.vellumintheme).
    static std::string gameApplicationId();
    static std::string gameThemeName();
    // The SDK maker's team identifier (its shared keychain group and cloud container begin with it).
    static std::string makerTeam();
    // The two shared keychain access groups, the SDK maker's first.
    static std::vector<std::string> accessGroups();
};

struct VLServerConfig {
    // The host name the SDK's cookies belong to and the reachability watcher watches.
    static std::string host();
    static int port();
    // "https://HOST[:PORT]/lite/" and "https://HOST[:PORT]/vellumin/".
    static std::string pageBase();
    static std::string pushBase();
    // Port 0 keeps the built-in server (tests).
    static void setServer(const std::string& host, int port);
};
