// The input side of the cipher layer: a Reader that decrypts what it pulls
// from an upstream Reader through a cipher context armed on its read chain.
#pragma once

#include <exception>

#include "support/reader.h"

namespace corvane {

class CipherContext;
struct KeySpec;

// A reader without a source that produces nothing: read and readByte answer -1
// and close leaves it open. The base of the cipher readers.
class CipherReaderBase : public OSTKIT::Reader {
  public:
    CipherReaderBase() = default;

    // One byte through the virtual read: 0 to 255, or -1.
    int readByte() override;
    int read(unsigned char* buf, int n) override;
    void close() override;
};

class CipherReader : public CipherReaderBase {
  public:
    // Arms the context for decryption on its read side with the spec, which is
    // read only here. Throws what CipherContext::init throws. Neither upstream
    // nor the context is owned.
    CipherReader(CipherContext* context, OSTKIT::Reader* upstream, const KeySpec* spec);

    // The next plaintext byte (0 to 255), or -1.
    int readByte() override;
    // Up to n plaintext bytes; 0 when n < 1. At the end of the upstream data,
    // or on any failure of the chain, prints "Result was %d" with the chain's
    // result and answers -1. IOException -2012 after close; an exception of the
    // upstream reader reaches the caller as it was thrown.
    int read(unsigned char* buf, int n) override;
    // Takes the cipher BIO off the read chain and closes upstream; once.
    void close() override;

  private:
    friend int cipherReaderBioCallback(void* user, char* buf, int n);

    void rethrowUpstreamFailure();

    OSTKIT::Reader* upstream_;
    CipherContext* context_;
    // The upstream's exception, held while it crosses OpenSSL's frames.
    std::exception_ptr upstreamFailure_;
};

// The read callback of the context's read-side CALLBACK BIO; user is the
// CipherReader. Answers what the upstream read answers. An exception of the
// upstream is kept for the reader to throw once OpenSSL has returned, and the
// read is reported as no data (-1) to the BIO.
int cipherReaderBioCallback(void* user, char* buf, int n);

}  // namespace corvane
