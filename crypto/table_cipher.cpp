/*
 * Encrypts byte arrays into self-describing containers under keys derived from a borrowed key
 * table, and decrypts them back. For encryption, process draws a random key number, writes the
 * header with placeholders, runs one cipher writer over the data, and then patches the pad count
 * and ciphertext length into the header. decrypt parses and bounds-checks the header, then has
 * process derive the numbered key and decrypt only the ciphertext. deriveKey mixes each table key
 * with its mirror through SHA-512, and every derived key, spec and digest is zeroed after use.
 */
#include "crypto/table_cipher.h"

#include <openssl/crypto.h>

#include <cstring>

#include "crypto/cipher_context.h"
#include "crypto/cipher_key_record.h"
#include "crypto/cipher_table.h"
#include "crypto/cipher_writer.h"
#include "crypto/random_fill.h"
#include "crypto/repeated_feed.h"
#include "crypto/sha512_digest.h"
#include "support/byte_buffer.h"
#include "support/exception.h"
#include "support/memory_reader.h"

namespace corvane {

const unsigned char containerMagic[kContainerMagicSize] = {0x03, 0x0C, 0x01, 0x1A, 0x1A};

namespace {

// Holds a derived key; overwritten with zeros when it goes away.
struct KeyBuffer {
    unsigned char bytes[kTableKeyBufferSize] = {};
    KeyBuffer() = default;
    KeyBuffer(const KeyBuffer&) = delete;
    KeyBuffer& operator=(const KeyBuffer&) = delete;
    ~KeyBuffer() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

// A key spec that is overwritten with zeros when it goes away.
struct WipedKeySpec {
    KeySpec spec{};
    WipedKeySpec() = default;
    WipedKeySpec(const WipedKeySpec&) = delete;
    WipedKeySpec& operator=(const WipedKeySpec&) = delete;
    ~WipedKeySpec() { OPENSSL_cleanse(&spec, sizeof spec); }
};

// A key number fed to SHA-512: 4 bytes, least significant first.
struct LittleEndianNumber {
    // Example: 258 gives the bytes 02 01 00 00.
    explicit LittleEndianNumber(uint32_t n) {
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<unsigned char>(n >> (8 * i));
    }
    unsigned char bytes[4];
};

uint32_t nonNegative(int length) {
    return length > 0 ? static_cast<uint32_t>(length) : 0;
}

}  // namespace

TableCipher::TableCipher(int32_t cipherId, const unsigned char* keys, uint8_t keySize, uint32_t count) {
    init(cipherId, keys, keySize, count);
}

TableCipher::TableCipher(const unsigned char* keys, uint8_t keySize, uint32_t count) {
    init(1, keys, keySize, count);
}

// Only stores the arguments; the key table is checked against the cipher only when a key is
// derived or data is processed.
void TableCipher::init(int32_t cipherId, const unsigned char* keys, uint8_t keySize, uint32_t count) {
    keys_ = keys;
    count_ = count;
    keySize_ = keySize;
    cipherId_ = cipherId;
}

void TableCipher::checkKeySize() const {
    const CipherInfo* info = lookupCipher(cipherId_);
    if (info == nullptr)
        throw new OSTKIT::InvalidCipherException();
    if (info->keySize != keySize_)
        throw new OSTKIT::InvalidKeySizeException();
}

void TableCipher::deriveKey(uint32_t n, unsigned char* key) const {
    // Rejects numbers at or above count, including every number when count is 0.
    if (n >= count_)
        throw new OSTKIT::Exception(0, "Invalid key number: %u", n);
    checkKeySize();
    std::memset(key, 0, keySize_);
    // The key read from the other end of the table: with count 10, key 3 pairs with key 6, and in
    // an odd-sized table the middle key pairs with itself.
    const uint32_t mirror = count_ - n - 1;
    const unsigned char* own = keyAt(n);
    const unsigned char* other = keyAt(mirror);
    const LittleEndianNumber number(n);

    unsigned char digest[kSha512Size];
    {
        Sha512Digest sha;
        // The digest input is the 4 number bytes repeated n + 1 times, then key n, then for each
        // 4-byte group the number, that group of key n and that group of the mirror, and finally
        // the whole mirror key.
        feedRepeated(number.bytes, sizeof number.bytes, uint64_t{n} + 1,
                     [&](const unsigned char* bytes, std::size_t length) { sha.update(bytes, length); });
        sha.update(own, keySize_);
        for (uint32_t k = 0; k < keySize_; k += 4) {
            sha.update(number.bytes, sizeof number.bytes);
            sha.update(own + k, 4);
            sha.update(other + k, 4);
        }
        sha.update(other, keySize_);
        sha.finish(digest);
    }
    // Even numbers take digest bytes 0, 1, 2 and onward; odd numbers take every second byte, so
    // with keySize 24 and n 5 the key comes from digest bytes 0, 2, up to 46.
    const uint32_t stride = (n & 1) + 1;
    for (uint32_t j = 0; j < keySize_; ++j)
        key[j] = digest[j * stride];
    OPENSSL_cleanse(digest, sizeof digest);
}

uint32_t TableCipher::pickRandomKey(unsigned char* key) const {
    // Reseeds from the system on every draw. The 4 drawn bytes modulo count give the number; count
    // 0 yields 0, which deriveKey then rejects.
    g_keyPickRandom.seedFromSystem();
    uint32_t drawn = 0;
    drawRandomBytes(g_keyPickRandom, reinterpret_cast<unsigned char*>(&drawn), sizeof drawn);
    const uint32_t n = count_ == 0 ? 0 : drawn % count_;
    deriveKey(n, key);
    return n;
}

void TableCipher::process(const unsigned char* data, int length, OSTKIT::ByteBuffer* out,
                          const unsigned char* ivSource, int ivSourceLength, int32_t keyNumber) const {
    // A table whose key size does not fit its cipher fails before any key is derived.
    checkKeySize();
    CipherContext context;
    // -1 is the only value that encrypts; any other keyNumber is a key number to decrypt with.
    const bool encrypting = keyNumber == -1;
    KeyBuffer key;
    uint32_t headerTail = 0;
    uint32_t bodyStart = 0;
    if (encrypting) {
        // The key is drawn first, so that a failed draw leaves out untouched.
        const uint32_t n = pickRandomKey(key.bytes);
        out->write(containerMagic, kContainerMagicSize);
        out->writeShort(static_cast<int>(n));
        // Offsets are taken from out's current length, so a container can be appended after
        // earlier data; bodyStart lies 5 bytes past headerTail.
        headerTail = out->length();
        // Pad count and ciphertext length, filled in once the ciphertext is written.
        out->reserve(5);
        bodyStart = out->length();
    } else {
        deriveKey(static_cast<uint32_t>(keyNumber), key.bytes);
    }

    WipedKeySpec keySpec;
    keySpec.spec.set(cipherId_, key.bytes, static_cast<uint8_t>(keySize_), nullptr, 0);
    if (ivSource != nullptr)
        keySpec.spec.deriveIV(ivSource, nonNegative(ivSourceLength));

    CipherWriter writer(&context, out, &keySpec.spec, encrypting ? 1 : 0, 0);
    writer.write(data, nonNegative(length));
    writer.finish();

    if (encrypting) {
        const uint32_t end = out->length();
        // Seeks back over the placeholders, then restores the end. With 5 plaintext bytes and
        // 16-byte blocks, the pad byte is 11 and the length is 16.
        out->setLength(headerTail);
        out->writeByte(static_cast<int>(writer.padCount()));
        out->writeInt(static_cast<int32_t>(end - bodyStart));
        out->setLength(end);
    }
}

void TableCipher::encrypt(const unsigned char* data, int length, const unsigned char* ivSource,
                          int ivSourceLength, OSTKIT::ByteBuffer* out) const {
    process(data, length, out, ivSource, ivSourceLength, -1);
}

void TableCipher::decrypt(const unsigned char* container, int length, const unsigned char* ivSource,
                          int ivSourceLength, OSTKIT::ByteBuffer* out) const {
    const uint32_t size = nonNegative(length);
    OSTKIT::MemoryReader reader(container, size);
    unsigned char magic[kContainerMagicSize];
    if (reader.read(magic, kContainerMagicSize) != static_cast<int>(kContainerMagicSize) ||
        std::memcmp(magic, containerMagic, kContainerMagicSize) != 0) {
        throw new OSTKIT::Exception(-998, "Invalid Magic");
    }
    // The key number is read as unsigned, 0-65535. A negative length read as int becomes a large
    // value and fails the check below.
    const uint32_t keyNumber = static_cast<uint16_t>(reader.readShort());
    const uint32_t padCount = reader.readUnsignedByte();
    const uint32_t cipherLength = static_cast<uint32_t>(reader.readInt());
    // The header reads have succeeded here, so size is at least 12 and this subtraction cannot
    // wrap.
    const uint32_t available = size - kContainerHeaderSize;
    if (cipherLength > available)
        throw new OSTKIT::Exception(0, "Invalid ciphertext length: %u, the container holds %u bytes",
                                    cipherLength, available);

    const uint32_t before = out->length();
    process(container + kContainerHeaderSize, static_cast<int>(cipherLength), out, ivSource, ivSourceLength,
            static_cast<int32_t>(keyNumber));
    // A pad count larger than what this call decrypted is damage: all of it is kept.
    const uint32_t produced = out->length() - before;
    if (padCount > 0 && produced >= padCount)
        out->adjustLength(-static_cast<int32_t>(padCount));
}

bool TableCipher::isContainer(const unsigned char* data, int length) {
    return data != nullptr && length >= static_cast<int>(kContainerHeaderSize) &&
           std::memcmp(data, containerMagic, kContainerMagicSize) == 0;
}

int64_t TableCipher::wholeBlockPlaintextLength(const unsigned char* header, uint32_t containerLength) const {
    const CipherInfo* info = lookupCipher(cipherId_);
    if (info == nullptr || containerLength < kContainerHeaderSize ||
        std::memcmp(header, containerMagic, kContainerMagicSize) != 0) {
        return -1;
    }
    // The same bytes that decrypt reads: the pad count at offset 7 and the big-endian ciphertext
    // length at offsets 8-11. Example: length 32, block size 16 and pad 0 in a 44-byte container
    // give 32.
    const uint32_t padCount = header[7];
    const uint32_t cipherLength = static_cast<uint32_t>(header[8]) << 24 |
                                  static_cast<uint32_t>(header[9]) << 16 |
                                  static_cast<uint32_t>(header[10]) << 8 | header[11];
    // containerLength is at least 12 here, so this subtraction cannot wrap.
    if (padCount != 0 || cipherLength % info->blockSize != 0 ||
        cipherLength > containerLength - kContainerHeaderSize) {
        return -1;
    }
    return cipherLength;
}

// The key and spec are dropped on return; the result is 0 unless the draw or the derivation
// throws.
int TableCipher::makeRandomKeySpec(const unsigned char* iv, int ivLength) const {
    KeyBuffer key;
    pickRandomKey(key.bytes);
    WipedKeySpec keySpec;
    keySpec.spec.set(cipherId_, key.bytes, static_cast<uint8_t>(keySize_), iv,
                     static_cast<uint8_t>(ivLength));
    return 0;
}

}  // namespace corvane
