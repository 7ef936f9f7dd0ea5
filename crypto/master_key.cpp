/*
 * Derives a master key's fields by chained SHA-512 over a user secret, a salt (or the pepper) and
 * the pepper, and every later operation only reads those fields. Inputs are lists of Piece records
 * that feed hands to a Sha512Digest, joining short pieces when a round repeats. The constructor
 * computes t, hash0_, hash1_, hash2_, u and v in that order, each from earlier ones, then picks
 * keyId_ from u and nonce_ from v. The first byte of hash0_ fixes repeatCount, the round count of
 * the AES and triple-DES key digests and of digest. Temporaries sit in DigestBuffer objects,
 * zeroed when they leave scope.
 */
#include "crypto/master_key.h"

#include <openssl/crypto.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "crypto/digest_bytes.h"
#include "crypto/pepper.h"
#include "crypto/repeated_feed.h"
#include "crypto/sha512_digest.h"
#include "crypto/table_cipher.h"

namespace corvane {

namespace {

// One piece of a digest's input; a null pointer is fed as nothing.
struct Piece {
    const unsigned char* data;
    std::size_t length;
};

Piece pepperPiece() {
    return {masterKeyPepper(), kMasterKeyPepperSize};
}

Piece hashPiece(const unsigned char* hash) {
    return {hash, kSha512Size};
}

Piece bytesPiece(const unsigned char* data, int length) {
    // A zero or negative length becomes an empty piece, so bytesPiece(p, -5) feeds nothing.
    return {data, length > 0 ? static_cast<std::size_t>(length) : 0};
}

// Rounds of up to this many bytes are joined into one piece before they are fed.
constexpr std::size_t kJoinedRoundLimit = 1024;

// roundLength counts only non-null pieces. Example: pieces of 64, 20 and 64 bytes make a 148-byte
// round, so ten rounds take the joined path; one round, or a round over 1024 bytes, takes the
// plain loop, and times of 0 or less feeds nothing.
void feed(Sha512Digest& sha, std::initializer_list<Piece> pieces, int times) {
    std::size_t roundLength = 0;
    for (const Piece& piece : pieces)
        roundLength += piece.data != nullptr ? piece.length : 0;
    if (times > 1 && roundLength <= kJoinedRoundLimit) {
        // The same bytes in fewer update calls: the pieces joined, many rounds per call.
        unsigned char round[kJoinedRoundLimit];
        std::size_t joined = 0;
        for (const Piece& piece : pieces) {
            if (piece.data != nullptr && piece.length > 0) {
                std::memcpy(round + joined, piece.data, piece.length);
                joined += piece.length;
            }
        }
        feedRepeated(round, joined, static_cast<std::uint64_t>(times),
                     [&](const unsigned char* bytes, std::size_t length) { sha.update(bytes, length); });
        // The joined round can hold the secret and pepper, so it is overwritten before the stack
        // frame is left.
        OPENSSL_cleanse(round, joined);
        return;
    }
    for (int round = 0; round < times; ++round) {
        for (const Piece& piece : pieces)
            sha.update(piece.data, piece.length);
    }
}

// H((pieces) x times) into digest.
void hashRepeated(std::initializer_list<Piece> pieces, int times, unsigned char* digest) {
    Sha512Digest sha;
    feed(sha, pieces, times);
    sha.finish(digest);
}

// H(pieces) into digest.
void hashOnce(std::initializer_list<Piece> pieces, unsigned char* digest) {
    hashRepeated(pieces, 1, digest);
}

// A 64-byte digest buffer that is overwritten with zeros when it goes away.
struct DigestBuffer {
    unsigned char bytes[kSha512Size] = {};
    DigestBuffer() = default;
    DigestBuffer(const DigestBuffer&) = delete;
    DigestBuffer& operator=(const DigestBuffer&) = delete;
    ~DigestBuffer() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

}  // namespace

MasterKey::MasterKey(const unsigned char* secret, int secretLength, const unsigned char* salt,
                     int saltLength) {
    const Piece s = salt != nullptr ? bytesPiece(salt, saltLength) : pepperPiece();
    const Piece k = bytesPiece(secret, secretLength);
    const Piece p = pepperPiece();
    DigestBuffer t;
    DigestBuffer u;
    DigestBuffer v;
    try {
        hashRepeated({s, k, p}, 10, t.bytes);
        // The round count comes from t itself: t[0] of 0 gives 1 round, 42 gives 43, 255 gives
        // 256.
        hashRepeated({s, hashPiece(t.bytes), p}, t.bytes[0] + 1, hash0_);
        hashOnce({p, s, k, hashPiece(hash0_)}, hash1_);
        hashOnce({p, k, hashPiece(hash0_), s, hashPiece(hash1_), p}, hash2_);
        hashOnce({p, hashPiece(t.bytes), p, hashPiece(hash0_), hashPiece(hash1_), s, hashPiece(hash2_)},
                 u.bytes);
        hashOnce({p, hashPiece(u.bytes), hashPiece(t.bytes), p, hashPiece(hash0_), hashPiece(hash1_), s,
                  hashPiece(hash2_), hashPiece(u.bytes)},
                 v.bytes);
    } catch (...) {
        // No destructor runs for a key that was never made: wipe what was derived.
        wipe();
        throw;
    }
    // keyId_ and nonce_ are set only after every digest succeeded; 8 bytes at stride 8 and 16 at
    // stride 4 each draw on the whole 64-byte digest.
    pickStrided(keyId_, u.bytes, kKeyIdSize, 8);
    pickStrided(nonce_, v.bytes, kNonceSize, 4);
}

MasterKey::~MasterKey() {
    wipe();
}

void MasterKey::wipe() {
    OPENSSL_cleanse(nonce_, sizeof nonce_);
    OPENSSL_cleanse(keyId_, sizeof keyId_);
    OPENSSL_cleanse(hash1_, sizeof hash1_);
    OPENSSL_cleanse(hash2_, sizeof hash2_);
    OPENSSL_cleanse(hash0_, sizeof hash0_);
}

void MasterKey::deriveAes128KeyIv(unsigned char* keyOut, const unsigned char* data, int dataLength,
                                  unsigned char* ivOut) const {
    deriveAesKeyIv(keyOut, 16, 4, data, dataLength, ivOut);
}

void MasterKey::deriveAes256KeyIv(unsigned char* keyOut, const unsigned char* data, int dataLength,
                                  unsigned char* ivOut) const {
    deriveAesKeyIv(keyOut, 32, 2, data, dataLength, ivOut);
}

void MasterKey::deriveAesKeyIv(unsigned char* keyOut, int keyLength, int keyStride, const unsigned char* data,
                               int dataLength, unsigned char* ivOut) const {
    const Piece p = pepperPiece();
    DigestBuffer d;
    // The key digest depends only on the key's own fields, so one key serves all data; the key is
    // picked before d is reused for the IV digest over nonce and data.
    hashRepeated({p, hashPiece(hash1_), p, hashPiece(hash2_)}, repeatCount(), d.bytes);
    pickStrided(keyOut, d.bytes, keyLength, keyStride);
    hashOnce({p, {nonce_, kNonceSize}, bytesPiece(data, dataLength)}, d.bytes);
    pickStrided(ivOut, d.bytes, 16, 4);
}

void MasterKey::deriveTripleDesKeyIv(unsigned char* keyOut, const unsigned char* data, int dataLength,
                                     unsigned char* iv) const {
    const Piece p = pepperPiece();
    DigestBuffer d;
    // The IV input is read before anything is written.
    hashOnce({p, {iv, 4}, bytesPiece(data, dataLength)}, d.bytes);
    DigestBuffer keyDigest;
    // The key comes from the key fields alone, as for AES but in another order; the IV comes from
    // the separate digest above over the 4 IV bytes and data.
    hashRepeated({p, hashPiece(hash1_), hashPiece(hash2_), p}, repeatCount(), keyDigest.bytes);
    pickStrided(keyOut, keyDigest.bytes, 24, 2);
    pickStrided(iv, d.bytes, 8, 8);
}

void MasterKey::digest(const unsigned char* data, int dataLength, const unsigned char* salt, int saltLength,
                       unsigned char* out, uint32_t outLength) const {
    const Piece s = salt != nullptr ? bytesPiece(salt, saltLength) : pepperPiece();
    const Piece p = pepperPiece();
    DigestBuffer d;
    {
        Sha512Digest sha;
        feed(sha, {bytesPiece(data, dataLength)}, 1);
        // Data enters once, ahead of the repeated keyed block, all within one digest; expandDigest
        // then yields exactly outLength bytes from its 64-byte result.
        feed(sha, {p, hashPiece(hash2_), s, hashPiece(hash1_)}, repeatCount());
        sha.finish(d.bytes);
    }
    expandDigest(d.bytes, out, outLength);
}

void MasterKey::applyKeystream(unsigned char* data, uint32_t length, int64_t counter, bool encrypt) const {
    const uint64_t bits = static_cast<uint64_t>(counter);
    unsigned char counterBytes[8];
    for (int i = 0; i < 8; ++i)
        counterBytes[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    // Counter bytes are big-endian. For byte k, bit k mod 64 of the counter chooses hash1_ (set)
    // or hash2_ (clear) at that index, plus counter byte k mod 8. Example: counter 1, k = 0: bit 0
    // is set and counter byte 0 is 0, so the shift is hash1_[0]; k = 7: bit 7 is clear, so
    // hash2_[7] + 1. Shifts repeat every 64 bytes, and subtracting them mod 256 undoes adding.
    for (uint32_t k = 0; k < length; ++k) {
        const uint32_t j = k % 64;
        const unsigned char hashByte = ((bits >> j) & 1) != 0 ? hash1_[j] : hash2_[j];
        const unsigned char shift = static_cast<unsigned char>(counterBytes[k % 8] + hashByte);
        data[k] = static_cast<unsigned char>(encrypt ? data[k] + shift : data[k] - shift);
    }
}

void MasterKey::encryptWithTable(const unsigned char* data, int length, const unsigned char* ivSource,
                                 int ivSourceLength, OSTKIT::ByteBuffer* out) const {
    // A null source means the key's 16-byte nonce; decryptWithTable makes the same choice so both
    // directions agree.
    if (ivSource == nullptr) {
        ivSource = nonce_;
        ivSourceLength = kNonceSize;
    }
    g_tableCipher.encrypt(data, length, ivSource, ivSourceLength, out);
}

void MasterKey::decryptWithTable(const unsigned char* container, int length, const unsigned char* ivSource,
                                 int ivSourceLength, OSTKIT::ByteBuffer* out) const {
    if (ivSource == nullptr) {
        ivSource = nonce_;
        ivSourceLength = kNonceSize;
    }
    g_tableCipher.decrypt(container, length, ivSource, ivSourceLength, out);
}

}  // namespace corvane
