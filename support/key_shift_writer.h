// A filter that adds a repeating key to every byte, modulo 256, on its way to a
// downstream writer. The key position runs over the filter's whole life, so the
// output does not depend on how the input is divided into calls. Finishing,
// closing and the state questions go to the downstream writer, which the filter
// neither owns nor ends; the downstream writer must outlive the filter.
#pragma once

#include <cstdint>

#include "support/byte_span.h"
#include "support/shift_key.h"
#include "support/writer.h"

namespace OSTKIT {

class KeyShiftWriter : public Writer {
  public:
    // The downstream writer never receives more than this many bytes in one call.
    static constexpr uint32_t kChunkSize = 8192;

    // The key in use is prefix (when given) followed by key; with negate every
    // byte of it is negated, so the writer undoes one built with the same key and
    // prefix. The key is borrowed unless copyKey, negate or a prefix is given.
    KeyShiftWriter(Writer* downstream, const unsigned char* key, uint32_t keyLength, bool copyKey,
                   bool negate, const ByteSpan* prefix);

    void writeByte(int b) override;
    void write(const unsigned char* buf, uint32_t n) override;

  private:
    ShiftKey key_;
    // Bytes shifted so far: the key position.
    uint64_t pos_ = 0;
};

}  // namespace OSTKIT
