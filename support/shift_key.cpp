/*
 * Builds the key either by borrowing the caller's array or by allocating one owned copy of the
 * prefix followed by the key, negated in place when asked; the destructor wipes only that copy.
 */
#include "support/shift_key.h"

#include <cstring>
#include <new>

#include <openssl/crypto.h>

#include "support/exception.h"

namespace OSTKIT {

ShiftKey::ShiftKey(const unsigned char* key, uint32_t keyLength, bool copyKey, bool negate,
                   const ByteSpan* prefix) {
    const uint32_t prefixLength = prefix != nullptr ? prefix->length : 0;
    // Summed in 64 bits so that two lengths near UINT32_MAX cannot wrap past the check.
    const uint64_t total = uint64_t{prefixLength} + keyLength;
    if (total == 0)
        throw new InvalidKeySizeException();
    if (!copyKey && !negate && prefix == nullptr) {
        bytes_ = key;
        length_ = keyLength;
        return;
    }
    if (total > UINT32_MAX) {
        throw new IOException(-101, "Out of Memory allocating %llu bytes",
                              static_cast<unsigned long long>(total));
    }
    // A nothrow new returns null rather than throwing, which is why the test below is needed.
    copy_.reset(new (std::nothrow) unsigned char[total]);
    if (copy_ == nullptr)
        throw new OutOfMemoryError(static_cast<unsigned>(total));
    if (prefixLength != 0)
        std::memcpy(copy_.get(), prefix->data, prefixLength);
    if (keyLength != 0)
        std::memcpy(copy_.get() + prefixLength, key, keyLength);
    if (negate) {
        for (uint64_t i = 0; i < total; ++i)
            copy_[i] = static_cast<unsigned char>(0x100 - copy_[i]);
    }
    bytes_ = copy_.get();
    length_ = static_cast<uint32_t>(total);
}

ShiftKey::~ShiftKey() {
    // The copy may hold key material; it is not left behind in freed memory.
    if (copy_ != nullptr)
        OPENSSL_cleanse(copy_.get(), length_);
}

}  // namespace OSTKIT
