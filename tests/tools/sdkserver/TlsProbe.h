#pragma once
// A bare client for the server's tests: one connection to 127.0.0.1 that sends exactly the bytes it is given, when
// it is told to (a head byte by byte, a head without its body, nothing at all), and reads one answer within its
// time limit. Also the signed identity headers of a well-formed request.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tools/sdkserver/SdkServer.h"

class TlsProbe {
public:
    // With tls false the connection stays plain TCP and sends nothing.
    TlsProbe(int port, bool tls = true, int timeoutMs = 10000) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return;
        if (!tls) {
            connected_ = true;
            return;
        }
        static SSL_CTX* context = SSL_CTX_new(TLS_client_method());
        ssl_ = SSL_new(context);
        SSL_set_fd(ssl_, fd_);
        connected_ = SSL_connect(ssl_) == 1;
    }
    ~TlsProbe() {
        if (ssl_) SSL_free(ssl_);
        if (fd_ >= 0) close(fd_);
    }
    TlsProbe(const TlsProbe&) = delete;
    TlsProbe& operator=(const TlsProbe&) = delete;

    bool Connected() const { return connected_; }
    bool Send(const std::string& bytes) {
        if (!connected_ || !ssl_) return false;
        for (size_t at = 0; at < bytes.size();) {
            const int n = SSL_write(ssl_, bytes.data() + at, int(bytes.size() - at));
            if (n <= 0) return false;
            at += size_t(n);
        }
        return true;
    }
    // Sends in small pieces until all is sent or the server stops reading or closes, as a client does whose head the
    // server stops reading; false when the server ended it first.
    bool SendUntilAnswered(const std::string& bytes) {
        if (!connected_ || !ssl_) return false;
        for (size_t at = 0; at < bytes.size(); at += 4096) {
            pollfd p{fd_, POLLOUT, 0};
            if (poll(&p, 1, 10000) <= 0 || (p.revents & ~POLLOUT)) return false;
            if (!Send(bytes.substr(at, 4096))) return false;
        }
        return true;
    }
    // The answer's status, or -1 when the connection ends or the time limit passes first.
    int Answer(std::string* body = nullptr) {
        if (!connected_ || !ssl_) return -1;
        std::string text;
        char buffer[4096];
        size_t headEnd;
        while ((headEnd = text.find("\r\n\r\n")) == std::string::npos) {
            const int n = SSL_read(ssl_, buffer, sizeof buffer);
            if (n <= 0) return -1;
            text.append(buffer, size_t(n));
        }
        if (text.compare(0, 9, "HTTP/1.1 ") != 0) return -1;
        const int status = std::atoi(text.c_str() + 9);
        size_t length = 0;
        for (std::string name : {"Content-Length: ", "content-length: "})
            if (auto at = text.find("\r\n" + name); at != std::string::npos && at < headEnd)
                length = size_t(std::atoll(text.c_str() + at + 2 + name.size()));
        std::string content = text.substr(headEnd + 4);
        while (content.size() < length) {
            const int n = SSL_read(ssl_, buffer, sizeof buffer);
            if (n <= 0) return -1;
            content.append(buffer, size_t(n));
        }
        if (body) *body = content;
        return status;
    }
    // Whether the server sent something or closed the connection: for a client that never completes a request,
    // that it was let go.
    bool Ended() {
        if (!connected_) return true;
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, 0) != 0;
    }

private:
    int fd_ = -1;
    SSL* ssl_ = nullptr;
    bool connected_ = false;
};

// The identity headers of the build's keys and a session secret that checks, one line each.
inline std::string SignedHeaders(const SdkServer::Keys& keys) {
    SdkServer::Server signer("", "", "", keys);
    const std::string app = "app-1", user = "user-1";
    return "x-vellumin-appid: " + app + "\r\nx-vellumin-userid: " + user +
           "\r\nx-vellumin-uname: probe\r\nx-vellumin-sdkname: vellumin-trimlet\r\n"
           "x-vellumin-velluminversion: 0.4 build 95\r\nx-vellumin-appversion: 1.0\r\nx-vellumin-connection: wifi\r\n"
           "x-vellumin-secret: " +
           signer.Sign(user + app + keys.secretKey) + "\r\n";
}

// A whole request with those headers; extra lines (each ending in CRLF) go after them, the body after the head.
inline std::string SignedRequest(const SdkServer::Keys& keys, const std::string& method, const std::string& target,
                                 const std::string& extra = "", const std::string& body = "") {
    std::string head = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + SignedHeaders(keys) + extra;
    if (method == "POST" && extra.find("Content-Length") == std::string::npos &&
        extra.find("Transfer-Encoding") == std::string::npos)
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return head + "\r\n" + body;
}
