/*
 * Wraps one OpenSSL cipher and its context with a key and IV drawn at construction. Each run
 * re-initialises the context with that same key and IV, then ciphers the whole buffer in one
 * update.
 */
#include "bench/evp_reference.h"

#include <climits>
#include <stdexcept>
#include <string>

#include <openssl/rand.h>

namespace corvane::bench {

EvpCipherPass::EvpCipherPass(const char* cipherName, bool encrypt)
    : cipher_(EVP_get_cipherbyname(cipherName)), context_(EVP_CIPHER_CTX_new()), encrypt_(encrypt) {
    if (cipher_ == nullptr || context_ == nullptr) {
        // EVP_CIPHER_CTX_free ignores a null context, so this frees whatever was allocated before
        // throwing.
        EVP_CIPHER_CTX_free(context_);
        throw std::runtime_error(std::string("cannot set up the cipher ") + cipherName);
    }
    // Both arrays are filled to the largest EVP sizes; the cipher reads only as many bytes as its
    // own key and IV need.
    RAND_bytes(key_, sizeof key_);
    RAND_bytes(iv_, sizeof iv_);
}

EvpCipherPass::~EvpCipherPass() {
    EVP_CIPHER_CTX_free(context_);
}

void EvpCipherPass::run(const unsigned char* in, unsigned char* out, std::size_t length) {
    int produced = 0;
    int finalBytes = 0;
    // The length must fit the int that EVP_CipherUpdate takes. With padding off, it must also be a
    // whole number of blocks, or the final step fails.
    if (length > INT_MAX || EVP_CipherInit_ex(context_, cipher_, nullptr, key_, iv_, encrypt_ ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context_, 0) != 1 ||
        EVP_CipherUpdate(context_, out, &produced, in, static_cast<int>(length)) != 1 ||
        EVP_CipherFinal_ex(context_, out + produced, &finalBytes) != 1) {
        throw std::runtime_error("the reference cipher failed");
    }
}

}  // namespace corvane::bench
