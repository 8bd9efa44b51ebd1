// Makes the local SDK server's self-signed certificate and key at build time: sdkserver_makecert CERT.pem KEY.pem.
// The key is readable by the user only; neither file is ever checked in. Both are written, or neither file is changed
// (a device or a FIFO given as either is written in place).
#include <openssl/bio.h>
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

#include "platform/host/OutputFile.h"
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

// The PEM text that write puts into a memory stream, or empty when it fails.
std::string Pem(const std::function<bool(BIO*)>& write) {
    const std::unique_ptr<BIO, int (*)(BIO*)> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!bio || !write(bio.get())) return "";
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return size > 0 ? std::string(data, size_t(size)) : "";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Makes the local SDK server's self-signed certificate for 127.0.0.1 and its key.", "sdkserver_makecert"};
    std::string certFile, keyFile;
    app.add_option("CERT", certFile, "the certificate to write (PEM)")->required()->check(CommandLine::OutputPath());
    app.add_option("KEY", keyFile, "the private key to write (PEM, readable by the user only)")->required()->check(CommandLine::OutputPath());
    return CommandLine::Run(app, argc, argv, [&] {
        using Kind = CommandLine::Place::Kind;
        CommandLine::RefuseOverlaps({{Kind::WritesFile, "CERT", certFile}, {Kind::WritesFile, "KEY", keyFile}});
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
        const std::string keyPem = Pem([&](BIO* out) {
            return PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        });
        const std::string certPem = Pem([&](BIO* out) { return PEM_write_bio_X509(out, cert) == 1; });
        if (keyPem.empty() || certPem.empty()) {
            CommandLine::Report("cannot write the key and the certificate as PEM");
            return CommandLine::Failed;
        }
        // Both outputs are opened before either is written, and regular files are written beside their places
        // first, then moved in, the key first; when the certificate cannot follow, the old key is put back. A device
        // or a FIFO takes its bytes at once: that part no later failure can take back.
        Platform::OutputFile keyOut(keyFile, 0600), certOut(certFile, 0644);
        for (const auto& [file, out] : {std::pair{&keyFile, &keyOut}, std::pair{&certFile, &certOut}})
            if (!out->Opened()) return CommandLine::CannotWrite(*file, out->Error());
        if (!keyOut.Append(keyPem)) return CommandLine::CannotWrite(keyFile, keyOut.Error());
        if (!certOut.Append(certPem)) return CommandLine::CannotWrite(certFile, certOut.Error());
        std::string oldKey;
        if (!keyOut.InPlace()) {
            oldKey = keyOut.Target() + ".XXXXXX";
            const int oldKeyFd = mkstemp(oldKey.data());
            if (oldKeyFd >= 0) close(oldKeyFd);
            if (oldKeyFd < 0 || std::remove(oldKey.c_str()) != 0 || link(keyOut.Target().c_str(), oldKey.c_str()) != 0)
                oldKey.clear();
        }
        if (!keyOut.Commit()) {
            if (!oldKey.empty()) std::remove(oldKey.c_str());
            return CommandLine::CannotWrite(keyFile, keyOut.Error());
        }
        if (!certOut.Commit()) {
            if (!oldKey.empty()) std::rename(oldKey.c_str(), keyOut.Target().c_str());
            else if (!keyOut.InPlace()) std::remove(keyOut.Target().c_str());
            return CommandLine::CannotWrite(certFile, certOut.Error());
        }
        if (!oldKey.empty()) std::remove(oldKey.c_str());
        return CommandLine::Succeeded;
    });
}
