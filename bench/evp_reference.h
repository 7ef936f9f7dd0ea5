// The raw cipher that a format's throughput is measured against: one OpenSSL
// EVP cipher run over a buffer with padding off, keyed afresh for every pass
// as each message or container is.
#pragma once

#include <cstddef>

#include <openssl/evp.h>

namespace corvane::bench {

class EvpCipherPass {
  public:
    // cipherName is an OpenSSL name ("des-ede3-cbc", "aes-256-cbc", ...); the key
    // and IV are random. Throws std::runtime_error for an unknown name.
    EvpCipherPass(const char* cipherName, bool encrypt);
    ~EvpCipherPass();
    EvpCipherPass(const EvpCipherPass&) = delete;
    EvpCipherPass& operator=(const EvpCipherPass&) = delete;

    // Runs the cipher over length bytes (a whole number of blocks) from in to out.
    void run(const unsigned char* in, unsigned char* out, std::size_t length);

  private:
    const EVP_CIPHER* cipher_;
    EVP_CIPHER_CTX* context_;
    bool encrypt_;
    unsigned char key_[EVP_MAX_KEY_LENGTH];
    unsigned char iv_[EVP_MAX_IV_LENGTH];
};

}  // namespace corvane::bench
