// The server under clients that do not play by the rules: links out of its folder, heads and bodies too large,
// bytes that are not UTF-8, and slow or idle connections; its stop under them, and its record on a full disk.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include "tests/tools/RunProgram.h"
#include "tests/tools/sdkserver/TlsProbe.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
extern char** environ;

namespace {

SdkServer::Keys BuildKeys() {
    auto keys = SdkServer::Keys::Read(ZELL_SDKSERVER_KEYS);
    EXPECT_TRUE(keys);
    return keys.value_or(SdkServer::Keys{});
}

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A server on a free port over a folder of the test's.
struct FolderServer {
    ScratchFolder scratch;
    fs::path fixtures = scratch.path / "fixtures";
    SdkServer::Keys keys = BuildKeys();
    std::unique_ptr<SdkServer::Server> server;

    FolderServer() { fs::create_directories(fixtures / "lite"); }
    bool Start() {
        server = std::make_unique<SdkServer::Server>(fixtures.string(), ZELL_SDKSERVER_CERT, ZELL_SDKSERVER_KEY, keys);
        return server->Start(0);
    }
    // The status of one request sent whole, its answer's body in `body`.
    int Ask(const std::string& request, std::string* body = nullptr) {
        TlsProbe probe(server->Port());
        if (!probe.Send(request)) return -1;
        return probe.Answer(body);
    }
};

}  // namespace

// Whatever a name in the folder links to, only what lies beneath the folder once every link is resolved is served,
// to a GET or a POST; a link that stays inside is served as the file it names.
TEST(SdkServerFolderTest, LinksOutOfTheFolderAreRefused) {
    FolderServer s;
    const std::string outside = "bytes from outside the folder";
    Write(s.scratch.path / "outside" / "secret.cuid", outside);
    Write(s.fixtures / "lite" / "inside.cuid", "{\"inside\": true}");
    fs::create_symlink("../../outside/secret.cuid", s.fixtures / "lite" / "file.cuid");
    fs::create_symlink(s.scratch.path / "outside", s.fixtures / "lite" / "folder");
    fs::create_symlink("/etc/passwd", s.fixtures / "lite" / "passwd");
    fs::create_symlink("inside.cuid", s.fixtures / "lite" / "alias.cuid");
    ASSERT_TRUE(s.Start()) << s.server->Error();
    for (const char* method : {"GET", "POST"})
        for (const char* path : {"/lite/file.cuid", "/lite/folder/secret.cuid", "/lite/passwd"}) {
            SCOPED_TRACE(std::string(method) + " " + path);
            std::string body;
            EXPECT_EQ(s.Ask(SignedRequest(s.keys, method, path), &body), 404);
            EXPECT_EQ(body.find(outside), std::string::npos);
            EXPECT_EQ(body.find("root:"), std::string::npos);
        }
    std::string body;
    EXPECT_EQ(s.Ask(SignedRequest(s.keys, "GET", "/lite/alias.cuid"), &body), 200);
    EXPECT_EQ(body, "{\"inside\": true}");
}

// A file of the folder larger than any fixture is not read, let alone served whole: it is answered 500.
TEST(SdkServerFolderTest, AFixtureOverItsLimitIsNotRead) {
    FolderServer s;
    Write(s.fixtures / "lite" / "huge.cuid", "");
    fs::resize_file(s.fixtures / "lite" / "huge.cuid", SdkServer::Server::MostFixtureBytes + 1);
    Write(s.fixtures / "lite" / "page.cuid", "{}");
    ASSERT_TRUE(s.Start()) << s.server->Error();
    EXPECT_EQ(s.Ask(SignedRequest(s.keys, "GET", "/lite/huge.cuid")), 500);
    EXPECT_EQ(s.Ask(SignedRequest(s.keys, "POST", "/lite/huge.cuid")), 500);
    EXPECT_EQ(s.Ask(SignedRequest(s.keys, "GET", "/lite/page.cuid")), 200);
}

