// The cipher id, key and IV that key one cipher stream, and the derivation of
// an IV from caller bytes.
#pragma once

#include <cstdint>

namespace corvane {

constexpr uint32_t kCipherKeyCapacity = 128;
constexpr uint32_t kCipherIvCapacity = 64;

// A plain record that callers hold on their stack and fill with set(). After a
// successful set(), cipherId names a cipher of the table and keyLen is its key
// size; ivLen is checked only when a cipher context is keyed with the record.
struct KeySpec {
    unsigned char key[kCipherKeyCapacity];
    uint8_t keyLen;
    unsigned char iv[kCipherIvCapacity];
    uint8_t ivLen;
    int32_t cipherId;

    // InvalidCipherException for an unknown id, then InvalidKeySizeException
    // when keyLen is not the cipher's key size. A null iv leaves the iv field as
    // it was and sets ivLen to 0; otherwise at most 64 bytes are copied and
    // ivLen records the length given.
    KeySpec& set(int cipherId, const unsigned char* key, uint8_t keyLen, const unsigned char* iv,
                 uint8_t ivLen);

    // Replaces the IV by the one derived from source for the record's cipher
    // (ivLen becomes 0 for the ECB ciphers, the iv field then unchanged).
    void deriveIV(const unsigned char* source, uint32_t sourceLen);
};

// Derives the IV of cipherId from source under the configured IV-derivation
// salt: the first ivSize bytes of SHA-512 over (salt, source) repeated
// sourceLen times. Returns the number of bytes written to out: 0 for the ECB
// ciphers (out and outCap are not touched), else the cipher's IV size.
// InvalidCipherException for an unknown id; InvalidIVSizeException when outCap
// is smaller than the IV size.
int deriveIV(int cipherId, const unsigned char* source, uint32_t sourceLen, unsigned char* out,
             uint32_t outCap);

// deriveIV under the given salt of saltLen bytes in place of the configured one.
int deriveIVWithSalt(int cipherId, const unsigned char* source, uint32_t sourceLen, unsigned char* out,
                     uint32_t outCap, const unsigned char* salt, uint32_t saltLen);

}  // namespace corvane
