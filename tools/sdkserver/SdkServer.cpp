#include "tools/sdkserver/SdkServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <sys/socket.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace SdkServer {

std::optional<Keys> Keys::Read(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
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

struct Server::Impl {
    httplib::SSLServer server;
    Impl(const std::string& cert, const std::string& key) : server(cert.c_str(), key.c_str()) {}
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

}  // namespace

Server::~Server() { Stop(); }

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
    return received_;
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
        std::string page = fs::path(req.path).filename().string();
        auto param = [&](const char* n) { return req.has_param(n) ? req.get_param_value(n) : std::string(); };
        std::optional<std::string> signedValues;
        if (page == "achievement_obtained" || page == "leaderboard_score_obtained" || page == "post_app_install")
            signedValues = param("value") + appId + s.keys_.secretKey;
        else if (page == "challenge_result")
            signedValues = param("result") + appId + s.keys_.secretKey;
        else if (req.path.find("abconfigurations/request") != std::string::npos)
            signedValues = appId + s.keys_.secretKey;
        if (signedValues && param("sig") != s.Sign(*signedValues)) return "bad request signature";
        return "";
    }

    void Answer(const httplib::Request& req, httplib::Response& res) {
        Received r;
        r.method = req.method;
        r.path = req.path;
        for (const auto& [k, v] : req.params) r.query += (r.query.empty() ? "" : "&") + k + "=" + v;
        for (const auto& [k, v] : req.headers) {
            std::string name = Lower(k);
            if (name.find("secret") == std::string::npos) r.headers[name] = v;
        }
        r.bodyBytes = req.body.size();
        auto body = nlohmann::json::parse(req.body, nullptr, false);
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
        s.received_.push_back(r);
        if (!s.recordFile_.empty()) {
            nlohmann::json line = {{"method", r.method}, {"path", r.path}, {"query", r.query}, {"headers", r.headers},
                                   {"bodyBytes", r.bodyBytes}, {"bodyType", r.bodyType}, {"status", r.status},
                                   {"refusal", r.refusal}};
            std::ofstream out(s.recordFile_, std::ios::app);
            out << line.dump() << "\n";
            out.close();
            if (!out && !s.recordFailed_) {
                s.recordFailed_ = true;
                std::fprintf(stderr, "sdkserver: cannot write %s: requests are no longer recorded\n", s.recordFile_.c_str());
            }
        }
    }

    void Serve(const httplib::Request& req, httplib::Response& res) {
        std::optional<Route> route;
        {
            std::lock_guard lock(s.mutex_);
            auto it = s.routes_.find(req.path);
            if (it != s.routes_.end()) route = it->second;
        }
        if (!route) {
            std::ifstream routes(s.fixtures_ + "/routes.json");
            auto table = nlohmann::json::parse(routes, nullptr, false);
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
        std::ifstream file(s.fixtures_ + req.path, std::ios::binary);
        if (!file || fs::is_directory(s.fixtures_ + req.path)) {
            if (req.method == "POST") {
                res.status = 200;
                res.set_content("", "application/json");
                return;
            }
            res.status = 404;
            return;
        }
        std::stringstream bytes;
        bytes << file.rdbuf();
        std::string text = bytes.str();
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
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handler{*this}.Answer(req, res); };
    // One request a connection, so stopping never waits for a client's idle connection.
    impl_->server.set_keep_alive_max_count(1);
    impl_->server.Get(".*", handler);
    impl_->server.Post(".*", handler);
    // The library's default lets a second server bind the same port and take a share of its connections.
    impl_->server.set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
}

bool Server::Start(int port) {
    error_.clear();
    if (thread_.joinable()) {
        error_ = "already listening on 127.0.0.1:" + std::to_string(port_);
        return false;
    }
    if (!impl_->server.is_valid()) {
        for (const std::string* file : {&cert_, &key_})
            if (!std::ifstream(*file)) {
                error_ = "cannot read " + *file + ": " + std::strerror(errno);
                return false;
            }
        error_ = "cannot use the certificate " + cert_ + " with the key " + key_ + ": not a PEM certificate and its key";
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
    // Bound already: connections queue until the listener takes them.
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
    thread_.join();
}

}  // namespace SdkServer
