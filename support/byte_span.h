// A run of caller-owned bytes. An absent span is a null pointer to a ByteSpan;
// a present span of length 0 acts as none.
#pragma once

#include <cstdint>

namespace OSTKIT {

struct ByteSpan {
    const unsigned char* data;
    uint32_t length;
};

}  // namespace OSTKIT
