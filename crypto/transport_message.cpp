// Transport messages under a key certificate: key number draw, message-key
// derivation, encryption and decryption.
//
// Every encryption and decryption re-keys the certificate's one cipher context,
// so each runs whole under the certificate's transport lock.
#include <cstring>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "crypto/cipher_key_record.h"
#include "crypto/cipher_writer.h"
#include "crypto/key_certificate.h"
#include "crypto/repeated_feed.h"
#include "crypto/sha512_digest.h"
#include "support/byte_buffer.h"
#include "support/exception.h"
#include "support/key_shift_writer.h"
#include "support/random_source.h"

namespace corvane {

namespace {

// The cipher of every message: id 1, des-ede3-cbc, 24-byte keys, 8-byte IV and blocks.
constexpr int kMessageCipherId = 1;
constexpr uint8_t kMessageIvLength = 8;
constexpr uint32_t kMessageBlockSize = 8;
// Key number, IV length byte and pad count.
constexpr uint32_t kMessageFixedBytes = 4;
// A message names its key in 16 bits.
constexpr uint32_t kMaxMessageKeys = 65536;
constexpr uint32_t kDigestLength = 64;

// A present span of length 0 acts as none.
const OSTKIT::ByteSpan* presentOrNull(const OSTKIT::ByteSpan* extra) {
    return extra != nullptr && extra->length != 0 ? extra : nullptr;
}

// Bytes that hold key material, overwritten when they go out of scope.
template <std::size_t Size>
struct SecretBuffer {
    unsigned char bytes[Size] = {};
    SecretBuffer() = default;
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;
    ~SecretBuffer() { OPENSSL_cleanse(bytes, Size); }
};

// A key spec on the stack, overwritten when it goes out of scope.
struct WipedKeySpec {
    KeySpec spec;
    WipedKeySpec() = default;
    WipedKeySpec(const WipedKeySpec&) = delete;
    WipedKeySpec& operator=(const WipedKeySpec&) = delete;
    ~WipedKeySpec() { OPENSSL_cleanse(&spec, sizeof spec); }
};

// One SHA-512 computation.
class Sha512 {
  public:
    Sha512() : context_(EVP_MD_CTX_new()) {
        if (context_ == nullptr || EVP_DigestInit_ex(context_.get(), sha512Algorithm(), nullptr) != 1)
            fail();
    }
    void update(const void* data, std::size_t size) {
        if (EVP_DigestUpdate(context_.get(), data, size) != 1)
            fail();
    }
    // Integers enter the key derivation least significant byte first.
    template <typename T>
    void updateLittleEndian(T value) {
        unsigned char bytes[sizeof value];
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(value & 0xff);
            value = static_cast<T>(value >> 8);
        }
        update(bytes, sizeof bytes);
    }
    void final(unsigned char* digest) {
        if (EVP_DigestFinal_ex(context_.get(), digest, nullptr) != 1)
            fail();
    }

  private:
    [[noreturn]] static void fail() {
        throw new OSTKIT::Exception(kDigestFailureCode, "SHA-512 digest failed");
    }

