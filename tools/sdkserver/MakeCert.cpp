// Makes the local SDK server's self-signed certificate and key at build time: sdkserver_makecert CERT.pem KEY.pem.
// The key is readable by the user only; neither file is ever checked in. Both are written, or neither is changed.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "tools/commandline/CommandLine.h"

namespace {
bool AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// A new file beside file, written with write and then given mode; its name, or empty with the reason in reason.
std::string WriteBeside(const std::string& file, mode_t mode, const std::function<bool(FILE*)>& write, std::string& reason) {
    std::string temp = file + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        reason = CommandLine::Reason(errno);
        return "";
    }
    errno = 0;
    FILE* out = fdopen(fd, "wb");
    const bool ok = out && write(out) && std::fflush(out) == 0 && fsync(fd) == 0 && fchmod(fd, mode) == 0;
    reason = ok ? "" : errno ? CommandLine::Reason(errno) : "the PEM file could not be written";
    if ((out ? std::fclose(out) : close(fd)) != 0 && ok) reason = CommandLine::Reason(errno);
    if (reason.empty()) return temp;
    std::remove(temp.c_str());
    return "";
}

// Why file cannot be replaced by a new file (a folder stands there), or empty.
std::string CannotReplace(const std::string& file) {
    struct stat status;
    if (stat(file.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return CommandLine::Reason(EISDIR);
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Makes the local SDK server's self-signed certificate for 127.0.0.1 and its key.", "sdkserver_makecert"};
    std::string certFile, keyFile;
    app.add_option("CERT", certFile, "the certificate to write (PEM)")->required();
    app.add_option("KEY", keyFile, "the private key to write (PEM, readable by the user only)")->required();
    return CommandLine::Run(app, argc, argv, [&] {
        const std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> keyOwner(EVP_RSA_gen(2048), EVP_PKEY_free);
        const std::unique_ptr<X509, void (*)(X509*)> certOwner(X509_new(), X509_free);
        EVP_PKEY* key = keyOwner.get();
        X509* cert = certOwner.get();
        if (!key || !cert) {
            CommandLine::Report("cannot make a key");
            return CommandLine::Failed;
        }
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 10L * 365 * 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        bool ok = AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE") &&
                  AddExtension(cert, NID_key_usage, "critical,digitalSignature,keyEncipherment,keyCertSign") &&
                  AddExtension(cert, NID_ext_key_usage, "serverAuth") &&
                  AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") &&
                  X509_sign(cert, key, EVP_sha256()) > 0;
        if (!ok) {
            CommandLine::Report("cannot make the certificate");
            return CommandLine::Failed;
        }
        // Both files are written beside their places first, then moved in, the key first; when the certificate
        // cannot follow, the old key is put back.
        umask(077);
        for (const std::string* file : {&keyFile, &certFile})
            if (const std::string reason = CannotReplace(*file); !reason.empty()) return CommandLine::CannotWrite(*file, reason);
        std::string reason;
        const std::string newKey = WriteBeside(keyFile, 0600, [&](FILE* out) {
            return PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        }, reason);
        if (newKey.empty()) return CommandLine::CannotWrite(keyFile, reason);
        const std::string newCert = WriteBeside(certFile, 0644, [&](FILE* out) { return PEM_write_X509(out, cert) == 1; }, reason);
        if (newCert.empty()) {
            std::remove(newKey.c_str());
            return CommandLine::CannotWrite(certFile, reason);
        }
        std::string oldKey = keyFile + ".XXXXXX";
        const int oldKeyFd = mkstemp(oldKey.data());
        if (oldKeyFd >= 0) close(oldKeyFd);
        const bool keptOldKey = oldKeyFd >= 0 && std::remove(oldKey.c_str()) == 0 && link(keyFile.c_str(), oldKey.c_str()) == 0;
        if (std::rename(newKey.c_str(), keyFile.c_str()) != 0) {
            reason = CommandLine::Reason(errno);
            for (const std::string& temp : {newKey, newCert, oldKey}) std::remove(temp.c_str());
            return CommandLine::CannotWrite(keyFile, reason);
        }
        if (std::rename(newCert.c_str(), certFile.c_str()) != 0) {
            reason = CommandLine::Reason(errno);
            if (keptOldKey) std::rename(oldKey.c_str(), keyFile.c_str());
            else std::remove(keyFile.c_str());
            for (const std::string& temp : {newCert, oldKey}) std::remove(temp.c_str());
            return CommandLine::CannotWrite(certFile, reason);
        }
        std::remove(oldKey.c_str());
        return CommandLine::Succeeded;
    });
}
