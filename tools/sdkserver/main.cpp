// The SDK's local test server as a program (sdkserver --help lists its options): serves until SIGINT or SIGTERM;
// --port 0 takes a free port. Prints its address.
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "tools/commandline/CommandLine.h"
#include "tools/sdkserver/SdkServer.h"

int main(int argc, char** argv) {
    CLI::App app{"Serves the SDK's fixture pages over HTTPS on 127.0.0.1 until SIGINT or SIGTERM.", "sdkserver"};
    int port = 8443;
    // The first four start from paths compiled in as macros. record starts empty, and an empty
    // record means below that nothing is recorded.
    std::string fixtures = ZELL_SDKSERVER_FIXTURES, cert = ZELL_SDKSERVER_CERT, key = ZELL_SDKSERVER_KEY,
                keys = ZELL_SDKSERVER_KEYS, record;
    app.add_option("--port", port, "the port to listen on (0 takes a free one)")
        ->type_name("N")
        ->capture_default_str()
        ->check(CommandLine::WholeNumber)
        ->check(CLI::Range(0, 65535));
    app.add_option("--fixtures", fixtures, "the folder of pages and images to serve")->type_name("DIR")->capture_default_str();
    app.add_option("--cert", cert, "the server's certificate (PEM)")->type_name("FILE")->capture_default_str();
    app.add_option("--key", key, "the certificate's private key (PEM)")->type_name("FILE")->capture_default_str();
    app.add_option("--keys", keys, "the SDK's keys (keys.env) the requests are checked with")->type_name("FILE")->capture_default_str();
    app.add_option("--record", record, "append each request received to FILE (a regular file), one JSON line each")
        ->type_name("FILE")
        ->check(CommandLine::OutputPath());
    return CommandLine::Run(app, argc, argv, [&] {
        using Kind = CommandLine::Place::Kind;
        // The record is the one file named here as written, so without it there is no overlap to
        // refuse.
        if (!record.empty())
            CommandLine::RefuseOverlaps({{Kind::ReadsFolder, "--fixtures", fixtures},
                                         {Kind::ReadsFile, "--cert", cert},
                                         {Kind::ReadsFile, "--key", key},
                                         {Kind::ReadsFile, "--keys", keys},
                                         {Kind::WritesFile, "--record", record}});
        // Checked before the server is built. The second look at the path only picks the reason: a
        // plain file there gives "not a folder", nothing there gives "no such folder".
        if (!std::filesystem::is_directory(fixtures))
            return CommandLine::CannotRead(fixtures, std::filesystem::exists(fixtures) ? "not a folder" : "no such folder");
        const std::optional<std::string> keysText = CommandLine::ReadInput(keys, SdkServer::Keys::MostBytes);
        if (!keysText) return CommandLine::Failed;
        auto k = SdkServer::Keys::Parse(*keysText);
        if (!k) return CommandLine::CannotRead(keys, "it does not give VELLUMIN_SIGNATURE_A and VELLUMIN_SIGNATURE_B");
        SdkServer::Server server(fixtures, cert, key, *k);
        server.KeepRequests(false);
        // The record is set up before Start, so a record that cannot be opened ends the program
        // before it listens.
        if (std::string why; !record.empty() && !server.RecordTo(record, &why)) {
            CommandLine::Report(why);
            return CommandLine::Failed;
        }
        // Blocked before Start because a new thread inherits its creator's signal mask. With the
        // signals blocked in every thread, SIGINT or SIGTERM stays pending for sigwait below; a
        // thread that left them open could take one, and its default action would end the process
        // without the orderly stop.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        if (!server.Start(port)) {
            CommandLine::Report(server.Error());
            return CommandLine::Failed;
        }
        // Who started it reads the port here: a server whose address was lost serves no one.
        std::printf("sdkserver listening on https://127.0.0.1:%d/\n", server.Port());
        // Standard output may be buffered, as it is into a pipe, so the line has to be flushed
        // before the wait or its reader would not see it. The server is already running here,
        // hence the Stop on failure.
        if (!CommandLine::OutputFlushed()) {
            server.Stop();
            return CommandLine::Failed;
        }
        int signal = 0;
        // Takes the signal without a handler. One that arrived since the mask was set is still
        // pending, so this returns at once.
        sigwait(&set, &signal);
        server.StopOrEnd(std::chrono::milliseconds(800));
        // A record that could not be written whole is an output lost (said when it happened).
        return server.RecordFailed() ? CommandLine::Failed : CommandLine::Succeeded;
    });
}
