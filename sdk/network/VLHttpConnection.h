#pragma once
// One HTTP exchange over libcurl: transfers run on a network thread, and a pump on the main run loop hands each
// one's end to its owner, so every callback reaches its owner on the main thread; a picture's answer is decoded on a
// worker before its end is handed over, so the main thread never decodes one. TLS verification is always
// on: the configured SDK server is trusted through its pinned certificate file when one is set, every other host
// through the system's store. Only the allowed protocols are fetched, redirects included. Redirects are followed
// here, hop by hop, so that the identity headers go only to the configured server over HTTPS and never to
// another host a redirect names.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/ImageDecoder.h"

class VLAbstractServerData;

struct VLHttpRequest {
    std::string url;
    bool post = false;
    std::optional<std::string> body;
    // Sent on every hop.
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent only on hops to the configured server over HTTPS.
    std::vector<std::pair<std::string, std::string>> identityHeaders;
    // libcurl protocol list: "https", or "https,http" where plain HTTP is needed.
    std::string protocols = "https";
    // A picture: a successful answer is decoded off the main thread, within these limits, before it is handed over.
    std::optional<Platform::ImageLimits> picture;
};

// An absolute URL's parts (scheme and host lower case; the scheme's default port when none is given); all empty
// for text that is not one.
struct VLUrlParts {
    std::string scheme, host, path;
    int port = 0;
};

class VLHttpConnection {
public:
    // The connection starts at once; null when it cannot be made.
    static std::unique_ptr<VLHttpConnection> start(VLHttpRequest request, VLAbstractServerData* owner);
    // Cancels the transfer; no callback follows.
    ~VLHttpConnection();

    // Whether the hop URL may carry the identity headers: https to the configured host and port.
    static bool isServerUrl(const std::string& url);
    // The host of an absolute URL (lower case), or empty.
    static std::string hostOf(const std::string& url);
    static VLUrlParts partsOf(const std::string& url);

    struct Impl;

private:
    explicit VLHttpConnection(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

struct VLNetworkConfig {
    // The certificate file the configured server is pinned to (the build's test server by default); empty: the
    // system's store serves for it too.
    static std::string serverCertificateFile();
    static void setServerCertificateFile(const std::string& path);
    // The application's name and version for the user agent.
    static std::pair<std::string, std::string> bundleNameAndVersion();
    static void setBundleNameAndVersion(const std::string& name, const std::string& version);
    // On the virtual clock a transfer never holds the run loop: its answer is handed over a fixed 0.1 s after the
    // request, or at the first pump after that once it has come. Runs without frames (in-process tests) may let
    // each transfer hold the clock instead, until it ends, and take its answer at once.
    static void setTransfersHoldTheClock(bool on);
    // Headless runs of the game: an answer not come by its time holds the virtual clock there until it comes (at most
    // a transfer's own time-out, in wall time), so that a slow or busy server, or machine, changes no frame of the run.
    static void setAnswersKeepTheirTime(bool on);
    // Waits, at most the wall time given, until no transfer is still on the network (each one started has ended and
    // waits for the pump to hand it over, or for its picture to be decoded first); whether none is. The virtual clock can then be stepped to hand them over.
    static bool waitForTransfersToEnd(std::chrono::milliseconds wallLimit);
    // Runs the transfers to their end without the run loop (the theme's blocking download).
    static std::optional<std::string> blockingGet(const std::string& url, const std::string& protocols, long* status);
};
