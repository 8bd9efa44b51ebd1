// Makes the local SDK server's self-signed certificate and key at build time: sdkserver_makecert CERT.pem KEY.pem.
// The key is readable by the user only; neither file is ever checked in. Both are written, or neither is changed.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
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

// Writes file.new with write; the reason it failed, or empty.
std::string WriteNew(const std::string& file, mode_t mode, const std::function<bool(FILE*)>& write) {
    const std::string temp = file + ".new";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) return CommandLine::Reason(errno);
    const bool ok = write(out);
    if (std::fclose(out) != 0 || !ok) {
        std::remove(temp.c_str());
        return "the PEM file could not be written";
    }
    chmod(temp.c_str(), mode);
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
        umask(077);
        std::string failed = keyFile, reason = WriteNew(keyFile, 0600, [&](FILE* out) {
            return PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        });
        if (reason.empty()) {
            failed = certFile;
            reason = WriteNew(certFile, 0644, [&](FILE* out) { return PEM_write_X509(out, cert) == 1; });
            if (!reason.empty()) std::remove((keyFile + ".new").c_str());
        }
        if (!reason.empty()) return CommandLine::CannotWrite(failed, reason);
        for (const std::string* file : {&keyFile, &certFile})
            if (std::rename((*file + ".new").c_str(), file->c_str()) != 0)
                return CommandLine::CannotWrite(*file, CommandLine::Reason(errno));
        return CommandLine::Succeeded;
    });
}
