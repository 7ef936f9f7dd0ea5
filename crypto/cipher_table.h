// The five block ciphers that every format uses, by small integer id, and the
// one-time registration of OpenSSL's cipher names.
//
//   id  name            block  key  iv
//   1   des-ede3-cbc      8    24    8
//   2   aes-128-cbc      16    16   16
//   3   aes-128-ecb      16    16    0
//   4   aes-256-cbc      16    32   16
//   5   aes-256-ecb      16    32    0
#pragma once

#include <atomic>
#include <cstdint>

#include <openssl/evp.h>

namespace corvane {

constexpr int kCipherCount = 5;

struct CipherInfo {
    // OpenSSL's name of the cipher.
    const char* name;
    uint8_t blockSize;
    // The exact key and IV lengths the cipher takes; ivSize is 0 for ECB.
    uint8_t keySize;
    uint8_t ivSize;
    // Null until the first successful lookup, then cached for the rest of the
    // process. Stored and read whole, since threads may resolve it at once.
    std::atomic<const EVP_CIPHER*> evpCipher;
};

// Cipher id N is entry N - 1.
extern CipherInfo cipherTable[kCipherCount];

// Set once OpenSSL's cipher names have been registered.
extern std::atomic<uint8_t> g_ciphersRegistered;

// The entry of id with its OpenSSL descriptor resolved, or null when id lies
// outside 1 to 5 or OpenSSL knows no cipher of that name (the next lookup then
// asks OpenSSL again).
const CipherInfo* lookupCipher(int id);

// The IV and block sizes of a cipher; InvalidCipherException for an id that
// lookupCipher does not resolve.
int cipherIvSize(int id);
int cipherBlockSize(int id);

// Registers OpenSSL's cipher names unless that has been done already, and keeps
// OpenSSL from tearing its state down at exit. Meant for the construction of
// the global objects, before other threads exist.
void initCiphersOnce();

// A global object whose construction registers the ciphers before the entry
// function runs (defined with the other process globals).
class CipherRegistrar {
  public:
    CipherRegistrar() { initCiphersOnce(); }
};

extern CipherRegistrar& g_cipherRegistrar;

}  // namespace corvane
