#include "crypto/sha512_digest.h"

#include <openssl/evp.h>

#include "crypto/key_certificate.h"
#include "support/exception.h"

namespace corvane {

namespace {

[[noreturn]] void throwDigestFailure() {
    // The code the transport formats use for the same failure.
    throw new OSTKIT::Exception(kDigestFailureCode, "SHA-512 digest failed");
}

}  // namespace

Sha512Digest::Sha512Digest() : context_(EVP_MD_CTX_new()) {
    if (context_ == nullptr || EVP_DigestInit_ex(context_, EVP_sha512(), nullptr) != 1) {
        // EVP_MD_CTX_free accepts null.
        EVP_MD_CTX_free(context_);
        throwDigestFailure();
    }
}

// EVP_MD_CTX_free clears the hashing state before releasing it.
Sha512Digest::~Sha512Digest() {
    EVP_MD_CTX_free(context_);
}

Sha512Digest& Sha512Digest::update(const void* data, std::size_t length) {
    if (data != nullptr && length > 0 && EVP_DigestUpdate(context_, data, length) != 1)
        throwDigestFailure();
    return *this;
}

void Sha512Digest::finish(unsigned char* digest) {
    unsigned int written = 0;
    if (EVP_DigestFinal_ex(context_, digest, &written) != 1 || written != kSha512Size)
        throwDigestFailure();
}

}  // namespace corvane
