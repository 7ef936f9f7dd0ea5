// A reader whose data comes in tagged parts: tag() names the current part.
#pragma once

#include <cstdint>

#include "support/reader.h"

namespace corvane {

class TaggedReader : public OSTKIT::Reader {
  public:
    TaggedReader() = default;

    // The tag of the current part; 0 here.
    virtual int32_t tag() { return 0; }
};

}  // namespace corvane
