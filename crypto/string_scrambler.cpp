// The scrambling formula and its key derivation. Nothing here touches the
// embedded key set, so host tools can build this file on its own.
#include "crypto/string_scrambler.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>

#include "support/exception.h"

namespace corvane {

namespace {

constexpr const char* kOutputTooSmall = "Output buffer is not big enough.";

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

StringScrambler::StringScrambler(const unsigned char* preparedSeedA, uint32_t seedALength,
                                 const unsigned char* seed, uint32_t seedLength) {
    setKey(preparedSeedA, seedALength, seed, seedLength);
}

StringScrambler::~StringScrambler() = default;

void StringScrambler::setKey(const unsigned char* preparedSeedA, uint32_t seedALength,
                             const unsigned char* seed, uint32_t seedLength) {
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    unsigned int digestLength = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha512(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), preparedSeedA, seedALength) != 1 ||
        EVP_DigestUpdate(context.get(), seed, seedLength) != 1 ||
        EVP_DigestFinal_ex(context.get(), key_, &digestLength) != 1 || digestLength != kScramblerKeySize) {
        throw new OSTKIT::Exception(0, "SHA-512 of the scrambler seeds failed");
    }
}

uint32_t StringScrambler::scramble(const char* text, unsigned char* output, uint32_t capacity) const {
    const std::size_t length = std::strlen(text);
    if (length >= capacity)
        throw new OSTKIT::Exception(0, "%s", kOutputTooSmall);
    output[0] = 0;
    for (std::size_t i = 0; i < length; ++i) {
        output[1 + i] =
            static_cast<unsigned char>(key_[i % kScramblerKeySize] + static_cast<unsigned char>(text[i]) + i);
    }
    return static_cast<uint32_t>(length + 1);
}

unsigned char* StringScrambler::unscrambleInPlace(unsigned char* stored, uint32_t size) const {
    // An empty array holds nothing, not even a terminator: leave it alone.
    if (size == 0 || stored[0] != 0)
        return stored;
    // Each step reads the byte to its right, which is still scrambled.
    for (uint32_t i = 0; i + 1 < size; ++i)
        stored[i] = static_cast<unsigned char>(stored[i + 1] - key_[i % kScramblerKeySize] - i);
    stored[size - 1] = 0;
    return stored;
}

char* StringScrambler::unscrambleTo(const unsigned char* stored, uint32_t size, char* output,
                                    uint32_t capacity) const {
    // Even an empty array needs room for the terminator.
    if (capacity < size || capacity == 0)
        throw new OSTKIT::Exception(0, "%s", kOutputTooSmall);
    if (size == 0) {
        output[0] = 0;
        return output;
    }
    for (uint32_t i = 0; i + 1 < size; ++i)
        output[i] = static_cast<char>(stored[i + 1] - key_[i % kScramblerKeySize] - i);
    output[size - 1] = 0;
    return &output[size - 1];
}

void prepareScramblerSeed(unsigned char* seed, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i)
        seed[i] = static_cast<unsigned char>(seed[i] | (i + 1));
}

}  // namespace corvane
