/*
 * Signs and verifies text with Ed25519 through OpenSSL. Sign and PublicKey share one key, cached
 * in g_key: the first call reads it from the key file, or makes and saves a new one, and SetPath
 * drops it. Verify and Takes work only on what they are given and touch neither that key nor its
 * file. Failure shows as an empty string or false.
 */
#include "platform/store/StoreSignature.h"

#include <cstdio>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Base64.h"
#include "platform/host/Folders.h"

namespace Platform {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

std::string g_signaturePath;
Key g_key(nullptr, EVP_PKEY_free);

std::string CurrentPath() { return g_signaturePath.empty() ? Folders::Documents() + "/" + StoreSignature::FileName : g_signaturePath; }

// The signing key of a key file's text: an Ed25519 private key; null for text that holds none.
Key ReadKey(const std::string& pem) {
    // The BIO reads pem in place without copying it, so pem has to outlive the BIO.
    Bio bio(BIO_new_mem_buf(pem.data(), int(pem.size())), BIO_free);
    if (!bio) return Key(nullptr, EVP_PKEY_free);
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) key.reset();
    return key;
}

std::string WriteKey(EVP_PKEY* key, bool privatePart) {
    Bio bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!bio) return {};
    const int ok = privatePart ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                               : PEM_write_bio_PUBKEY(bio.get(), key);
    if (!ok) return {};
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    // data points into memory the BIO owns, so the text is copied out before bio is freed on
    // return.
    return std::string(data, size_t(length));
}

// The key of the file, made and saved when there is none; a file that holds no key is kept aside.
EVP_PKEY* CurrentKey() {
    if (g_key) return g_key.get();
    const std::string path = CurrentPath();
    if (auto text = AtomicFile::ReadKeptOrLog("Store", path, StoreSignature::MaxFileBytes)) {
        g_key = ReadKey(*text);
        if (g_key) return g_key.get();
        AtomicFile::SetAsideOrLog("Store", path, "it holds no signing key; a new key is made");
    }
    EVP_PKEY* made = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                        EVP_PKEY_CTX_free);
    if (!context || EVP_PKEY_keygen_init(context.get()) <= 0 || EVP_PKEY_keygen(context.get(), &made) <= 0) return nullptr;
    // From here on the unique_ptr frees the new key if saving it fails.
    Key key(made, EVP_PKEY_free);
    // The key is taken into use only once it is written; otherwise a later run would have a
    // different key from the one that made these signatures.
    if (!AtomicFile::WriteOrLog("Store", path, WriteKey(key.get(), true), 0600)) return nullptr;
    g_key = std::move(key);
    return g_key.get();
}

}  // namespace

// A public key, or a private key of another type, is not taken.
bool StoreSignature::Takes(const std::string& text) { return ReadKey(text) != nullptr; }

std::string StoreSignature::Sign(const std::string& message) {
    EVP_PKEY* key = CurrentKey();
    if (!key) return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // An Ed25519 signature is 64 bytes long. The digest passed below is null because the algorithm
    // does its own hashing.
    unsigned char signature[64];
    size_t length = sizeof signature;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) <= 0 ||
        EVP_DigestSign(context.get(), signature, &length, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) <= 0)
        return {};
    return Base64::Encode(std::string(reinterpret_cast<const char*>(signature), length));
}

// Asking for the public key can create the key file, just as signing does.
std::string StoreSignature::PublicKey() {
    EVP_PKEY* key = CurrentKey();
    return key ? WriteKey(key, false) : std::string();
}

bool StoreSignature::Verify(const std::string& publicKeyPem, const std::string& message, const std::string& signature) {
    auto raw = Base64::Decode(signature);
    // The length is settled before OpenSSL is called, so a truncated signature ends here.
    if (!raw || raw->size() != 64 || publicKeyPem.empty()) return false;
    Bio bio(BIO_new_mem_buf(publicKeyPem.data(), int(publicKeyPem.size())), BIO_free);
    if (!bio) return false;
    Key key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // EVP_DigestVerify gives 1 for a match, 0 for a mismatch and possibly a negative value for
    // other errors, so it is compared with 1; a plain truth test would accept an error.
    return context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) > 0 &&
           EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(raw->data()), raw->size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

std::string StoreSignature::Path() { return CurrentPath(); }

void StoreSignature::SetPath(const std::string& path) {
    g_signaturePath = path;
    // Without this the old key would go on signing under the new path.
    g_key.reset();
}

}  // namespace Platform
