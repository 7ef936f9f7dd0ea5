// The cipher reader over arbitrary upstream bytes, for every cipher of the
// table, with upstream reads cut short and an upstream that may fail at its end.
// Each input is read twice on the same cipher context: the second reading must
// give the same plaintext, whatever the first left behind.
//
// Input: the cipher id (low bits), the upstream's largest read less one, the
// caller's read-size seed, then the ciphertext. Bit 7 of the first byte makes
// the upstream throw at its end instead of reporting it.
#include <cstdio>

#include "crypto/cipher_context.h"
#include "crypto/cipher_key_record.h"
#include "crypto/cipher_reader.h"
#include "crypto/cipher_table.h"
#include "crypto/cipher_writer.h"
#include "fuzz/fuzz_target.h"
#include "support/byte_buffer.h"
#include "support/exception.h"

namespace corvane::fuzz {
namespace {

constexpr uint8_t kFailAtEnd = 0x80;
constexpr int kUpstreamFailureCode = -7777;

// Serves its bytes at most `chunk` at a time; at the end reports -1 or throws.
class ChoppedReader : public OSTKIT::Reader {
  public:
    ChoppedReader(const uint8_t* data, size_t size, int chunk, bool failAtEnd)
        : data_(data), size_(size), chunk_(chunk), failAtEnd_(failAtEnd) {}
    int readByte() override {
        unsigned char b;
        return read(&b, 1) == 1 ? b : -1;
    }
    int read(unsigned char* buf, int n) override {
        if (n < 1)
            return 0;
        if (pos_ == size_) {
            if (failAtEnd_)
                throw new OSTKIT::IOException(kUpstreamFailureCode, "upstream failed");
            return -1;
        }
        size_t count = static_cast<size_t>(n < chunk_ ? n : chunk_);
        if (count > size_ - pos_)
            count = size_ - pos_;
        for (size_t i = 0; i < count; ++i)
            buf[i] = data_[pos_ + i];
        pos_ += count;
        return static_cast<int>(count);
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    int chunk_;
    bool failAtEnd_;
};

KeySpec specFor(int cipherId) {
    const CipherInfo* info = lookupCipher(cipherId);
    unsigned char key[64];
    unsigned char iv[16];
    for (unsigned i = 0; i < sizeof key; ++i)
        key[i] = static_cast<unsigned char>(i * 13 + 5);
    for (unsigned i = 0; i < sizeof iv; ++i)
        iv[i] = static_cast<unsigned char>(i * 29 + 3);
    KeySpec spec;
    spec.set(cipherId, key, info->keySize, info->ivSize != 0 ? iv : nullptr, info->ivSize);
    return spec;
}

// Reads to the end in reads whose sizes come from seed; the upstream's failure,
// when it is asked for, must arrive and end the reading.
Bytes readAll(CipherContext& context, const KeySpec& spec, const uint8_t* data, size_t size, int chunk,
              bool failAtEnd, uint32_t seed) {
    ChoppedReader upstream(data, size, chunk, failAtEnd);
    CipherReader reader(&context, &upstream, &spec);
    Bytes plain;
    unsigned char piece[300];
    bool failed = false;
    try {
        for (;;) {
            seed = seed * 1103515245u + 12345u;
            const int n = static_cast<int>((seed >> 16) % sizeof piece);
            const int got = n == 0 ? reader.readByte() : reader.read(piece, n);
            if (n == 0) {
                if (got < -1 || got > 255)
                    fail("readByte gave %d", got);
                if (got >= 0)
                    plain.push_back(static_cast<uint8_t>(got));
            } else if (got > n || got < -1 || got == 0) {
                fail("read of %d gave %d", n, got);
            } else if (got > 0) {
                plain.insert(plain.end(), piece, piece + got);
            }
            if (got == -1)
                break;
            if (plain.size() > size)
                fail("%zu bytes of plaintext from %zu of ciphertext", plain.size(), size);
        }
    } catch (OSTKIT::Exception* e) {
        expectFailure(e, {kUpstreamFailureCode});
        failed = true;
    }
    if (failAtEnd && !failed)
        fail("the upstream's failure was lost");
    reader.close();
    return plain;
}

Bytes encryptedBy(int cipherId, size_t length) {
    const KeySpec spec = specFor(cipherId);
    CipherContext context;
    OSTKIT::ByteBuffer out(0);
    Bytes plain(length);
    for (size_t i = 0; i < length; ++i)
        plain[i] = static_cast<uint8_t>(i);
    CipherWriter writer(&context, &out, &spec, 1, 0);
    writer.write(plain.data(), static_cast<uint32_t>(plain.size()));
    writer.finish();
    return Bytes(out.data(), out.data() + out.length());
}

}  // namespace

std::vector<Bytes> seeds() {
    std::vector<Bytes> seeds;
    for (int id = 1; id <= kCipherCount; ++id) {
        for (size_t length : {1, 16, 100}) {
            Bytes input = {static_cast<uint8_t>(id - 1), static_cast<uint8_t>(length * 3), 0x21};
            const Bytes ciphertext = encryptedBy(id, length);
            input.insert(input.end(), ciphertext.begin(), ciphertext.end());
            seeds.push_back(input);
        }
    }
    return seeds;
}

}  // namespace corvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvane::fuzz;
    InputCursor input(data, size);
    const uint8_t first = input.takeByte();
    const int cipherId = (first & 0x7f) % corvane::kCipherCount + 1;
    const bool failAtEnd = (first & kFailAtEnd) != 0;
    const int chunk = input.takeByte() + 1;
    const uint32_t seed = input.takeByte();

    const corvane::KeySpec spec = specFor(cipherId);
    corvane::CipherContext context;
    const Bytes once = readAll(context, spec, input.rest(), input.restSize(), chunk, failAtEnd, seed);
    // A failing upstream loses the bytes of the read that meets the failure, so
    // that reading is repeated with the same read sizes; a complete one with others.
    const uint32_t againSeed = failAtEnd ? seed : seed + 1;
    const Bytes again = readAll(context, spec, input.rest(), input.restSize(), chunk, failAtEnd, againSeed);
    if (once != again)
        fail("a second reading on the same context gave %zu bytes, the first %zu", again.size(), once.size());
    const uint32_t block = corvane::lookupCipher(cipherId)->blockSize;
    if (!failAtEnd && once.size() % block != 0)
        fail("%zu bytes of plaintext are not whole blocks of %u", once.size(), block);
    return 0;
}