// Limits fit for the SDK's small requests: a body over its limit is refused from its length alone, before any of it
// is sent; a head with too many or too large headers is refused; a body of unknown length is refused.
TEST(SdkServerLimitsTest, RequestsOverTheLimitsAreRefused) {
    FolderServer s;
    Write(s.fixtures / "lite" / "page.cuid", "{}");
    ASSERT_TRUE(s.Start()) << s.server->Error();
    auto lines = [](int count, size_t size) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "x-filler-" + std::to_string(i) + ": " + std::string(size, 'f') + "\r\n";
        return text;
    };
    struct Case {
        std::string what, request;
        int status;
    } cases[] = {
        {"a 768 MB body, none of it sent", SignedRequest(s.keys, "POST", "/lite/page.cuid", "Content-Length: 805306368\r\n"), 413},
        {"a body one byte over the limit, none of it sent",
         SignedRequest(s.keys, "POST", "/lite/page.cuid",
                       "Content-Length: " + std::to_string(SdkServer::Server::MostBodyBytes + 1) + "\r\n"),
         413},
        {"a body of unknown length", SignedRequest(s.keys, "POST", "/lite/page.cuid", "Transfer-Encoding: chunked\r\n"), 411},
        {"too many headers", SignedRequest(s.keys, "GET", "/lite/page.cuid", lines(150, 10)), 431},
        {"headers too large together", SignedRequest(s.keys, "GET", "/lite/page.cuid", lines(3, 7000)), 431},
        {"one header over the library's line limit", SignedRequest(s.keys, "GET", "/lite/page.cuid", lines(1, 9000)), 431},
        {"a head of 2,000 lines of 8 kB", SignedRequest(s.keys, "GET", "/lite/page.cuid", lines(2000, 8000)), 431},
        {"a body at the limit", SignedRequest(s.keys, "POST", "/lite/page.cuid", "", std::string(SdkServer::Server::MostBodyBytes, ' ')), 200},
        {"a head just under the limits", SignedRequest(s.keys, "GET", "/lite/page.cuid", lines(80, 100)), 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TlsProbe probe(s.server->Port());
        probe.SendUntilAnswered(c.request);
        EXPECT_EQ(probe.Answer(), c.status);
    }
    EXPECT_EQ(s.server->Count("/lite/page.cuid"), 2u) << "refused requests never reach the pages";
}

