/*
 * Keys a KeySpec after checking the id and key length against the cipher table, and derives IVs by
 * hashing a salt and caller bytes with SHA-512. Both deriveIV forms end in deriveIVWithSalt, which
 * looks the cipher up, feeds the digest and copies the digest's first ivSize bytes out.
 */
#include "crypto/cipher_key_record.h"

#include <cstring>
#include <memory>

#include <openssl/evp.h>

#include "crypto/cipher_table.h"
#include "crypto/key_material.h"
#include "crypto/repeated_feed.h"
#include "crypto/sha512_digest.h"
#include "support/exception.h"

namespace corvane {

namespace {

// Deleter for unique_ptr, so the digest context is freed on every return and on each throw below.
struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Salt and source of up to this many bytes together are joined before they are fed.
constexpr uint64_t kJoinedRoundLimit = 1024;

}  // namespace

KeySpec& KeySpec::set(int id, const unsigned char* keyBytes, uint8_t keyLength, const unsigned char* ivBytes,
                      uint8_t ivLength) {
    const CipherInfo* info = lookupCipher(id);
    if (info == nullptr)
        throw new OSTKIT::InvalidCipherException();
    if (keyLength != info->keySize)
        throw new OSTKIT::InvalidKeySizeException();
    cipherId = id;
    // keyLength equals the table's key size, at most 32 bytes, so it fits the 128-byte field.
    std::memcpy(key, keyBytes, keyLength);
    keyLen = keyLength;
    if (ivBytes != nullptr) {
        std::memcpy(iv, ivBytes, ivLength < kCipherIvCapacity ? ivLength : kCipherIvCapacity);
        ivLen = ivLength;
    } else {
        ivLen = 0;
    }
    return *this;
}

void KeySpec::deriveIV(const unsigned char* source, uint32_t sourceLen) {
    // The capacity passed is the field's 64 bytes, so the count returned fits in uint8_t.
    ivLen = static_cast<uint8_t>(corvane::deriveIV(cipherId, source, sourceLen, iv, kCipherIvCapacity));
}

int deriveIV(int cipherId, const unsigned char* source, uint32_t sourceLen, unsigned char* out,
             uint32_t outCap) {
    return deriveIVWithSalt(cipherId, source, sourceLen, out, outCap, keys::ivSalt(), keys::kIvSaltSize);
}

int deriveIVWithSalt(int cipherId, const unsigned char* source, uint32_t sourceLen, unsigned char* out,
                     uint32_t outCap, const unsigned char* salt, uint32_t saltLen) {
    const CipherInfo* info = lookupCipher(cipherId);
    if (info == nullptr)
        throw new OSTKIT::InvalidCipherException();
    if (info->ivSize == 0)
        return 0;
    if (info->ivSize > outCap)
        throw new OSTKIT::InvalidIVSizeException(info->ivSize, static_cast<int>(outCap));

    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    unsigned char digest[EVP_MAX_MD_SIZE];
    bool ok = context != nullptr && EVP_DigestInit_ex(context.get(), sha512Algorithm(), nullptr) == 1;
    // The sum is taken in 64 bits so that a huge saltLen cannot wrap below the limit. For example,
    // a 16-byte salt and a 20-byte source make a 36-byte round, fed 20 times.
    if (ok && saltLen + uint64_t{sourceLen} <= kJoinedRoundLimit) {
        // The same bytes in fewer update calls: salt and source joined, many rounds per call.
        unsigned char round[kJoinedRoundLimit];
        if (saltLen > 0)
            std::memcpy(round, salt, saltLen);
        if (sourceLen > 0)
            std::memcpy(round + saltLen, source, sourceLen);
        feedRepeated(round, saltLen + sourceLen, sourceLen,
                     [&](const unsigned char* bytes, std::size_t length) {
                         ok = ok && EVP_DigestUpdate(context.get(), bytes, length) == 1;
                     });
        // Wipes the stack copy of the salt and source.
        OPENSSL_cleanse(round, saltLen + sourceLen);
    } else {
        // A sourceLen of 0 runs no rounds, so the digest is then over empty input.
        for (uint32_t i = 0; ok && i < sourceLen; ++i) {
            ok = EVP_DigestUpdate(context.get(), salt, saltLen) == 1 &&
                 EVP_DigestUpdate(context.get(), source, sourceLen) == 1;
        }
    }
    ok = ok && EVP_DigestFinal_ex(context.get(), digest, nullptr) == 1;
    if (!ok)
        throw new OSTKIT::IOException(0, "SHA-512 digest failed");
    // ivSize is no larger than outCap, as checked above, and is below the digest's 64 bytes.
    std::memcpy(out, digest, info->ivSize);
    return info->ivSize;
}

}  // namespace corvane
