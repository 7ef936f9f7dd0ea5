// The output stream through which data is encrypted or decrypted: keys a
// cipher context on its write side, passes every byte written into the cipher
// BIO, and hands what the cipher puts out, in whole blocks and within the same
// call, to a downstream Writer.
//
// The cipher runs with padding off, so finish() completes the last block with
// zero bytes and padCount() tells how many; the format around it stores that
// count. Decryption pads its input the same way.
//
// Use: construct, write, finish, read padCount, destroy. Only one writer may
// exist per context at a time (the context's CALLBACK BIO holds one callback).
#pragma once

#include <cstdint>
#include <exception>

#include "support/writer.h"

namespace OSTKIT {
class ByteBuffer;
}
struct evp_cipher_ctx_st;

namespace corvane {

class CipherContext;
struct KeySpec;

class CipherWriter : public OSTKIT::Writer {
  public:
    // encrypt 1 encrypts, 0 decrypts. The spec is read only here. Throws what
    // CipherContext::init throws. The downstream is deleted by the destructor
    // only when ownsDownstream is set.
    CipherWriter(CipherContext* context, OSTKIT::Writer* downstream, const KeySpec* spec, uint8_t encrypt,
                 uint8_t ownsDownstream);
    ~CipherWriter() override;

    // IOException -1024 after finish, -1023 after close, -5001 when the cipher
    // BIO takes fewer bytes than given; an exception of the downstream writer
    // reaches the caller as it was thrown.
    void writeByte(int b) override;
    void write(const unsigned char* buf, uint32_t n) override;
    // With data written: pads the last block with zero bytes, flushes the cipher
    // (IOException -2 "Flush failed"), resets the context and finishes the
    // downstream. With nothing written it only marks itself finished. A second
    // call does nothing.
    void finish() override;
    // Closes the downstream without finishing: a partial block is lost.
    void close() override;

    uint32_t padCount() const { return padCount_; }

  private:
    friend int cipherWriterBioCallback(void* user, const char* buf, int n);

    // Throws the downstream's exception caught by the callback, if there is one.
    void rethrowDownstreamFailure();
    void writeThroughChain(const unsigned char* buf, uint32_t n);
    void cipherIntoBuffer(const unsigned char* buf, uint32_t n);

    CipherContext* context_;
    OSTKIT::Writer* downstream_;
    // Bytes passed into the cipher since construction or the last finish.
    uint64_t count_;
    uint32_t padCount_;
    uint8_t ownsDownstream_;
    // The downstream's exception, held while it crosses OpenSSL's frames.
    std::exception_ptr downstreamFailure_;
    // A byte buffer downstream, into whose memory the cipher writes its output
    // directly (the bytes that the chain's sink would hand over, without the
    // copy through it); null when the output goes through the chain.
    OSTKIT::ByteBuffer* directTarget_ = nullptr;
    evp_cipher_ctx_st* cipherState_ = nullptr;
};

// The write callback of the context's write-side CALLBACK BIO; user is the
// CipherWriter. Hands the bytes to the downstream writer and answers 1. An
// exception of the downstream is kept for the writer to throw once OpenSSL has
// returned, and the write is reported failed (0) to the BIO.
int cipherWriterBioCallback(void* user, const char* buf, int n);

}  // namespace corvane
