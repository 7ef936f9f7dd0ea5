// SHA-512 over a list of pieces, computed with OpenSSL's one-shot EVP call on
// the concatenated input: the independent reference of the derivation tests.
#pragma once

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <initializer_list>
#include <vector>

namespace corvane::testing {

using Bytes = std::vector<unsigned char>;

// H((pieces) x times).
inline Bytes sha512Of(std::initializer_list<Bytes> pieces, int times = 1) {
    Bytes input;
    for (int round = 0; round < times; ++round) {
        for (const Bytes& piece : pieces)
            input.insert(input.end(), piece.begin(), piece.end());
    }
    Bytes digest(64);
    unsigned int length = 0;
    EXPECT_EQ(1, EVP_Digest(input.data(), input.size(), digest.data(), &length, EVP_sha512(), nullptr));
    EXPECT_EQ(64u, length);
    return digest;
}

// digest[0], digest[stride], ... (count bytes).
inline Bytes strided(const Bytes& digest, size_t count, size_t stride) {
    Bytes out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = digest[i * stride];
    return out;
}

}  // namespace corvane::testing
