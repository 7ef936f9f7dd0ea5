// The master key that the container and sealed-data targets decrypt under, and
// the way both take their optional second input (an IV source or a salt).
#pragma once

#include "crypto/master_key.h"
#include "fuzz/fuzz_target.h"

namespace corvane::fuzz {

// One master key for the whole run, made from a fixed secret.
inline const MasterKey& fuzzMasterKey() {
    static const unsigned char secret[] = "fuzzing secret";
    static const MasterKey key(secret, sizeof secret - 1, nullptr, 0);
    return key;
}

// The bytes a target passes as IV source or salt: absent (the key's nonce
// serves) when the control byte's low bit is clear.
struct OptionalBytes {
    const uint8_t* data = nullptr;
    int length = 0;
};

// Input: a control byte; when its low bit is set, a length byte and that many
// bytes follow. The rest is the data.
inline OptionalBytes takeOptional(InputCursor& input) {
    OptionalBytes taken;
    if ((input.takeByte() & 1) != 0) {
        size_t n = 0;
        taken.data = input.take(input.takeByte(), &n);
        taken.length = static_cast<int>(n);
    }
    return taken;
}

inline Bytes withOptional(const Bytes* optional, const Bytes& data) {
    Bytes input;
    if (optional == nullptr) {
        input.push_back(0);
    } else {
        input.push_back(1);
        input.push_back(static_cast<uint8_t>(optional->size()));
        input.insert(input.end(), optional->begin(), optional->end());
    }
    input.insert(input.end(), data.begin(), data.end());
    return input;
}

inline Bytes counting(size_t length) {
    Bytes out(length);
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<uint8_t>(i * 11 + 2);
    return out;
}

}  // namespace corvane::fuzz