    struct Free {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> context_;
};

void drawRandom(OSTKIT::RandomSource& random, unsigned char* out, int count) {
    if (random.nextBytes(out, count) != 1)
        throw new OSTKIT::Exception(kRandomFailureCode, "Random bytes could not be produced");
}

// A number in 0 to bound - 1 from 32 random bits (plain remainder); bound > 0.
uint32_t drawBelow(uint32_t bound) {
    OSTKIT::RandomSource random;
    uint32_t value = 0;
    drawRandom(random, reinterpret_cast<unsigned char*>(&value), sizeof value);
    return value % bound;
}

uint32_t roundUpToBlock(uint32_t length) {
    return static_cast<uint32_t>((uint64_t{length} + kMessageBlockSize - 1) / kMessageBlockSize *
                                 kMessageBlockSize);
}

}  // namespace

void KeyCertificate::checkKeystream(const OSTKIT::ByteSpan* extra) const {
    if (masterLength_ == 0 && extra == nullptr) {
        throw new OSTKIT::IOException(kEmptyKeystreamCode,
                                      "Empty transport keystream: the key certificate has no master block "
                                      "and no extra bytes were given");
    }
}

void KeyCertificate::checkCanEncrypt(const OSTKIT::ByteSpan* extra) const {
    if (count_ == 0)
        throw new OSTKIT::IOException(kCertificateUnusableCode, "The key certificate has no keys");
    if (table_ == nullptr)
        throw new OSTKIT::IOException(kCertificateUnusableCode, "The key certificate has no key table");
    if (width_ > kDigestLength)
        throw new OSTKIT::InvalidKeySizeException();
    checkKeystream(extra);
}

void KeyCertificate::deriveMessageKey(uint32_t n, unsigned char* key, const OSTKIT::ByteSpan* extra) {
    extra = presentOrNull(extra);
    if (width_ > kDigestLength)
        throw new OSTKIT::InvalidKeySizeException();
    if (table_ == nullptr)
        throw new OSTKIT::IOException(kCertificateUnusableCode, "The key certificate has no key table");
    if (n >= count_)
        throw new OSTKIT::IOException(kInvalidKeyNumberCode, "Invalid key number");

    Sha512 digest;
    digest.updateLittleEndian(n);
    // The work grows with the key number.
    feedRepeated(streamKey_, sizeof streamKey_, n,
                 [&](const unsigned char* bytes, std::size_t length) { digest.update(bytes, length); });
    // A walk over the table in steps of 3 from key n, wrapping at tableSize, which a
    // certificate read from its file leaves at 0: every step then takes table[0].
    uint64_t position = uint64_t{width_} * n;
    for (uint32_t i = 0; i < width_; ++i) {
        if (position >= tableSize_)
            position = 0;
        digest.update(&table_[position], 1);
        position += 3;
    }
    digest.update(kCertificateMagic, kCertificateMagicLength);
    digest.updateLittleEndian(static_cast<uint64_t>(created_));
    if (extra != nullptr)
        digest.update(extra->data, extra->length);

    SecretBuffer<kDigestLength> hash;
    digest.final(hash.bytes);
    std::memcpy(key, hash.bytes, width_);
}

uint32_t KeyCertificate::pickKey(unsigned char* key, const OSTKIT::ByteSpan* extra) {
    if (count_ == 0)
        throw new OSTKIT::IOException(kCertificateUnusableCode, "The key certificate has no keys");
    // Only the keys that a message can name are drawn.
    const uint32_t n = drawBelow(count_ < kMaxMessageKeys ? count_ : kMaxMessageKeys);
    deriveMessageKey(n, key, extra);
    return n;
}

void KeyCertificate::encrypt(const unsigned char* data, uint32_t length, OSTKIT::Writer* out,
                             const OSTKIT::ByteSpan* extra) {
    OSTKIT::MutexLock oneAtATime(transportLock_);
    extra = presentOrNull(extra);
    checkCanEncrypt(extra);

    SecretBuffer<kMessageKeyBufferSize> key;
    const uint32_t n = pickKey(key.bytes, extra);
    unsigned char iv[kMessageIvLength];
    OSTKIT::RandomSource random;
    drawRandom(random, iv, sizeof iv);

    out->writeShort(static_cast<int>(n & 0xffff));
    out->writeByte(kMessageIvLength);
    out->write(iv, sizeof iv);

    WipedKeySpec spec;
    spec.spec.set(kMessageCipherId, key.bytes, width_, iv, kMessageIvLength);
    OSTKIT::KeyShiftWriter keystream(out, master_.get(), masterLength_, false, false, extra);
    CipherWriter cipher(&cipherContext_, &keystream, &spec.spec, 1, 0);
    cipher.write(data, length);
    cipher.finish();
    out->writeByte(static_cast<int>(cipher.padCount()));
}

int KeyCertificate::decrypt(const unsigned char* message, uint32_t length, OSTKIT::Writer* out,
                            const OSTKIT::ByteSpan* extra) {
    OSTKIT::MutexLock oneAtATime(transportLock_);
    extra = presentOrNull(extra);
    if (length < kMessageFixedBytes) {
        throw new OSTKIT::IOException(kMessageTooShortCode,
                                      "Transport message too short: %u bytes, at least %u needed", length,
                                      kMessageFixedBytes);
    }
    const uint32_t padCount = message[length - 1];
    const uint32_t n = static_cast<uint32_t>(message[0]) << 8 | message[1];
    const uint8_t ivLength = message[2];
    if (n >= count_)
        throw new OSTKIT::IOException(kInvalidKeyNumberCode, "Invalid key number");
    if (table_ == nullptr)
        throw new OSTKIT::IOException(kCertificateUnusableCode, "The key certificate has no key table");
    if (length < kMessageFixedBytes + ivLength) {
        throw new OSTKIT::IOException(kMessageTooShortCode,
                                      "Transport message too short: %u bytes for an IV of %u bytes", length,
                                      ivLength);
    }
    checkKeystream(extra);
    const unsigned char* iv = message + 3;
    const unsigned char* ciphertext = iv + ivLength;
    const uint32_t ciphertextLength = length - kMessageFixedBytes - ivLength;

    SecretBuffer<kMessageKeyBufferSize> key;
    deriveMessageKey(n, key.bytes, extra);
    WipedKeySpec spec;
    spec.spec.set(kMessageCipherId, key.bytes, width_, iv, ivLength);
    CipherWriter cipher(&cipherContext_, out, &spec.spec, 0, 0);
    // The output is the ciphertext completed to whole blocks; the caller drops
    // the last padCount bytes of it, which must be there.
    const uint32_t outputLength = roundUpToBlock(ciphertextLength);
    if (padCount > outputLength) {
        throw new OSTKIT::IOException(kPadCountTooLargeCode,
                                      "Invalid pad count %u for %u bytes of decrypted data", padCount,
                                      outputLength);
    }

    OSTKIT::KeyShiftWriter keystream(&cipher, master_.get(), masterLength_, false, true, extra);
    keystream.write(ciphertext, ciphertextLength);
    keystream.finish();
    return static_cast<int>(padCount);
}

int KeyCertificate::encryptToBuffer(const unsigned char* data, uint32_t length, unsigned char* buffer,
                                    uint32_t capacity, const OSTKIT::ByteSpan* extra) {
    OSTKIT::ByteBuffer out(buffer, capacity);
    encrypt(data, length, &out, extra);
    return static_cast<int>(out.length());
}

int KeyCertificate::decryptToBuffer(const unsigned char* message, uint32_t length, unsigned char* buffer,
                                    uint32_t capacity, const OSTKIT::ByteSpan* extra) {
    OSTKIT::ByteBuffer out(buffer, capacity);
    const int padCount = decrypt(message, length, &out, extra);
    return static_cast<int>(out.length()) - padCount;
}

}  // namespace corvane
