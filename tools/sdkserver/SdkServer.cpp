#include "tools/sdkserver/SdkServer.h"

#include <fcntl.h>
#include <httplib.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/foundation/RegularFile.h"
#include "tools/sdkserver/ConnectionGuard.h"
#include "tools/sdkserver/WorkerPool.h"

namespace fs = std::filesystem;

namespace SdkServer {

std::optional<Keys> Keys::Read(const std::string& path) {
    const std::optional<std::string> text = Platform::RegularFile::Read(path, MostBytes, nullptr);
    return text ? Parse(*text) : std::nullopt;
}

std::optional<Keys> Keys::Parse(const std::string& text) {
    std::istringstream in(text);
    Keys k;
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = line.substr(0, eq), value = line.substr(eq + 1);
        if (name == "VELLUMIN_SIGNATURE_A") k.signatureA = value;
        if (name == "VELLUMIN_SIGNATURE_B") k.signatureB = value;
        if (name == "VELLUMIN_SECRET_KEY") k.secretKey = value;
    }
    if (k.signatureA.empty() || k.signatureB.empty()) return std::nullopt;
    return k;
}

namespace {

// The certificate and its key, read as every input is (a FIFO or a device in their place is refused, not waited on);
// why says what kept either from being read.
struct Credentials {
    std::unique_ptr<X509, void (*)(X509*)> cert{nullptr, X509_free};
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key{nullptr, EVP_PKEY_free};
    std::string why;

    // A PEM certificate or key is a few kilobytes.
    static constexpr std::uint64_t MostBytes = 1u << 20;

    Credentials(const std::string& certFile, const std::string& keyFile) {
        std::string certText, keyText;
        for (const auto& [file, text] : {std::pair{&certFile, &certText}, std::pair{&keyFile, &keyText}}) {
            Platform::RegularFile::Result read = Platform::RegularFile::Read(*file, MostBytes);
            if (!read) {
                why = read.why.empty() ? "cannot read " + *file + ": " + std::strerror(ENOENT) : read.why;
                return;
            }
            *text = std::move(read.bytes);
        }
        auto bio = [](const std::string& text) {
            return std::unique_ptr<BIO, int (*)(BIO*)>(BIO_new_mem_buf(text.data(), int(text.size())), BIO_free);
        };
        if (auto in = bio(certText)) cert.reset(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
        if (auto in = bio(keyText)) key.reset(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr));
        if (!cert || !key)
            why = "cannot use the certificate " + certFile + " with the key " + keyFile + ": not a PEM certificate and its key";
    }
};

}  // namespace

struct Server::Impl {
    Credentials credentials;
    httplib::SSLServer server;
    ConnectionGuard guard;
    int listener = -1;
    Impl(const std::string& cert, const std::string& key)
        : credentials(cert, key), server(credentials.cert.get(), credentials.key.get()),
          guard(server.ssl_context(), ConnectionGuard::Limits{}) {}
};

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string ContentType(const std::string& path) {
    auto ext = fs::path(path).extension().string();
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    return "application/json";
}

bool SafePath(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    for (const auto& part : fs::path(path)) if (part == "..") return false;
    return path.find('\\') == std::string::npos && path.find('\0') == std::string::npos;
}

