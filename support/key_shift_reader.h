// A filter that subtracts a repeating key from every byte, modulo 256, as it is
// read from an upstream reader: the inverse of a KeyShiftWriter with the same
// key. The key position runs over the filter's whole life, skipped bytes
// included, so the result does not depend on how reads are divided. Closing the
// filter leaves the upstream reader open; the filter cannot rewind. The upstream
// reader must outlive the filter.
#pragma once

#include <cstdint>

#include "support/reader.h"
#include "support/shift_key.h"

namespace OSTKIT {

class KeyShiftReader : public Reader {
  public:
    // The key is copied when copyKey is set, else borrowed.
    KeyShiftReader(Reader* source, const unsigned char* key, uint32_t keyLength, bool copyKey);

    // The end of the data (-1) leaves the key position where it is.
    int readByte() override;
    // Unshifts in place the bytes that the upstream read stored.
    int read(unsigned char* buf, int n) override;

  private:
    ShiftKey key_;
    // Bytes unshifted so far: the key position.
    uint64_t pos_ = 0;
};

}  // namespace OSTKIT