namespace {

// bytes compressed as a Content-Encoding names them: "br" (with the largest window, 2^24), "deflate" (the zlib
// format) or "gzip".
std::string Compressed(const std::string& bytes, const std::string& encoding) {
    if (encoding == "br") {
        std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
        size_t size = out.size();
        BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, bytes.size(),
                              reinterpret_cast<const uint8_t*>(bytes.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
        out.resize(size);
        return out;
    }
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, encoding == "gzip" ? 31 : 15, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(bytes.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

// The SDK sends no compressed body, so the server takes none: a body with any Content-Encoding is answered 415 from
// its head alone, before a byte of it is sent, so no decoder is ever made for it (a brotli one would take the 16 MiB
// window the sender names). Two lengths that differ are not understood.
TEST(SdkServerLimitsTest, ACompressedBodyIsRefusedFromItsHeadAndTwoLengthsAreRefused) {
    FolderServer s;
    Write(s.fixtures / "lite" / "page.cuid", "{}");
    ASSERT_TRUE(s.Start()) << s.server->Error();
    const size_t limit = SdkServer::Server::MostBodyBytes;
    const std::string bomb(64 * limit, ' '), within(limit / 4, ' ');
    auto sent = [&](const std::string& method, const std::string& encoding, const std::string& body,
                    const std::string& extra = "") {
        const std::string bytes = Compressed(body, encoding);
        return SignedRequest(s.keys, method, "/lite/page.cuid",
                             "Content-Encoding: " + encoding + "\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\n" + extra,
                             bytes);
    };
    auto head = [](const std::string& request) { return request.substr(0, request.find("\r\n\r\n") + 4); };
    struct Case {
        std::string what, request;
        int status;
    } cases[] = {
        {"16 MB in brotli", sent("POST", "br", bomb), 415},
        {"16 MB in brotli, the head alone", head(sent("POST", "br", bomb)), 415},
        {"64 kB in brotli, the head alone", head(sent("POST", "br", within)), 415},
        {"16 MB in brotli, put", sent("PUT", "br", bomb), 415},
        {"16 MB in brotli, a get", sent("GET", "br", bomb), 415},
        {"16 MB deflated", sent("POST", "deflate", bomb), 415},
        {"16 MB gzipped", sent("POST", "gzip", bomb), 415},
        {"16 MB gzipped, the head alone", head(sent("POST", "gzip", bomb)), 415},
        {"64 kB gzipped", sent("POST", "gzip", within), 415},
        {"a form's parts, gzipped", sent("POST", "gzip", bomb, "Content-Type: multipart/form-data; boundary=x\r\n"), 415},
        {"a coding the library does not know",
         SignedRequest(s.keys, "POST", "/lite/page.cuid", "Content-Encoding: zstd\r\n", "{}"), 415},
        {"two lengths that differ",
         SignedRequest(s.keys, "POST", "/lite/page.cuid", "Content-Length: 2\r\nContent-Length: 12\r\n", "{}"), 400},
        {"two lengths that agree",
         SignedRequest(s.keys, "POST", "/lite/page.cuid", "Content-Length: 2\r\nContent-Length: 2\r\n", "{}"), 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TlsProbe probe(s.server->Port());
        probe.SendUntilAnswered(c.request);
        EXPECT_EQ(probe.Answer(), c.status);
    }
    EXPECT_EQ(s.server->ReceivedRequests().size(), 1u) << "refused requests never reach the pages";
}

// The record takes every request whole: bytes that are not UTF-8 in a path, a query or a header are written as
// "\xNN" (a backslash as "\\"), and the answer is the same as without a record; a signature is kept only as whether
// it checked.
TEST(SdkServerRecordTest, BytesThatAreNotUtf8AreEscapedAndSignaturesKeptAsChecked) {
    FolderServer s;
    Write(s.fixtures / "lite" / "page.cuid", "{}");
    Write(s.fixtures / "lite" / "achievement_obtained", "{}");
    const fs::path record = s.scratch.path / "requests.jsonl";
    ASSERT_TRUE(s.Start()) << s.server->Error();
    s.server->RecordTo(record.string());
    const std::string good = s.server->Sign("1app-1" + s.keys.secretKey);
    struct Case {
        std::string target, extra;
        int status;
        std::string field, recorded;
    } cases[] = {
        {"/lite/page.cuid%FF", "", 404, "path", "/lite/page.cuid\\xff"},
        {"/lite/page.cuid?q=%FE%41", "", 200, "query", "q=\\xfeA"},
        {"/lite/page.cuid?q=%C3%A9%ED%A0%80", "", 200, "query", "q=\xC3\xA9\\xed\\xa0\\x80"},
        {"/lite/page.cuid", "x-odd: a\xC3(b\r\n", 200, "x-odd", "a\\xc3(b"},
        {"/lite/page.cuid", "x-slash: a\\xff\r\n", 200, "x-slash", "a\\\\xff"},
        {"/lite/achievement_obtained?value=1&sig=" + good, "", 200, "query", "sig=checked&value=1"},
        {"/lite/achievement_obtained?value=2&sig=" + good, "", 403, "query", "sig=wrong&value=2"},
        {"/lite/page.cuid?sig=" + good, "", 200, "query", "sig=unchecked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target + " " + c.extra);
        EXPECT_EQ(s.Ask(SignedRequest(s.keys, "GET", c.target, c.extra)), c.status);
    }
    std::ifstream in(record);
    std::string line;
    size_t n = 0;
    for (; std::getline(in, line) && n < std::size(cases); ++n) {
        const auto& c = cases[n];
        SCOPED_TRACE(line);
        auto json = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(json.is_object());
        EXPECT_EQ(json.value("status", 0), c.status);
        const auto& value = json.contains(c.field) ? json[c.field] : json["headers"][c.field];
        EXPECT_EQ(value.is_string() ? value.get<std::string>() : value.dump(), c.recorded);
        EXPECT_EQ(line.find(good), std::string::npos) << "the signature itself is never recorded";
    }
    EXPECT_EQ(n, std::size(cases));
    const auto kept = s.server->ReceivedRequests();
    ASSERT_EQ(kept.size(), std::size(cases));
    EXPECT_EQ(kept[5].query, "sig=checked&value=1");
}

namespace {

// The server program on a free port, killed at the end if it is still running. With shell, it is started from a
// shell that runs those commands first (ulimit -f: a disk that is nearly full), its standard error going to err.
struct ServerProgram {
    pid_t pid = -1;
    int port = 0, out = -1, status = -1;
    bool reaped = false;

    explicit ServerProgram(const std::vector<std::string>& options = {}, const std::string& shell = "",
                           const std::string& err = "") {
        int pipe[2];
        if (pipe2(pipe, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
        std::vector<std::string> words = {ZELL_EXECUTABLE, "--port", "0"};
        words.insert(words.end(), options.begin(), options.end());
        if (!shell.empty()) {
            std::string command = shell + "; exec";
            for (const auto& w : words) command += " " + ShellQuoted(w);
            words = {"/bin/sh", "-c", command + " 2>" + ShellQuoted(err)};
        }
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        // Its stop is timed, not the sanitizer's leak scan at exit, which on a busy machine takes a second.
        std::vector<std::string> variables;
        for (char** v = environ; *v; ++v)
            if (std::string(*v).rfind("ASAN_OPTIONS=", 0) != 0) variables.push_back(*v);
        const char* asan = std::getenv("ASAN_OPTIONS");
        variables.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
        std::vector<char*> envp;
        for (auto& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipe[1]);
        out = pipe[0];
        std::string said;
        char buffer[256];
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (pid > 0 && said.find('\n') == std::string::npos && Clock::now() < until) {
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) continue;
            const ssize_t n = read(out, buffer, sizeof buffer);
            if (n <= 0) break;
            said.append(buffer, size_t(n));
        }
        if (auto at = said.find("127.0.0.1:"); at != std::string::npos) port = std::atoi(said.c_str() + at + 10);
    }
    ~ServerProgram() {
        if (pid > 0 && !reaped) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }
    // Seconds from SIGTERM until the process is gone (reaped, its exit status in status), or -1 when it is still
    // there after ten.
    double Terminate() {
        const auto sent = Clock::now();
        kill(pid, SIGTERM);
        while (Clock::now() - sent < std::chrono::seconds(10)) {
            int how = 0;
            if (waitpid(pid, &how, WNOHANG) == pid) {
                reaped = true;
                status = WIFEXITED(how) ? WEXITSTATUS(how) : 128 + WTERMSIG(how);
                return std::chrono::duration<double>(Clock::now() - sent).count();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
};

// Clients that never finish a request: some drip a head one byte at a time, others connect and never start TLS.
// Each one the server lets go is replaced, so their number holds until the end.
struct SlowClients {
    std::atomic<bool> stop{false};
    std::atomic<int> dripping{0}, idle{0}, replaced{0};
    std::thread thread;

    SlowClients(int port, int drippers, int idlers) {
        thread = std::thread([=, this] {
            const std::string head = "GET /lite/profile.cuid HTTP/1.1\r\nx-drip: ";
            std::vector<std::unique_ptr<TlsProbe>> drips(static_cast<size_t>(drippers)),
                idles(static_cast<size_t>(idlers));
            std::vector<size_t> sent(static_cast<size_t>(drippers), 0);
            for (int turn = 0; !stop && turn < 30000; ++turn) {
                int open = 0;
                for (auto& p : idles) {
                    if (p && p->Ended()) p.reset(), ++replaced;
                    if (!p) p = std::make_unique<TlsProbe>(port, false, 2000);
                    open += p->Connected();
                }
                idle = open;
                open = 0;
                for (size_t i = 0; i < drips.size(); ++i) {
                    auto& p = drips[i];
                    if (p && p->Ended()) p.reset(), ++replaced;
                    if (!p) p = std::make_unique<TlsProbe>(port, true, 2000), sent[i] = 0;
                    // One byte each tenth turn: about every 200 ms.
                    if (p->Connected() && (turn + int(i)) % 10 == 0) {
                        p->Send(std::string(1, sent[i] < head.size() ? head[sent[i]] : 'a'));
                        ++sent[i];
                    }
                    open += p->Connected();
                }
                dripping = open;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~SlowClients() {
        stop = true;
        thread.join();
    }
};

}  // namespace

// 16 clients dripping heads and 200 that never start TLS do not keep the server from answering others, each within
// a second; SIGTERM then ends it within two seconds while they go on.
TEST(SdkServerSlowClientsTest, SlowAndIdleClientsStopNeitherTheAnswersNorTheStop) {
    const SdkServer::Keys keys = BuildKeys();
    ServerProgram program;
    ASSERT_GT(program.port, 0) << "the server did not say its address";
    SlowClients slow(program.port, 16, 200);
    const auto until = Clock::now() + std::chrono::seconds(20);
    while ((slow.dripping < 16 || slow.idle < 200) && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(slow.dripping, 16);
    EXPECT_EQ(slow.idle, 200);
    // Each is let go after the time a request may take, and replaced: the answers below are asked while the next
    // ones hold their connections.
    while (slow.replaced < 216 && Clock::now() < until + std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(slow.replaced, 216);
    int late = 0;
    double slowest = 0;
    for (int i = 0; i < 50 && late < 3; ++i) {
        const auto asked = Clock::now();
        TlsProbe probe(program.port, true, 3000);
        probe.Send(SignedRequest(keys, "GET", "/lite/profile.cuid?n=" + std::to_string(i)));
        const int status = probe.Answer();
        const double took = std::chrono::duration<double>(Clock::now() - asked).count();
        slowest = std::max(slowest, took);
        EXPECT_EQ(status, 200) << "request " << i << " after " << took << " s";
        late += status != 200 || took > 1.0;
    }
    EXPECT_EQ(late, 0) << "the slowest answer took " << slowest << " s";
    const int replaced = slow.replaced;
    const double stopped = program.Terminate();
    EXPECT_GE(stopped, 0) << "still running 10 s after SIGTERM";
    EXPECT_LT(stopped, 2.0);
    std::printf("slowest answer %.3f s, stopped %.3f s after SIGTERM, %d slow clients let go\n", slowest, stopped,
                replaced);
}


// A record on a disk that fills (a file size limit stands in for it) keeps only whole lines: the line that did not
// fit is taken back, the failure is said once, later requests are still answered, and the program ends with status
// 1 at SIGTERM, its output having been lost.
TEST(SdkServerRecordTest, ARecordOnAFullDiskKeepsWholeLinesAndTheProgramFails) {
    const SdkServer::Keys keys = BuildKeys();
    ScratchFolder scratch;
    const fs::path record = scratch.path / "requests.jsonl", err = scratch.path / "err.txt";
    // Two kilobytes: a few lines of about 600 bytes, the next one cut.
    ServerProgram program({"--record", record.string()}, "ulimit -f 4; trap '' XFSZ", err.string());
    ASSERT_GT(program.port, 0) << "the server did not say its address";
    auto said = [&] {
        std::ifstream in(err);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    int answered = 0;
    for (int i = 0; i < 12; ++i) {
        TlsProbe probe(program.port);
        probe.Send(SignedRequest(keys, "GET", "/lite/profile.cuid?n=" + std::to_string(i)));
        answered += probe.Answer() == 200;
    }
    EXPECT_EQ(answered, 12);
    EXPECT_GE(program.Terminate(), 0) << "still running 10 s after SIGTERM";
    EXPECT_EQ(program.status, 1);
    const std::string message = said();
    EXPECT_NE(message.find("cannot write " + record.string() + ": File too large: requests are no longer recorded"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("no longer recorded"), message.rfind("no longer recorded")) << "said once";
    std::ifstream in(record, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the record ends with a whole line";
    std::istringstream lines(text);
    size_t n = 0;
    for (std::string line; std::getline(lines, line); ++n)
        EXPECT_TRUE(nlohmann::json::parse(line, nullptr, false).is_object()) << line;
    EXPECT_GT(n, 0u);
    EXPECT_LT(n, 12u);
}
