// The key certificate: the key store of transport encryption. It holds a name, a
// creation time, a master block and a table of keys of equal width, read from a
// certificate file, together with the one cipher context that every transport
// message re-keys.
//
// The certificate file (every byte stored shifted by the 48-byte certificate
// stream key, position k by key[k mod 48]):
//   "QVRCERT", tagged fields, tag 20, "QVRCERT"
//   tag 0 name:          int32 length L, L bytes (the writer stores the text and its NUL)
//   tag 1 created:       int64 seconds since 1970
//   tag 2 master block:  int32 length, the bytes
//   tag 3 key table:     int32 key count, uint8 key width, count x width bytes
// All integers big-endian. The reader takes tags 0 to 3 in any order and any
// number of times (the later field wins) and passes over unknown tag bytes.
//
// The transport message (see transport_message.cpp):
//   uint16 key number n, uint8 IV length (8), the IV, the ciphertext, uint8 pad count
// where the ciphertext is des-ede3-cbc (padding off) of the plaintext and the pad
// count's zero bytes under the message key of n, each byte raised by the keystream
// (the extra bytes, when given, followed by the master block), repeating.
#pragma once

#include <cstdint>
#include <memory>

#include "crypto/cipher_context.h"
#include "support/byte_span.h"
#include "support/mutex.h"
#include "support/writer.h"

namespace corvane {

// The magic that opens and closes every certificate file and enters every message key.
constexpr char kCertificateMagic[] = "QVRCERT";
constexpr uint32_t kCertificateMagicLength = 7;
constexpr uint32_t kCertificateStreamKeyLength = 48;

// Capacity of the key buffer that the transport operations fill (the key room of a KeySpec).
constexpr uint32_t kMessageKeyBufferSize = 128;

// Error codes of the certificate file and the transport message.
constexpr int kInvalidMagicCode = -123;
constexpr int kInvalidKeyNumberCode = -583;
constexpr int kMessageTooShortCode = -584;
constexpr int kPadCountTooLargeCode = -585;
constexpr int kCertificateUnusableCode = -586;
constexpr int kEmptyKeystreamCode = -587;
constexpr int kRandomFailureCode = -588;
constexpr int kDigestFailureCode = -589;

class KeyCertificate {
  public:
    // Reads a certificate file from memory, unshifting it with the configured
    // certificate stream key. Throws EOFException for data that ends early or
    // announces more bytes than it holds, IOException -123 "Invalid magic" for a
    // wrong opening or closing magic; nothing stays allocated after a failure.
    KeyCertificate(const unsigned char* data, uint32_t length);
    // The same with the given 48-byte stream key (a key set other than the configured one).
    KeyCertificate(const unsigned char* data, uint32_t length, const unsigned char* streamKey);

    // A description for write(): the given name, 1000 keys of 24 bytes, no key
    // table and no master block (so it carries no messages). Uses the configured
    // stream key, or the given 48-byte one.
    explicit KeyCertificate(const char* name);
    KeyCertificate(const char* name, const unsigned char* streamKey);

    virtual ~KeyCertificate();
    KeyCertificate(const KeyCertificate&) = delete;
    KeyCertificate& operator=(const KeyCertificate&) = delete;

    // A new certificate read from memory with the configured stream key; null when
    // the object cannot be allocated. Reader failures pass on.
    static KeyCertificate* fromMemory(const unsigned char* data, uint32_t length);

    // Writes a new certificate file to target, shifted by this certificate's stream
    // key: this name, the current time, a fresh 256-byte master block and `count`
    // fresh keys of `width` bytes. The certificate itself does not change. The
    // target is neither finished nor closed. Fails when random bytes cannot be drawn.
    void write(OSTKIT::Writer* target);

    // Sets every field to empty, freeing what the certificate owns.
    void clear();
    // Frees the table, the name and the master block (overwritten first) and sets each to null.
    void releaseFields();

    // --- Transport messages. encrypt and decrypt run one at a time per certificate.

    // Draws a key number n below the key count (below 65,536, the most a message
    // can name) and derives its message key into key (kMessageKeyBufferSize bytes).
    uint32_t pickKey(unsigned char* key, const OSTKIT::ByteSpan* extra);
    // Derives the message key of key number n: the first `width` bytes of key.
    void deriveMessageKey(uint32_t n, unsigned char* key, const OSTKIT::ByteSpan* extra);
    // Writes the whole transport message of data to out (a ByteBuffer accepts the
    // pad count after it has been finished).
    void encrypt(const unsigned char* data, uint32_t length, OSTKIT::Writer* out,
                 const OSTKIT::ByteSpan* extra);
    // Writes the plaintext followed by P zero bytes to out and returns P, which
    // never exceeds what was written; every check passes before anything is written.
    int decrypt(const unsigned char* message, uint32_t length, OSTKIT::Writer* out,
                const OSTKIT::ByteSpan* extra);
    // The same over a caller's buffer; the message length, or the plaintext length.
    // A result that does not fit fails with IOException -101 "Buffer overflow".
    int encryptToBuffer(const unsigned char* data, uint32_t length, unsigned char* buffer, uint32_t capacity,
                        const OSTKIT::ByteSpan* extra);
    int decryptToBuffer(const unsigned char* message, uint32_t length, unsigned char* buffer,
                        uint32_t capacity, const OSTKIT::ByteSpan* extra);

    // --- Read-only views of the fields.
    const unsigned char* table() const { return table_.get(); }
    const unsigned char* master() const { return master_.get(); }
    // The name as stored (null when absent); always followed by a NUL of our own.
    const char* name() const { return reinterpret_cast<const char*>(name_.get()); }
    uint32_t nameLength() const { return nameLength_; }
    int64_t created() const { return created_; }
    uint32_t count() const { return count_; }
    uint32_t tableSize() const { return tableSize_; }
    uint32_t masterLength() const { return masterLength_; }
    uint8_t width() const { return width_; }

  private:
    void setStreamKey(const unsigned char* streamKey);
    void read(const unsigned char* data, uint32_t length);
    void readFields(OSTKIT::Reader& in);
    void describeNew(const char* name);
    // Fails before anything is written when this certificate cannot encrypt.
    void checkCanEncrypt(const OSTKIT::ByteSpan* extra) const;
    void checkKeystream(const OSTKIT::ByteSpan* extra) const;

    std::unique_ptr<unsigned char[]> table_;
    std::unique_ptr<unsigned char[]> master_;
    std::unique_ptr<unsigned char[]> name_;
    int64_t created_ = 0;
    uint32_t count_ = 0;
    uint32_t tableSize_ = 0;
    uint32_t masterLength_ = 0;
    uint8_t width_ = 0;
    CipherContext cipherContext_;

    uint32_t nameLength_ = 0;
    unsigned char streamKey_[kCertificateStreamKeyLength] = {};
    // Held for the whole of each encryption and decryption: they re-key cipherContext_.
    OSTKIT::Mutex transportLock_;
};

// The system's one key certificate, read from the configured key set at start-up.
extern KeyCertificate& g_keyCertificate;

}  // namespace corvane
