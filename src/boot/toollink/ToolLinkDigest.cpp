/*
 * Computes an MD5 through OpenSSL's EVP functions and gives it as base64 of its hexadecimal text.
 * The constructor starts the hash, update() adds bytes and finish() ends it; digestOf() runs that
 * whole sequence for bytes already in memory.
 */
#include "boot/toollink/ToolLinkDigest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace boot {

struct FileDigest::Context {
    EVP_MD_CTX* md = nullptr;
    // EVP_MD_CTX_free accepts null, so this also works when the allocation failed and the
    // constructor throws.
    ~Context() { EVP_MD_CTX_free(md); }
};

FileDigest::FileDigest() : ctx_(std::make_unique<Context>()) {
    ctx_->md = EVP_MD_CTX_new();
    if (!ctx_->md || EVP_DigestInit_ex(ctx_->md, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available");
}

FileDigest::~FileDigest() = default;

void FileDigest::update(const void* data, size_t size) { EVP_DigestUpdate(ctx_->md, data, size); }

std::string FileDigest::finish() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx_->md, md, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[md[i] >> 4];
        hex += kHex[md[i] & 15];
    }
    // The hexadecimal text is encoded, not the 16 raw bytes.
    return base64Encode(hex);
}

std::string digestOf(std::string_view bytes) {
    FileDigest d;
    d.update(bytes.data(), bytes.size());
    return d.finish();
}

std::string base64Encode(std::string_view bytes) {
    // For 32 bytes this is 4 * 11 + 1 = 45; the resize below drops the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');  // EVP_EncodeBlock ends with a NUL
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(written));
    return out;
}

}  // namespace boot