// The bytes of a regular file of the folder (root: the folder with every link resolved), or none when the path
// names no such file, or one that lies outside the folder once its links are resolved. The file opened is the one
// checked: it must be the very file found at the resolved path, so a link changed meanwhile cannot lead out. A file
// over Server::MostFixtureBytes is not read: tooLarge then says so.
std::optional<std::string> ReadInside(const std::string& root, const std::string& path, bool* tooLarge = nullptr) {
    const int fd = ::open((root + path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes;
    std::error_code failed;
    const std::string resolved = fs::canonical(root + path, failed).string();
    struct stat opened, found;
    if (!failed && resolved.starts_with(root + "/") && fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::stat(resolved.c_str(), &found) == 0 && found.st_dev == opened.st_dev && found.st_ino == opened.st_ino) {
        bytes.emplace();
        char buffer[65536];
        for (ssize_t got; bytes->size() <= Server::MostFixtureBytes && (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            bytes->append(buffer, size_t(got));
        if (bytes->size() > Server::MostFixtureBytes) {
            bytes.reset();
            if (tooLarge) *tooLarge = true;
        }
    }
    ::close(fd);
    return bytes;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the UTF-8 sequence at the start of text, 0 when it is not one (overlong forms and surrogates
// included).
size_t Utf8Length(std::string_view text) {
    const auto c = static_cast<unsigned char>(text[0]);
    if (c < 0x80) return 1;
    size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else
        return 0;
    if (text.size() < length) return 0;
    const auto second = static_cast<unsigned char>(text[1]);
    if (second < low || second > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) return 0;
    return length;
}

// A text as the record writes it: UTF-8 kept, a backslash doubled, every other byte as \xNN.
std::string RecordText(std::string_view text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t n = Utf8Length(text.substr(at));
        if (n == 1 && text[at] == '\\') {
            out += "\\\\";
        } else if (n > 0) {
            out.append(text.substr(at, n));
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[at]));
            out += escaped;
            at += 1;
            continue;
        }
        at += n;
    }
    return out;
}

// Why the request's head or declared body is refused before the body is read (an HTTP status), 0 when it is not.
int Refusal(const httplib::Request& req) {
    size_t count = 0, bytes = req.method.size() + req.target.size() + 12;
    for (const auto& [name, value] : req.headers) {
        const std::string lower = Lower(name);
        if (lower == "remote_addr" || lower == "remote_port" || lower == "local_addr" || lower == "local_port") continue;
        ++count;
        bytes += name.size() + value.size() + 4;
    }
    if (count > Server::MostHeaders || bytes > Server::MostHeadBytes) return 431;
    if (req.has_header("Transfer-Encoding")) return 411;
    const bool content = req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
                         req.method == "DELETE" || req.method == "PRI";
    if (!req.has_header("Content-Length")) return content ? 411 : 0;
    const std::string length = req.get_header_value("Content-Length");
    // Two lengths that differ leave the body's end to whoever reads it: the request is not understood.
    for (size_t i = 1; i < req.get_header_value_count("Content-Length"); ++i)
        if (req.get_header_value("Content-Length", i) != length) return 400;
    if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos) return 400;
    if (length.size() > 12 || std::stoull(length) > Server::MostBodyBytes) return 413;
    // The SDK sends no compressed body, so none is taken, whatever the coding: the library would make its decoder
    // first, and a brotli decoder takes the window the sender names (up to 16 MiB), kept by the process after.
    if (req.has_header("Content-Encoding")) return 415;
    return 0;
}

// The request's body, read through its content reader (never a compressed one: Refusal answers those), at most
// MostBodyBytes of it: the reading stops there. Nothing, with the status to answer, when the body is over the limit
// (413) or cannot be read (400).
std::optional<std::string> Bounded(const httplib::Request& req, const httplib::ContentReader& content, int& status) {
    std::string body;
    bool over = false;
    auto take = [&](const char* data, size_t n) {
        if (n > Server::MostBodyBytes - body.size()) {
            over = true;
            return false;
        }
        body.append(data, n);
        return true;
    };
    const bool read = req.is_multipart_form_data()
                          ? content([](const httplib::MultipartFormData&) { return true; }, take)
                          : content(take);
    if (read) return body;
    status = over ? 413 : 400;
    return std::nullopt;
}

}  // namespace

Server::~Server() {
    Stop();
    if (recordFd_ >= 0) ::close(recordFd_);
}

std::string Server::Sign(const std::string& values) const {
    std::string text = Lower(values + keys_.signatureA + keys_.signatureB);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), digest, &n, EVP_md5(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < n; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

bool Server::RecordTo(const std::string& path, std::string* why) {
    Platform::RegularFile::Status status;
    std::string reason;
    const int fd = Platform::RegularFile::Open(path, O_WRONLY | O_APPEND | O_CREAT, 0644, Platform::RegularFile::OnlyRegular,
                                               &status, &reason);
    if (fd < 0) {
        // No file and none can be made: the system says why (no such folder, or a file on the way).
        if (status == Platform::RegularFile::Status::Absent) {
            const int again = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
            reason = "cannot write " + path + ": " + std::strerror(again < 0 ? errno : ENOENT);
            if (again >= 0) ::close(again);
        }
        if (why) *why = reason;
        return false;
    }
    std::lock_guard lock(mutex_);
    if (recordFd_ >= 0) ::close(recordFd_);
    recordFd_ = fd;
    recordFile_ = path;
    recordFailed_ = false;
    return true;
}

bool Server::RecordFailed() const {
    std::lock_guard lock(mutex_);
    return recordFailed_;
}

void Server::SetRoute(const std::string& path, Route route) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
}

void Server::ClearRoutes() {
    std::lock_guard lock(mutex_);
    routes_.clear();
}

void Server::HoldAnswers(const std::string& path) {
    std::lock_guard lock(mutex_);
    holding_ = true;
    holdPath_ = path;
}

void Server::ReleaseAnswers() {
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
    }
    released_.notify_all();
}

