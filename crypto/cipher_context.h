// Owner of the three OpenSSL BIOs of one cipher stream: a CALLBACK BIO for the
// read side, one for the write side, and a cipher filter BIO that init() keys
// and pushes on top of one of them, so that one keyed cipher operation runs at
// a time:
//
//   write side: caller -> cipher BIO -> write CALLBACK BIO -> a Writer
//   read side:  caller <- cipher BIO <- read CALLBACK BIO <- a Reader
//
// The cipher runs with padding off: it passes whole blocks only and fails at
// its final step on a partial block; the user completes the last block.
//
// A context, and the writer or reader that drives it, serves one thread at a time.
#pragma once

#include <cstdint>

#include <openssl/bio.h>

#include "crypto/cipher_table.h"

namespace OSTKIT {
class Reader;
}

namespace corvane {

struct KeySpec;
class CipherReader;
class BlockStreamReader;

class CipherContext {
  public:
    // Registers the ciphers when that has not happened yet and creates the three
    // BIOs. IOException (code 0) when OpenSSL cannot create them.
    CipherContext();
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
    // Takes the cipher BIO off its chain and frees each BIO once.
    ~CipherContext();

    // Keys the context for one operation: encrypt 1 encrypts, 0 decrypts;
    // readSide 1 arms the read chain, 0 the write chain. Resets first. Throws,
    // in this order, InvalidCipherException, InvalidKeySizeException (context
    // left reset) and InvalidIVSizeException (cipher BIO left pushed, unkeyed,
    // until the next reset, init or destruction).
    void init(int cipherId, const unsigned char* key, uint8_t keyLen, const unsigned char* iv, int ivLen,
              uint8_t encrypt, uint8_t readSide);
    // Takes the cipher BIO off whichever chain it tops and resets the BIOs.
    void reset();

    // New heap readers over this context that the caller owns; null when the
    // object cannot be allocated. See cipher_reader.h and block_stream_reader.h.
    CipherReader* newCipherReader(OSTKIT::Reader* upstream, const KeySpec* spec);
    BlockStreamReader* newBlockStreamReader(OSTKIT::Reader* upstream, void* streamData);

    // Heads of the chains: the cipher BIO while it is pushed on that side, else
    // the side's CALLBACK BIO.
    BIO* readChain() const { return readPushed_ ? cipherBio_ : readCallbackBio_; }
    BIO* writeChain() const { return writePushed_ ? cipherBio_ : writeCallbackBio_; }
    // The CALLBACK BIOs at the ends of the chains, which receive the callbacks.
    BIO* readCallbackBio() const { return readCallbackBio_; }
    BIO* writeCallbackBio() const { return writeCallbackBio_; }
    BIO* cipherBio() const { return cipherBio_; }
    // The cipher that the last init asked for; null before the first.
    const CipherInfo* cipherInfo() const { return cipherInfo_; }
    bool writePushed() const { return writePushed_ != 0; }
    bool readPushed() const { return readPushed_ != 0; }

  private:
    // Replaces the cipher BIO by a fresh one; IOException when OpenSSL refuses.
    void renewCipherBio();

    BIO* readCallbackBio_;
    BIO* cipherBio_;
    BIO* writeCallbackBio_;
    const CipherInfo* cipherInfo_;
    uint8_t writePushed_;
    uint8_t readPushed_;
    // The cipher BIO may still hold bytes of an earlier operation (output that a
    // failed write left pending, or input and state of a read), which a reset
    // does not clear; the next init starts from a fresh cipher BIO.
    bool cipherBioStale_;
};

}  // namespace corvane
