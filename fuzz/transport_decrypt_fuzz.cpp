// Transport decryption under the development key certificate, with and without
// extra bytes, as the transport natives run it: into a pooled byte buffer.
//
// Input: one control byte; when its low bit is set, a length byte and that many
// extra bytes follow; the rest is the message.
#include "crypto/key_certificate.h"
#include "fuzz/fuzz_target.h"
#include "support/byte_span.h"
#include "support/exception.h"
#include "support/pooled_byte_buffer.h"

namespace corvane::fuzz {
namespace {

constexpr uint8_t kWithExtra = 1;

// The bytes of one message as the target takes them.
Bytes framed(const Bytes& message, const Bytes* extra) {
    Bytes input;
    if (extra == nullptr) {
        input.push_back(0);
    } else {
        input.push_back(kWithExtra);
        input.push_back(static_cast<uint8_t>(extra->size()));
        input.insert(input.end(), extra->begin(), extra->end());
    }
    input.insert(input.end(), message.begin(), message.end());
    return input;
}

Bytes encrypted(const Bytes& plain, const Bytes* extra) {
    OSTKIT::PooledByteBuffer out;
    const OSTKIT::ByteSpan span{extra != nullptr ? extra->data() : nullptr,
                                extra != nullptr ? static_cast<uint32_t>(extra->size()) : 0};
    g_keyCertificate.encrypt(plain.data(), static_cast<uint32_t>(plain.size()), out.get(),
                             extra != nullptr ? &span : nullptr);
    return Bytes(out->data(), out->data() + out->length());
}

}  // namespace

std::vector<Bytes> seeds() {
    std::vector<Bytes> seeds;
    const Bytes extra = {'r', 'e', 'c', 'i', 'p', 'i', 'e', 'n', 't'};
    for (size_t length : {0, 1, 8, 9, 64, 300}) {
        Bytes plain(length);
        for (size_t i = 0; i < length; ++i)
            plain[i] = static_cast<uint8_t>(i * 7 + 1);
        seeds.push_back(framed(encrypted(plain, nullptr), nullptr));
        seeds.push_back(framed(encrypted(plain, &extra), &extra));
    }
    return seeds;
}

}  // namespace corvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvane::fuzz;
    InputCursor input(data, size);
    OSTKIT::ByteSpan extra{nullptr, 0};
    const bool withExtra = (input.takeByte() & kWithExtra) != 0;
    if (withExtra) {
        size_t taken = 0;
        extra.data = input.take(input.takeByte(), &taken);
        extra.length = static_cast<uint32_t>(taken);
    }
    const uint32_t length = static_cast<uint32_t>(input.restSize());

    OSTKIT::PooledByteBuffer out;
    try {
        const int padCount =
            corvane::g_keyCertificate.decrypt(input.rest(), length, out.get(), withExtra ? &extra : nullptr);
        // Everything but the key number, the IV length, the 8-byte IV and the pad
        // count is ciphertext; it comes out completed to whole blocks.
        const uint32_t ciphertext = length - 12;
        if (out->length() != (ciphertext + 7) / 8 * 8)
            fail("%u bytes decrypted from %u bytes of ciphertext", out->length(), ciphertext);
        if (padCount < 0 || static_cast<uint32_t>(padCount) > out->length())
            fail("pad count %d for %u bytes", padCount, out->length());
    } catch (OSTKIT::Exception* e) {
        // Too short, a key number the certificate lacks, a pad count beyond the
        // data, or an IV that is not 8 bytes long.
        expectFailure(e, {corvane::kMessageTooShortCode, corvane::kInvalidKeyNumberCode,
                          corvane::kPadCountTooLargeCode, -1001});
        if (out->length() != 0)
            fail("a refused message wrote %u bytes", out->length());
    }
    return 0;
}
