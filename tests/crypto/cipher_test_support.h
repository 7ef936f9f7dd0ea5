// Shared pieces of the cipher-layer tests: an independent reference cipher
// over OpenSSL's EVP API, recording streams and exception capture.
#pragma once

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "crypto/cipher_key_record.h"
#include "support/exception.h"
#include "support/reader.h"
#include "support/writer.h"
#include "tests/common/thrown_by.h"

namespace corvane::testing {

using Bytes = std::vector<unsigned char>;

struct CipherParams {
    // Expected properties of one cipher id, used to build keys and IVs and to check the table.
    int id;
    const char* name;
    uint32_t blockSize;
    uint32_t keySize;
    uint32_t ivSize;
};

// Entries are in id order, so kAllCiphers[id - 1] is the entry for id; the ECB ciphers have ivSize
// 0.
inline const CipherParams kAllCiphers[] = {
    {1, "des-ede3-cbc", 8, 24, 8},  {2, "aes-128-cbc", 16, 16, 16}, {3, "aes-128-ecb", 16, 16, 0},
    {4, "aes-256-cbc", 16, 32, 16}, {5, "aes-256-ecb", 16, 32, 0},
};

// Deterministic bytes: seed, seed + step, seed + 2 * step, ...
inline Bytes pattern(size_t n, unsigned seed, unsigned step = 7) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(seed + step * i);
    return out;
}

inline KeySpec makeSpec(const CipherParams& cipher, unsigned seed = 1) {
    // Key and IV use different seeds and steps (seed with step 7, seed + 100 with step 3), so the
    // key pattern and the IV pattern differ.
    Bytes key = pattern(cipher.keySize, seed);
    Bytes iv = pattern(cipher.ivSize, seed + 100, 3);
    KeySpec spec;
    // Ciphers without an IV get a null pointer and length 0.
    spec.set(cipher.id, key.data(), static_cast<uint8_t>(key.size()), cipher.ivSize ? iv.data() : nullptr,
             static_cast<uint8_t>(iv.size()));
    return spec;
}

// The cipher applied by EVP directly, padding off; data must be whole blocks.
inline Bytes evpCrypt(const char* name, const KeySpec& spec, const Bytes& data, bool encrypt) {
    // EVP_CIPHER_CTX_free runs on every return path through the unique_ptr deleter.
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const EVP_CIPHER* cipher = EVP_get_cipherbyname(name);
    EXPECT_NE(nullptr, cipher);
    EXPECT_EQ(1, EVP_CipherInit_ex(ctx.get(), cipher, nullptr, spec.key, spec.iv, encrypt ? 1 : 0));
    // With padding off, the output is as long as the input, and input that is not whole blocks
    // makes EVP_CipherFinal_ex fail.
    EXPECT_EQ(1, EVP_CIPHER_CTX_set_padding(ctx.get(), 0));
    // 32 spare bytes leave room for anything the final call writes.
    Bytes out(data.size() + 32);
    int n = 0;
    int total = 0;
    EXPECT_EQ(1, EVP_CipherUpdate(ctx.get(), out.data(), &n, data.data(), static_cast<int>(data.size())));
    total = n;
    EXPECT_EQ(1, EVP_CipherFinal_ex(ctx.get(), out.data() + total, &n));
    total += n;
    out.resize(total);
    return out;
}

// Collects what it receives and records every call.
class RecordingWriter : public OSTKIT::Writer {
  public:
    // Keeps only the low 8 bits, so writeByte(0x1FF) stores 0xFF.
    void writeByte(int b) override { bytes.push_back(static_cast<unsigned char>(b)); }
    void write(const unsigned char* buf, uint32_t n) override {
        // Each write's size is recorded so tests can check that output leaves in whole blocks.
        writes.push_back(n);
        bytes.insert(bytes.end(), buf, buf + n);
    }
    void finish() override { ++finishes; }
    void close() override { ++closes; }

    Bytes bytes;
    std::vector<uint32_t> writes;
    int finishes = 0;
    int closes = 0;
};

// Reads a byte array in pieces of at most maxPiece bytes; counts closes.
class PieceReader : public OSTKIT::Reader {
  public:
    explicit PieceReader(Bytes data, int maxPiece = 1 << 30) : data_(std::move(data)), maxPiece_(maxPiece) {}
    int read(unsigned char* buf, int n) override {
        // A request of less than one byte returns 0 before the end check, so a zero-length read
        // gives 0 even when the data is used up.
        if (n < 1)
            return 0;
        if (pos_ == data_.size())
            return -1;
        // Takes the smallest of the request, the piece limit and what remains.
        size_t take =
            std::min<size_t>({static_cast<size_t>(n), static_cast<size_t>(maxPiece_), data_.size() - pos_});
        std::copy(data_.begin() + pos_, data_.begin() + pos_ + take, buf);
        pos_ += take;
        return static_cast<int>(take);
    }
    int readByte() override {
        unsigned char b;
        // Returns the byte as 0..255, or -1 at the end.
        return read(&b, 1) == 1 ? b : -1;
    }
    void close() override {
        ++closes;
        // Counts the close, then lets the base Reader close as usual.
        Reader::close();
    }
    int closes = 0;

  private:
    Bytes data_;
    size_t pos_ = 0;
    int maxPiece_;
};

}  // namespace corvane::testing
