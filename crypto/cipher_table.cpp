#include "crypto/cipher_table.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "support/exception.h"

namespace corvane {

CipherInfo cipherTable[kCipherCount] = {
    {"des-ede3-cbc", 8, 24, 8, nullptr}, {"aes-128-cbc", 16, 16, 16, nullptr},
    {"aes-128-ecb", 16, 16, 0, nullptr}, {"aes-256-cbc", 16, 32, 16, nullptr},
    {"aes-256-ecb", 16, 32, 0, nullptr},
};

std::atomic<uint8_t> g_ciphersRegistered{0};

const CipherInfo* lookupCipher(int id) {
    // Compared before subtracting: id - 1 overflows for the smallest int.
    if (id < 1 || id > kCipherCount)
        return nullptr;
    CipherInfo& entry = cipherTable[id - 1];
    if (entry.evpCipher.load(std::memory_order_acquire) == nullptr) {
        // Fetched from the provider once: a cipher named by its legacy descriptor
        // would be fetched again by every keying of a context.
        EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, entry.name, nullptr);
        if (cipher == nullptr)
            return nullptr;
        const EVP_CIPHER* unresolved = nullptr;
        // Two threads resolving at once: the first to store wins, the other lets its copy go.
        if (!entry.evpCipher.compare_exchange_strong(unresolved, cipher, std::memory_order_acq_rel))
            EVP_CIPHER_free(cipher);
    }
    return &entry;
}

namespace {

const CipherInfo& resolvedCipher(int id) {
    const CipherInfo* info = lookupCipher(id);
    if (info == nullptr)
        throw new OSTKIT::InvalidCipherException();
    return *info;
}

// A libcrypto of the program's own (the Windows builds' static one) reads no
// configuration file: no folder for one is sure to be writable by
// administrators alone, and the product needs none. The system's libcrypto
// reads its own, which only the administrator writes.
#ifdef CORVANE_OPENSSL_WITHOUT_CONFIG_FILE
constexpr uint64_t kConfigFileOption = OPENSSL_INIT_NO_LOAD_CONFIG;
#else
constexpr uint64_t kConfigFileOption = 0;
#endif

}  // namespace

int cipherIvSize(int id) {
    return resolvedCipher(id).ivSize;
}

int cipherBlockSize(int id) {
    return resolvedCipher(id).blockSize;
}

void initCiphersOnce() {
    if (g_ciphersRegistered.load(std::memory_order_relaxed) != 0)
        return;
    g_ciphersRegistered.store(1, std::memory_order_relaxed);
    // What registering all ciphers amounts to in current OpenSSL: the legacy
    // name table that EVP_get_cipherbyname consults. Made while the key
    // certificate is built, this is the process's first initialisation of
    // OpenSSL, which alone decides whether OpenSSL tears its state down at exit:
    // it must not, as threads may still be inside natives then (a Java VM that
    // loaded the natives library ends through exit), and whether it reads a
    // configuration file.
    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_NO_ATEXIT | kConfigFileOption, nullptr);
}

}  // namespace corvane
