// One SHA-512 computation fed piece by piece. The hashing state is wiped when
// the object goes away. Any OpenSSL failure (no memory for the context, no
// SHA-512 implementation) throws OSTKIT::Exception with code -589: a digest is
// never handed out from a computation that did not complete.
#pragma once

#include <cstddef>
#include <cstdint>

struct evp_md_ctx_st;

namespace corvane {

constexpr uint32_t kSha512Size = 64;

class Sha512Digest {
  public:
    Sha512Digest();
    ~Sha512Digest();
    Sha512Digest(const Sha512Digest&) = delete;
    Sha512Digest& operator=(const Sha512Digest&) = delete;

    // Feeds length bytes; a null pointer or a length of 0 feeds nothing.
    Sha512Digest& update(const void* data, std::size_t length);
    // Writes the 64-byte digest; the object must not be fed afterwards.
    void finish(unsigned char* digest);

  private:
    evp_md_ctx_st* context_;
};

}  // namespace corvane
