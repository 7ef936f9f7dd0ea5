/*
 * Seals and unseals byte arrays under a master key in a two-stage format. sealOrUnseal derives key
 * and IV areas from the salt, or from the key's nonce when no salt is given. sealData cuts a
 * triple-DES spec and an AES spec out of those areas. sealStages or unsealStages then chains the
 * salt shift stage and both cipher writers into the output buffer. Key and IV copies live in
 * holders that zero them on every exit, exceptions included.
 */
#include "crypto/sealed_data.h"

#include <openssl/crypto.h>

#include <cstring>

#include "crypto/cipher_context.h"
#include "crypto/cipher_key_record.h"
#include "crypto/cipher_table.h"
#include "crypto/cipher_writer.h"
#include "crypto/master_key.h"
#include "support/byte_buffer.h"
#include "support/exception.h"
#include "support/key_shift_writer.h"

namespace corvane {

const unsigned char sealedDataMagic[kSealedDataMagicSize] = {0x53, 0x0C, 0x01, 0x1A, 0x1A};

namespace {

// Cipher ids for KeySpec::set and cipherIvSize, and each stage's slice of the derived areas; AES
// key bytes 16-31 overlap DES key bytes 16-23.
constexpr int kDesCipher = 1;
constexpr int kAesCipher = 2;
constexpr uint32_t kDesKeyOffset = 0;
constexpr uint8_t kDesKeySize = 24;
constexpr uint32_t kAesKeyOffset = 16;
constexpr uint8_t kAesKeySize = 16;
constexpr uint32_t kDesIvOffset = 0;
constexpr uint32_t kAesIvOffset = 8;

// Thrown as a pointer to a heap object, so handlers catch OSTKIT::IOException*.
[[noreturn]] void throwNotSealed() {
    throw new OSTKIT::IOException(kSealedDataErrorCode, "Data not properly encrypted");
}

// Key specs that are overwritten with zeros when they go away.
struct StageSpecs {
    KeySpec des{};
    KeySpec aes{};
    StageSpecs() = default;
    StageSpecs(const StageSpecs&) = delete;
    StageSpecs& operator=(const StageSpecs&) = delete;
    ~StageSpecs() {
        OPENSSL_cleanse(&des, sizeof des);
        OPENSSL_cleanse(&aes, sizeof aes);
    }
};

// The key and IV areas of one seal or unseal, zero-filled at the start and
// overwritten with zeros on every way out.
struct SealKeyMaterial {
    unsigned char key[kSealKeyAreaSize] = {};
    unsigned char iv[kSealIvAreaSize] = {};
    SealKeyMaterial() = default;
    SealKeyMaterial(const SealKeyMaterial&) = delete;
    SealKeyMaterial& operator=(const SealKeyMaterial&) = delete;
    ~SealKeyMaterial() {
        OPENSSL_cleanse(key, sizeof key);
        OPENSSL_cleanse(iv, sizeof iv);
    }
};

// Negative and zero lengths become 0, so they process no bytes.
uint32_t nonNegative(int length) {
    return length > 0 ? static_cast<uint32_t>(length) : 0;
}

void sealStages(const unsigned char* data, uint32_t length, const StageSpecs& specs, OSTKIT::ByteBuffer* out,
                const unsigned char* salt, uint32_t saltLength) {
    // Declared before the writers so that the writers go first on every path.
    CipherContext aesContext;
    CipherContext desContext;
    out->write(sealedDataMagic, kSealedDataMagicSize);
    CipherWriter aesWriter(&aesContext, out, &specs.aes, 1, 0);
    CipherWriter desWriter(&desContext, &aesWriter, &specs.des, 1, 0);
    // Data flows through the shift stage, then DES, then AES, and lands in out after the plain
    // magic.
    OSTKIT::KeyShiftWriter shiftWriter(&desWriter, salt, saltLength, false, false, nullptr);
    shiftWriter.write(data, length);
    // The finish travels down the chain: each stage pads and flushes in turn.
    shiftWriter.finish();
    // Read after finish, once each stage has completed its last block: for 5 plaintext bytes, DES
    // pads 3 to reach 8 and AES pads 8 to reach 16.
    out->writeByte(static_cast<int>(desWriter.padCount()));
    out->writeByte(static_cast<int>(aesWriter.padCount()));
}

void unsealStages(const unsigned char* data, uint32_t length, const StageSpecs& specs,
                  OSTKIT::ByteBuffer* out, const unsigned char* salt, uint32_t saltLength) {
    if (length < kSealedDataMinimumSize || std::memcmp(data, sealedDataMagic, kSealedDataMagicSize) != 0)
        throwNotSealed();
    // aesPad is the last byte and desPad the one before it, the order in which sealStages writes
    // them.
    const uint32_t aesPad = data[length - 1];
    const uint32_t desPad = data[length - 2];
    const uint32_t before = out->length();

    CipherContext desContext;
    CipherContext aesContext;
    // The reverse chain: AES decrypts into DES, DES into the shift stage (its fifth argument set
    // the other way from sealing), and that into out.
    OSTKIT::KeyShiftWriter shiftWriter(out, salt, saltLength, false, true, nullptr);
    CipherWriter desWriter(&desContext, &shiftWriter, &specs.des, 0, 0);
    CipherWriter aesWriter(&aesContext, &desWriter, &specs.aes, 0, 0);
    // Ciphertext is everything but the magic and the two pad bytes, that is length minus 7.
    aesWriter.write(data + kSealedDataMagicSize, length - kSealedDataOverhead);
    aesWriter.finish();

    // The last aesPad + desPad bytes are padding. Pad counts beyond what was
    // decrypted mean damaged input: take back this call's bytes, keep the rest.
    const uint32_t produced = out->length() - before;
    // In the 5-byte example, 16 bytes come out, padding is 11 and 5 bytes remain.
    const uint32_t padding = aesPad + desPad;
    if (padding > produced) {
        // Wiped before shrinking, so out returns to its length before this call.
        OPENSSL_cleanse(out->data() + before, produced);
        out->setLength(before);
        throwNotSealed();
    }
    if (padding > 0)
        out->setLength(out->length() - padding);
}

}  // namespace

// Builds both stage specs from fixed offsets, reading key bytes 0-31 and the IV area from offsets
// 0 and 8, then dispatches on seal.
void sealData(const unsigned char* data, int length, const unsigned char* keyArea,
              const unsigned char* ivArea, OSTKIT::ByteBuffer* out, const unsigned char* salt, int saltLength,
              bool seal) {
    StageSpecs specs;
    specs.des.set(kDesCipher, keyArea + kDesKeyOffset, kDesKeySize, ivArea + kDesIvOffset,
                  static_cast<uint8_t>(cipherIvSize(kDesCipher)));
    specs.aes.set(kAesCipher, keyArea + kAesKeyOffset, kAesKeySize, ivArea + kAesIvOffset,
                  static_cast<uint8_t>(cipherIvSize(kAesCipher)));
    if (seal)
        sealStages(data, nonNegative(length), specs, out, salt, nonNegative(saltLength));
    else
        unsealStages(data, nonNegative(length), specs, out, salt, nonNegative(saltLength));
}

// Sealing and unsealing derive the same keys only from the same salt, so unseal needs the salt
// that seal used.
void MasterKey::seal(const unsigned char* data, int length, const unsigned char* salt, int saltLength,
                     OSTKIT::ByteBuffer* out) const {
    sealOrUnseal(data, length, salt, saltLength, out, true);
}

void MasterKey::unseal(const unsigned char* data, int length, const unsigned char* salt, int saltLength,
                       OSTKIT::ByteBuffer* out) const {
    sealOrUnseal(data, length, salt, saltLength, out, false);
}

void MasterKey::sealOrUnseal(const unsigned char* data, int length, const unsigned char* salt, int saltLength,
                             OSTKIT::ByteBuffer* out, bool seal) const {
    // A null salt selects this master key's nonce, so such seals unseal only with the same nonce.
    if (salt == nullptr) {
        salt = nonce_;
        saltLength = kNonceSize;
    } else if (saltLength <= 0) {
        // The salt is the key of the shift stage, so it cannot be empty.
        throw new OSTKIT::InvalidKeySizeException();
    }
    // Zero-filled, and wiped on exit even when sealData throws.
    SealKeyMaterial material;
    deriveAes256KeyIv(material.key, salt, saltLength, material.iv);
    sealData(data, length, material.key, material.iv, out, salt, saltLength, seal);
}

}  // namespace corvane
