// The SDK's local test server as a program (sdkserver --help lists its options): serves until SIGINT or SIGTERM;
// --port 0 takes a free port. Prints its address.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/sdkserver/SdkServer.h"

namespace {

constexpr const char* Usage =
    "usage: sdkserver [--port N] [--fixtures DIR] [--cert FILE] [--key FILE] [--keys FILE] [--record FILE]\n"
    "Serves the SDK's fixture pages over HTTPS on 127.0.0.1 until SIGINT or SIGTERM.\n"
    "  --port N         the port to listen on (8443; 0 takes a free one)\n"
    "  --fixtures DIR   the folder of pages and images to serve\n"
    "  --cert FILE      the server's certificate (PEM)\n"
    "  --key FILE       the certificate's private key (PEM)\n"
    "  --keys FILE      the SDK's keys (keys.env) the requests are checked with\n"
    "  --record FILE    append each request received to this file, one JSON line each\n"
    "  --help           print this and exit\n";

}  // namespace

int main(int argc, char** argv) {
    int port = 8443;
    std::string fixtures = ZELL_SDKSERVER_FIXTURES, cert = ZELL_SDKSERVER_CERT, key = ZELL_SDKSERVER_KEY,
                keys = ZELL_SDKSERVER_KEYS, record;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "sdkserver: %s needs a value\n", a.c_str());
            return 2;
        }
        std::string v = argv[++i];
        if (a == "--port") port = std::atoi(v.c_str());
        else if (a == "--fixtures") fixtures = v;
        else if (a == "--cert") cert = v;
        else if (a == "--key") key = v;
        else if (a == "--keys") keys = v;
        else if (a == "--record") record = v;
        else {
            std::fprintf(stderr, "sdkserver: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    auto k = SdkServer::Keys::Read(keys);
    if (!k) {
        std::fprintf(stderr, "sdkserver: cannot read the SDK keys from %s\n", keys.c_str());
        return 2;
    }
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    SdkServer::Server server(fixtures, cert, key, *k);
    if (!record.empty()) server.RecordTo(record);
    if (!server.Start(port)) {
        std::fprintf(stderr, "sdkserver: %s\n", server.Error().c_str());
        return 1;
    }
    std::printf("sdkserver listening on https://127.0.0.1:%d/\n", server.Port());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&set, &signal);
    server.Stop();
    return 0;
}
