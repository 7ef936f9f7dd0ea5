// The key-table cipher: encrypts a byte array into an encrypted container, and
// back, under one of a fixed table of keys.
//
// Container (integers big-endian):
//   5 bytes  magic 03 0C 01 1A 1A
//   2 bytes  key number n (below the table's count)
//   1 byte   pad count P: zero bytes appended to the plaintext before encryption
//   4 bytes  ciphertext length L (plaintext length + P, a whole number of blocks)
//   L bytes  ciphertext, block padding off, under the key of n and the IV
//            derived from the caller's IV source
// The IV is not stored: decrypting takes the same IV source.
//
// Each key number's key is SHA-512 of key n and its mirror key count - n - 1.
// Every call builds its own cipher context, so calls may run on any number of
// threads at once. A failure leaves what was already appended to out in place.
#pragma once

#include <cstdint>

#include "support/random_source.h"

namespace OSTKIT {
class ByteBuffer;
}

namespace corvane {

constexpr uint32_t kContainerMagicSize = 5;
extern const unsigned char containerMagic[kContainerMagicSize];
constexpr uint32_t kContainerHeaderSize = 12;
// Room for the largest key that deriveKey can give (64 digest bytes, stride 1).
constexpr uint32_t kTableKeyBufferSize = 64;

class TableCipher {
  public:
    // keys: count keys of keySize bytes each, borrowed for the cipher's life.
    TableCipher(int32_t cipherId, const unsigned char* keys, uint8_t keySize, uint32_t count);
    // Cipher id 1 (triple DES).
    TableCipher(const unsigned char* keys, uint8_t keySize, uint32_t count);

    void init(int32_t cipherId, const unsigned char* keys, uint8_t keySize, uint32_t count);

    // Appends a whole container of data to out, under a randomly drawn key
    // number. ivSource may be null only for a cipher without IV.
    void encrypt(const unsigned char* data, int length, const unsigned char* ivSource, int ivSourceLength,
                 OSTKIT::ByteBuffer* out) const;
    // Appends the plaintext of a container to out. Failures: Exception -998
    // "Invalid Magic" (shorter than 5 bytes or another magic), EOFException (the
    // header ends early), Exception 0 "Invalid ciphertext length: ..." (more
    // ciphertext announced than the input holds; nothing is decrypted),
    // Exception 0 "Invalid key number: %u", and the cipher's own exceptions.
    void decrypt(const unsigned char* container, int length, const unsigned char* ivSource,
                 int ivSourceLength, OSTKIT::ByteBuffer* out) const;
    // Encrypts (keyNumber -1: a whole container under a random key) or decrypts
    // (only the ciphertext, under keyNumber) data into out.
    void process(const unsigned char* data, int length, OSTKIT::ByteBuffer* out,
                 const unsigned char* ivSource, int ivSourceLength, int32_t keyNumber) const;

    // Writes the key of number n into the first keySize bytes of key (which holds
    // kTableKeyBufferSize bytes). Exception 0 "Invalid key number: %u" for n at
    // or above count; InvalidKeySizeException when keySize does not fit the cipher.
    void deriveKey(uint32_t n, unsigned char* key) const;
    // Draws a key number, derives its key into key and returns the number.
    uint32_t pickRandomKey(unsigned char* key) const;
    const unsigned char* keyAt(uint32_t i) const { return keys_ + static_cast<uint64_t>(i) * keySize_; }

    // Whether data starts with the magic and holds a whole header.
    static bool isContainer(const unsigned char* data, int length);
    // The number of bytes that decrypt appends for a container of containerLength
    // bytes whose first kContainerHeaderSize bytes are header, when the header
    // alone tells it: the magic, a ciphertext that lies inside the container and
    // is whole blocks of the cipher, and a pad count of 0. Otherwise -1 (decrypt
    // may then fail, or drop pad bytes).
    int64_t wholeBlockPlaintextLength(const unsigned char* header, uint32_t containerLength) const;
    // Draws a key and sets a key spec with it and iv, then drops both; returns 0.
    int makeRandomKeySpec(const unsigned char* iv, int ivLength) const;

    int32_t cipherId() const { return cipherId_; }
    uint32_t keySize() const { return keySize_; }
    uint32_t count() const { return count_; }

  private:
    // InvalidCipherException or InvalidKeySizeException unless keySize is the cipher's key size.
    void checkKeySize() const;

    const unsigned char* keys_;
    uint32_t count_;
    uint32_t keySize_;
    int32_t cipherId_;
};

// The process's key-table cipher: cipher 4 ("aes-256-cbc") over the container key table.
extern TableCipher& g_tableCipher;
// The random source of the key-number draw.
extern OSTKIT::RandomSource& g_keyPickRandom;

}  // namespace corvane
