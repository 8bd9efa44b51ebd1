// Makes the local SDK server's self-signed certificate and key at build time: MakeCert CERT.pem KEY.pem. The key is
// readable by the user only; neither file is ever checked in.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>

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
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CERT.pem KEY.pem\n", argv[0]);
        return 2;
    }
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    if (!key || !cert) return 1;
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
    if (!ok) return 1;
    umask(077);
    FILE* k = std::fopen(argv[2], "wb");
    if (!k || !PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr)) return 1;
    std::fclose(k);
    chmod(argv[2], 0600);
    FILE* c = std::fopen(argv[1], "wb");
    if (!c || !PEM_write_X509(c, cert)) return 1;
    std::fclose(c);
    chmod(argv[1], 0644);
    X509_free(cert);
    EVP_PKEY_free(key);
    return 0;
}