bool Server::Holding() const {
    std::lock_guard lock(mutex_);
    return holding_;
}

size_t Server::WaitingAnswers() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

std::vector<Received> Server::ReceivedRequests() const {
    std::lock_guard lock(mutex_);
    return {received_.begin(), received_.end()};
}

size_t Server::Count(const std::string& path) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& r : received_) n += r.path == path;
    return n;
}

struct Handler {
    Server& s;

    std::string Header(const httplib::Request& req, const char* name) const {
        return req.has_header(name) ? req.get_header_value(name) : std::string();
    }

    // Empty when every check holds, else the first that does not.
    std::string Check(const httplib::Request& req) const {
        std::string appId = Header(req, "x-vellumin-appid");
        std::string identity = Header(req, "x-vellumin-userid");
        if (identity.empty()) identity = Header(req, "x-vellumin-uuid");
        if (identity.empty()) identity = Header(req, "x-vellumin-udid");
        if (!req.has_header("x-vellumin-appid")) return "no application id";
        if (identity.empty()) return "no identity";
        if (Header(req, "x-vellumin-uname").empty()) return "no machine name";
        if (Header(req, "x-vellumin-sdkname") != "vellumin-trimlet") return "wrong SDK name";
        if (Header(req, "x-vellumin-velluminversion") != "0.4 build 95") return "wrong SDK version";
        if (Header(req, "x-vellumin-appversion").empty()) return "no application version";
        std::string connection = Header(req, "x-vellumin-connection");
        if (connection != "cell" && connection != "wifi" && connection != "none") return "bad connection header";
        if (Header(req, "x-vellumin-secret") != s.Sign(identity + appId + s.keys_.secretKey)) return "bad session secret";
        if (req.has_header("x-vellumin-gcid") &&
            Header(req, "x-vellumin-gcsecret") != s.Sign(Header(req, "x-vellumin-gcid") + identity + appId + s.keys_.secretKey))
            return "bad Game Center secret";
        if (SignatureHolds(req) == false) return "bad request signature";
        return "";
    }

    // Whether the request's "sig" checks; none for a page that is not signed.
    std::optional<bool> SignatureHolds(const httplib::Request& req) const {
        const std::string appId = Header(req, "x-vellumin-appid");
        std::string page = fs::path(req.path).filename().string();
        auto param = [&](const char* n) { return req.has_param(n) ? req.get_param_value(n) : std::string(); };
        std::optional<std::string> signedValues;
        if (page == "achievement_obtained" || page == "leaderboard_score_obtained" || page == "post_app_install")
            signedValues = param("value") + appId + s.keys_.secretKey;
        else if (page == "challenge_result")
            signedValues = param("result") + appId + s.keys_.secretKey;
        else if (req.path.find("abconfigurations/request") != std::string::npos)
            signedValues = appId + s.keys_.secretKey;
        if (!signedValues) return std::nullopt;
        return param("sig") == s.Sign(*signedValues);
    }

