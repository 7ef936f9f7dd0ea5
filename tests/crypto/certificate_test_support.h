// Helpers shared by the key certificate and transport message tests, written
// independently of the code under test: a builder of certificate files with any
// tags, an independent parser, the message-key derivation computed straight with
// EVP, and a writer that records what it receives.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/writer.h"

namespace certificate_test {

using Bytes = std::vector<unsigned char>;

inline Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Deterministic filler: byte i is (seed + i * 7) mod 256.
inline Bytes pattern(std::size_t size, unsigned seed) {
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<unsigned char>(seed + i * 7);
    return out;
}

inline Bytes testStreamKey(unsigned seed = 11) {
    return pattern(48, seed);
}

inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline Bytes fromHex(const std::string& hex) {
    if (hex == "-")
        return {};
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string toHex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out.empty() ? "-" : out;
}

// The plain (unshifted) content of a certificate file, built field by field.
class CertificateFile {
  public:
    CertificateFile& magic() { return raw(bytesOf("QVRCERT")); }
    CertificateFile& tag(unsigned char t) { return raw(Bytes{t}); }
    CertificateFile& int32(int32_t v) {
        return bigEndian(static_cast<uint64_t>(static_cast<uint32_t>(v)), 4);
    }
    CertificateFile& int64(int64_t v) { return bigEndian(static_cast<uint64_t>(v), 8); }
    CertificateFile& raw(const Bytes& b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    // Tag 0 with the text and its NUL, as the writer stores a name.
    CertificateFile& name(const std::string& text) {
        Bytes b = bytesOf(text);
        b.push_back(0);
        return tag(0).int32(static_cast<int32_t>(b.size())).raw(b);
    }
    CertificateFile& created(int64_t seconds) { return tag(1).int64(seconds); }
    CertificateFile& master(const Bytes& b) { return tag(2).int32(static_cast<int32_t>(b.size())).raw(b); }
    CertificateFile& table(int32_t count, unsigned char width, const Bytes& keys) {
        return tag(3).int32(count).raw(Bytes{width}).raw(keys);
    }
    CertificateFile& end() { return tag(20).magic(); }

    const Bytes& plain() const { return bytes_; }
    // The stored form: byte k raised by key[k mod 48].
    Bytes shifted(const Bytes& streamKey) const { return shift(bytes_, streamKey, +1); }

    static Bytes shift(const Bytes& in, const Bytes& key, int sign) {
        Bytes out(in.size());
        for (std::size_t k = 0; k < in.size(); ++k)
            out[k] = static_cast<unsigned char>(in[k] + sign * key[k % key.size()]);
        return out;
    }

  private:
    CertificateFile& bigEndian(uint64_t v, int size) {
        for (int i = size - 1; i >= 0; --i)
            bytes_.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    Bytes bytes_;
};

// The fields of a certificate, found by an independent reading of its file.
struct ParsedCertificate {
    Bytes name;
    int64_t created = 0;
    Bytes master;
    uint32_t count = 0;
    unsigned width = 0;
    Bytes table;
    // The tags in the order the file holds them.
    Bytes tags;
};

inline ParsedCertificate parseCertificate(const Bytes& stored, const Bytes& streamKey) {
    const Bytes plain = CertificateFile::shift(stored, streamKey, -1);
    std::size_t at = 0;
    auto take = [&](std::size_t n) {
        if (at + n > plain.size())
            throw std::runtime_error("certificate file ends early");
        Bytes out(plain.begin() + static_cast<long>(at), plain.begin() + static_cast<long>(at + n));
        at += n;
        return out;
    };
    auto number = [&](int size) {
        uint64_t v = 0;
        for (unsigned char b : take(static_cast<std::size_t>(size)))
            v = v << 8 | b;
        return v;
    };
    if (take(7) != bytesOf("QVRCERT"))
        throw std::runtime_error("bad opening magic");
    ParsedCertificate parsed;
    for (;;) {
        const unsigned char tag = take(1)[0];
        parsed.tags.push_back(tag);
        if (tag == 20)
            break;
        if (tag == 0) {
            parsed.name = take(number(4));
        } else if (tag == 1) {
            parsed.created = static_cast<int64_t>(number(8));
        } else if (tag == 2) {
            parsed.master = take(number(4));
        } else if (tag == 3) {
            parsed.count = static_cast<uint32_t>(number(4));
            parsed.width = static_cast<unsigned>(number(1));
            parsed.table = take(std::size_t{parsed.count} * parsed.width);
        }
    }
    if (take(7) != bytesOf("QVRCERT"))
        throw std::runtime_error("bad closing magic");
    return parsed;
}

// The message key of key number n, straight from its definition: SHA-512 over n
// (4 bytes, little-endian), the stream key n times, `width` table bytes walked in
// steps of 3 from width x n and wrapping at tableSize, "QVRCERT", created (8 bytes,
// little-endian) and the extra bytes; the first `width` digest bytes.
inline Bytes expectedMessageKey(const ParsedCertificate& c, const Bytes& streamKey, uint32_t n,
                                const Bytes& extra, uint32_t tableSize = 0) {
    Bytes input;
    for (int i = 0; i < 4; ++i)
        input.push_back(static_cast<unsigned char>(n >> (8 * i)));
    for (uint32_t i = 0; i < n; ++i)
        input.insert(input.end(), streamKey.begin(), streamKey.end());
    uint64_t p = uint64_t{c.width} * n;
    for (unsigned i = 0; i < c.width; ++i) {
        if (p >= tableSize)
            p = 0;
        input.push_back(c.table[p]);
        p += 3;
    }
    const Bytes magic = bytesOf("QVRCERT");
    input.insert(input.end(), magic.begin(), magic.end());
    for (int i = 0; i < 8; ++i)
        input.push_back(static_cast<unsigned char>(static_cast<uint64_t>(c.created) >> (8 * i)));
    input.insert(input.end(), extra.begin(), extra.end());
    unsigned char digest[64];
    unsigned int digestLength = 0;
    EVP_Digest(input.data(), input.size(), digest, &digestLength, EVP_sha512(), nullptr);
    return Bytes(digest, digest + c.width);
}

// des-ede3-cbc with padding off, straight through EVP.
inline Bytes tripleDes(const Bytes& key, const Bytes& iv, const Bytes& in, bool encrypt) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_des_ede3_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    Bytes out(in.size() + 16);
    int n = 0;
    int tail = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

// Records everything written to it, and whether it was finished or closed.
class RecordingWriter : public OSTKIT::Writer {
  public:
    void writeByte(int b) override { bytes.push_back(static_cast<unsigned char>(b)); }
    void write(const unsigned char* buf, uint32_t n) override { bytes.insert(bytes.end(), buf, buf + n); }
    void finish() override { finished = true; }
    void close() override { closed = true; }
    bool isFinished() override { return finished; }
    bool isClosed() override { return closed; }

    Bytes bytes;
    bool finished = false;
    bool closed = false;
};

}  // namespace certificate_test
