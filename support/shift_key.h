// The repeating key of the key-shift filters: either the caller's array,
// borrowed, or a prepared copy that the key owns (an optional prefix in front,
// optionally negated modulo 256 so that adding it subtracts the original).
#pragma once

#include <cstdint>
#include <memory>

#include "support/byte_span.h"

namespace OSTKIT {

class ShiftKey {
  public:
    // Borrows key unless copyKey, negate or a prefix asks for a copy. A borrowed
    // key must stay alive and unchanged while this object lives. Throws
    // InvalidKeySizeException when the prepared key would be empty.
    ShiftKey(const unsigned char* key, uint32_t keyLength, bool copyKey, bool negate, const ByteSpan* prefix);
    ~ShiftKey();
    ShiftKey(const ShiftKey&) = delete;
    ShiftKey& operator=(const ShiftKey&) = delete;

    // The key byte for stream byte number position.
    unsigned char byteAt(uint64_t position) const { return bytes_[position % length_]; }
    const unsigned char* bytes() const { return bytes_; }
    uint32_t length() const { return length_; }

  private:
    std::unique_ptr<unsigned char[]> copy_;
    const unsigned char* bytes_ = nullptr;
    uint32_t length_ = 0;
};

}  // namespace OSTKIT