    void Answer(const httplib::Request& req, const std::string& content, httplib::Response& res) {
        ConnectionGuard::Answering();
        Received r;
        r.method = req.method;
        r.path = req.path;
        // A signature is kept only as whether it checked.
        const std::optional<bool> holds = SignatureHolds(req);
        for (const auto& [k, v] : req.params)
            r.query += (r.query.empty() ? "" : "&") + k + "=" +
                       (k != "sig" ? v : !holds ? "unchecked" : *holds ? "checked" : "wrong");
        for (const auto& [k, v] : req.headers) {
            std::string name = Lower(k);
            if (name.find("secret") == std::string::npos) r.headers[name] = v;
        }
        r.bodyBytes = content.size();
        auto body = nlohmann::json::parse(content, nullptr, false);
        if (body.is_object() && body.contains("meta") && body["meta"].is_object() && body["meta"].contains("type") &&
            body["meta"]["type"].is_string())
            r.bodyType = body["meta"]["type"].get<std::string>();
        {
            std::unique_lock lock(s.mutex_);
            if (s.holding_ && (s.holdPath_.empty() || s.holdPath_ == req.path)) {
                ++s.waiting_;
                if (!s.released_.wait_for(lock, std::chrono::seconds(10), [&] { return !s.holding_; })) {
                    s.holding_ = false;
                    s.released_.notify_all();
                }
                --s.waiting_;
            }
        }
        r.refusal = Check(req);
        if (!r.refusal.empty()) {
            res.status = 403;
            res.set_content("{}", "application/json");
        } else {
            Serve(req, res);
        }
        r.status = res.status;
        std::lock_guard lock(s.mutex_);
        if (s.keepRequests_) {
            s.received_.push_back(r);
            if (s.received_.size() > Server::KeptRequests) s.received_.pop_front();
        }
        if (s.recordFd_ >= 0) {
            nlohmann::json headers = nlohmann::json::object();
            for (const auto& [name, value] : r.headers) headers[RecordText(name)] = RecordText(value);
            nlohmann::json line = {{"method", RecordText(r.method)}, {"path", RecordText(r.path)},
                                   {"query", RecordText(r.query)}, {"headers", headers}, {"bodyBytes", r.bodyBytes},
                                   {"bodyType", RecordText(r.bodyType)}, {"status", r.status},
                                   {"refusal", r.refusal}};
            const std::string text = line.dump() + "\n";
            // Where the line begins: a line written in part is taken back, so the record ends with a whole one.
            const off_t start = ::lseek(s.recordFd_, 0, SEEK_END);
            int failure = 0;
            for (size_t done = 0; failure == 0 && done < text.size();) {
                const ssize_t n = ::write(s.recordFd_, text.data() + done, text.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n > 0) done += size_t(n);
                else failure = n < 0 ? errno : ENOSPC;
            }
            if (failure != 0) {
                const bool whole = start >= 0 && ::ftruncate(s.recordFd_, start) == 0;
                ::close(s.recordFd_);
                s.recordFd_ = -1;
                s.recordFailed_ = true;
                std::fprintf(stderr, "sdkserver: cannot write %s: %s: requests are no longer recorded%s\n",
                             s.recordFile_.c_str(), std::strerror(failure),
                             whole ? "" : " (its last line is cut short)");
            }
        }
    }

    void Serve(const httplib::Request& req, httplib::Response& res) {
        // The folder with every link resolved, as it is now.
        std::error_code failed;
        std::string root = fs::canonical(s.fixtures_, failed).string();
        if (failed) root = s.fixtures_;
        std::optional<Route> route;
        {
            std::lock_guard lock(s.mutex_);
            auto it = s.routes_.find(req.path);
            if (it != s.routes_.end()) route = it->second;
        }
        if (!route) {
            auto table = nlohmann::json::parse(ReadInside(root, "/routes.json").value_or(""), nullptr, false);
            if (table.is_object() && table.contains(req.path) && table[req.path].is_object()) {
                const auto& e = table[req.path];
                Route r;
                r.status = e.value("status", 200);
                r.redirect = e.value("redirect", "");
                r.body = e.value("body", "");
                route = r;
            }
        }
        if (route) {
            for (const auto& [name, value] : route->headers) res.set_header(name, value);
            if (!route->redirect.empty()) {
                res.status = route->status == 200 ? 302 : route->status;
                res.set_header("Location", route->redirect);
                return;
            }
            res.status = route->status;
            res.set_content(route->body, route->contentType.c_str());
            return;
        }
        if (!SafePath(req.path)) {
            res.status = 404;
            return;
        }
        bool tooLarge = false;
        std::optional<std::string> bytes = ReadInside(root, req.path, &tooLarge);
        if (tooLarge) {
            std::fprintf(stderr, "sdkserver: %s is over the limit of %zu bytes of a fixture: not served\n",
                         RecordText(req.path).c_str(), Server::MostFixtureBytes);
            res.status = 500;
            return;
        }
        if (!bytes) {
            // A post to a page without a file is taken, unless its path leads out of the folder.
            const std::string resolved = fs::weakly_canonical(root + req.path, failed).string();
            if (req.method == "POST" && !failed && (resolved == root || resolved.starts_with(root + "/"))) {
                res.status = 200;
                res.set_content("", "application/json");
                return;
            }
            res.status = 404;
            return;
        }
        std::string text = std::move(*bytes);
        std::string type = ContentType(req.path);
        // Pages name the server's own address as @BASE@.
        if (type == "application/json") {
            std::string base = "https://127.0.0.1:" + std::to_string(s.port_);
            for (size_t at; (at = text.find("@BASE@")) != std::string::npos;) text.replace(at, 6, base);
        }
        res.status = 200;
        res.set_content(text, type.c_str());
    }
};

