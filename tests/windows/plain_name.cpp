// plainName() for names stored plain: the first byte of a plain array is not
// the scrambled marker 0, and the program's own plainName() hands such an array
// back unchanged. This stands in for it where OpenSSL, which unscrambling
// needs, is not linked.
#include "crypto/string_scrambler.h"

namespace corvane {

const char* plainName(StoredName& name) {
    return reinterpret_cast<const char*>(name.bytes);
}

}  // namespace corvane
