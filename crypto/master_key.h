// A master key: derived once from a user secret, an optional salt and the
// prepared pepper by iterated SHA-512, and only read afterwards, so any number
// of threads may use one key at once. From it come AES and triple-DES key/IV
// pairs, keyed digests of any length, an additive keystream selected by a 64-bit
// counter, encrypted containers of the global key-table cipher and sealed data.
//
// Pointer-and-length pairs marked "may be null" take null for "absent"; a
// non-null pointer with length 0 is an empty piece, which is not the same.
// Output buffers must have room for what the operation writes.
//
// The SHA-512 computations throw OSTKIT::Exception (code -589) only when OpenSSL
// itself fails (for example out of memory); nothing else in the derivations,
// the digest or the keystream throws.
#pragma once

#include <cstdint>

namespace OSTKIT {
class ByteBuffer;
}

namespace corvane {

class MasterKey {
  public:
    static constexpr uint32_t kKeyIdSize = 8;
    static constexpr uint32_t kNonceSize = 16;
    static constexpr uint32_t kHashSize = 64;

    // salt may be null: the prepared pepper then serves as the salt.
    MasterKey(const unsigned char* secret, int secretLength, const unsigned char* salt, int saltLength);
    // Overwrites every field with zeros.
    virtual ~MasterKey();
    MasterKey(const MasterKey&) = delete;
    MasterKey& operator=(const MasterKey&) = delete;

    // 16 key bytes and 16 IV bytes; the IV depends on the nonce and data (may be null).
    void deriveAes128KeyIv(unsigned char* keyOut, const unsigned char* data, int dataLength,
                           unsigned char* ivOut) const;
    // 32 key bytes and 16 IV bytes.
    void deriveAes256KeyIv(unsigned char* keyOut, const unsigned char* data, int dataLength,
                           unsigned char* ivOut) const;
    // Reads the first 4 bytes of iv, then writes 24 key bytes and 8 IV bytes over its start.
    void deriveTripleDesKeyIv(unsigned char* keyOut, const unsigned char* data, int dataLength,
                              unsigned char* iv) const;

    // Exactly outLength bytes of keyed digest of data; salt may be null (the pepper).
    void digest(const unsigned char* data, int dataLength, const unsigned char* salt, int saltLength,
                unsigned char* out, uint32_t outLength) const;

    // Adds (encrypt) or subtracts the keystream of counter to or from length bytes
    // in place. The stream starts afresh on every call.
    void applyKeystream(unsigned char* data, uint32_t length, int64_t counter, bool encrypt) const;

    // Appends an encrypted container of data to out through g_tableCipher. The IV
    // comes from ivSource, or from the nonce when ivSource is null. Exceptions of
    // the key-table cipher pass unchanged.
    void encryptWithTable(const unsigned char* data, int length, const unsigned char* ivSource,
                          int ivSourceLength, OSTKIT::ByteBuffer* out) const;
    // Appends the plaintext of a container to out (same IV source rules).
    void decryptWithTable(const unsigned char* container, int length, const unsigned char* ivSource,
                          int ivSourceLength, OSTKIT::ByteBuffer* out) const;

    // Appends the sealed form of data to out. salt may be null (the nonce); a
    // given salt must not be empty (OSTKIT::InvalidKeySizeException otherwise,
    // thrown before out changes).
    void seal(const unsigned char* data, int length, const unsigned char* salt, int saltLength,
              OSTKIT::ByteBuffer* out) const;
    // Appends the plaintext of sealed data to out. Input that is too short or
    // lacks the magic, or whose pad counts exceed what it decrypts to, fails with
    // OSTKIT::IOException -8213 and leaves out as it was.
    void unseal(const unsigned char* data, int length, const unsigned char* salt, int saltLength,
                OSTKIT::ByteBuffer* out) const;
    void sealOrUnseal(const unsigned char* data, int length, const unsigned char* salt, int saltLength,
                      OSTKIT::ByteBuffer* out, bool seal) const;

    // The default IV source of the table operations and default salt of sealed data.
    const unsigned char* nonce() const { return nonce_; }

  private:
    // Overwrites nonce, keyId, hash1, hash2 and hash0 with zeros, in that order.
    void wipe();
    // The AES derivations: keyLength key bytes, every keyStride-th byte of the
    // repeated digest, and 16 IV bytes.
    void deriveAesKeyIv(unsigned char* keyOut, int keyLength, int keyStride, const unsigned char* data,
                        int dataLength, unsigned char* ivOut) const;
    // How often the derivations and the digest hash their repeated block: R + 1.
    int repeatCount() const { return hash0_[0] + 1; }

    unsigned char keyId_[kKeyIdSize];
    unsigned char nonce_[kNonceSize];
    unsigned char hash1_[kHashSize];
    unsigned char hash2_[kHashSize];
    unsigned char hash0_[kHashSize];
};

}  // namespace corvane