Server::Server(std::string fixtures, std::string cert, std::string key, Keys keys)
    : impl_(std::make_unique<Impl>(cert, key)), fixtures_(std::move(fixtures)), cert_(std::move(cert)), key_(std::move(key)),
      keys_(std::move(keys)) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handler{*this}.Answer(req, "", res); };
    // A body is read here, held to the limit as it arrives (Bounded), never whole by the library.
    auto reader = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& content) {
        int status = 0;
        const std::optional<std::string> body = Bounded(req, content, status);
        if (!body) {
            ConnectionGuard::Answering();
            res.status = status;
            res.set_header("Connection", "close");
        } else if (req.method == "POST") {
            Handler{*this}.Answer(req, *body, res);
        } else {
            ConnectionGuard::Answering();
            res.status = 404;
        }
    };
    auto& server = impl_->server;
    // One request a connection, so stopping never waits for a client's idle connection.
    server.set_keep_alive_max_count(1);
    // A thread for each connection: a slow one holds only its own, and for a bounded time (the guard's).
    server.new_task_queue = [] { return new WorkerPool(1024); };
    server.set_payload_max_length(MostBodyBytes);
    // The head and the declared body are judged before any of the body is read, or asked for.
    auto refused = [](const httplib::Request& req, httplib::Response& res) {
        ConnectionGuard::HeadRead();
        const int status = Refusal(req);
        if (status == 0) return false;
        ConnectionGuard::Answering();
        res.status = status;
        res.set_header("Connection", "close");
        return true;
    };
    server.set_pre_routing_handler([refused](const httplib::Request& req, httplib::Response& res) {
        return refused(req, res) ? httplib::Server::HandlerResponse::Handled : httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_expect_100_continue_handler(
        [refused](const httplib::Request& req, httplib::Response& res) { return refused(req, res) ? res.status : 100; });
    // The library gives up on a head it finds too long with a plain 400.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (res.status != 400 || !ConnectionGuard::ReadingHead() ||
            (!ConnectionGuard::OverBudget() && ConnectionGuard::BytesReceived() <= CPPHTTPLIB_HEADER_MAX_LENGTH))
            return httplib::Server::HandlerResponse::Unhandled;
        ConnectionGuard::Answering();
        res.status = 431;
        return httplib::Server::HandlerResponse::Handled;
    }));
    server.Get(".*", handler);
    server.Post(".*", reader);
    server.Put(".*", reader);
    server.Patch(".*", reader);
    server.Delete(".*", reader);
    // The library's default lets a second server bind the same port and take a share of its connections.
    server.set_socket_options([impl = impl_.get()](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        impl->listener = sock;
    });
}

bool Server::Start(int port) {
    error_.clear();
    if (thread_.joinable()) {
        error_ = "already listening on 127.0.0.1:" + std::to_string(port_);
        return false;
    }
    if (!impl_->server.is_valid()) {
        error_ = impl_->credentials.why.empty() ? "cannot use the certificate " + cert_ + " with the key " + key_
                                                : impl_->credentials.why;
        return false;
    }
    errno = 0;
    if (port == 0)
        port_ = impl_->server.bind_to_any_port("127.0.0.1");
    else
        port_ = impl_->server.bind_to_port("127.0.0.1", port) ? port : -1;
    if (port_ <= 0) {
        error_ = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                 std::strerror(errno ? errno : EADDRINUSE);
        port_ = 0;
        return false;
    }
    // Bound already: connections queue until the listener takes them. The library's queue of five would turn
    // clients away while slow ones arrive together.
    if (impl_->listener >= 0) ::listen(impl_->listener, 1024);
    impl_->guard.Resume();
    listenEnded_ = false;
    thread_ = std::thread([this] {
        impl_->server.listen_after_bind();
        listenEnded_ = true;
    });
    // A stop asked before the listener runs is not seen by it, which would then wait for ever: wait until it runs.
    while (!impl_->server.is_running() && !listenEnded_) std::this_thread::yield();
    return true;
}

void Server::Stop() {
    if (!thread_.joinable()) return;
    ReleaseAnswers();
    impl_->server.stop();
    // Every connection is cut, whatever its client does, so the workers end at once; an answer being written has
    // half a second to finish.
    impl_->guard.CutAll(std::chrono::milliseconds(500));
    thread_.join();
}

void Server::StopOrEnd(std::chrono::milliseconds most) {
    std::promise<void> stopped;
    std::thread watch([most, done = stopped.get_future()] {
        if (done.wait_for(most) == std::future_status::ready) return;
        std::fprintf(stderr, "sdkserver: the stop took longer than %lld ms; ending at once\n", static_cast<long long>(most.count()));
        std::_Exit(1);
    });
    Stop();
    stopped.set_value();
    watch.join();
}

}  // namespace SdkServer
