/*
 * Decrypting reader. The constructor hooks the reader into the context's read-side callback BIO
 * and keys the context. BIO_read then pulls ciphertext from upstream through
 * cipherReaderBioCallback. Any upstream exception is parked in upstreamFailure_ and rethrown by
 * read once OpenSSL has returned.
 */
#include "crypto/cipher_reader.h"

#include <cstdio>
#include <new>

#include <openssl/bio.h>

#include "crypto/cipher_context.h"
#include "crypto/cipher_key_record.h"
#include "support/callback_bio.h"

namespace corvane {

int CipherReaderBase::readByte() {
    unsigned char byte;
    return read(&byte, 1) == 1 ? byte : -1;
}

int CipherReaderBase::read(unsigned char*, int) {
    return -1;
}

void CipherReaderBase::close() {}

CipherReader::CipherReader(CipherContext* context, OSTKIT::Reader* upstream, const KeySpec* spec)
    : upstream_(upstream), context_(context) {
    OSTKIT::setBioReadCallback(context_->readCallbackBio(), this, cipherReaderBioCallback);
    // The arguments 0 and 1 pick decryption and the read side, where the writer passes its encrypt
    // flag and 0.
    context_->init(spec->cipherId, spec->key, spec->keyLen, spec->iv, spec->ivLen, 0, 1);
}

int CipherReader::readByte() {
    unsigned char byte;
    return read(&byte, 1) == 1 ? byte : -1;
}

int CipherReader::read(unsigned char* buf, int n) {
    ensureOpen();
    if (n < 1)
        return 0;
    int result = BIO_read(context_->readChain(), buf, n);
    // Runs before the result check, so an upstream exception reaches the caller instead of -1.
    rethrowUpstreamFailure();
    if (result < 1) {
        std::printf("Result was %d\n", result);
        return -1;
    }
    return result;
}

void CipherReader::close() {
    if (isClosed())
        return;
    context_->reset();
    upstream_->close();
    Reader::close();
}

void CipherReader::rethrowUpstreamFailure() {
    if (upstreamFailure_ == nullptr)
        return;
    std::exception_ptr failure = upstreamFailure_;
    // Cleared first, so the next read does not throw the same failure again.
    upstreamFailure_ = nullptr;
    std::rethrow_exception(failure);
}

int cipherReaderBioCallback(void* user, char* buf, int n) {
    auto* reader = static_cast<CipherReader*>(user);
    // OpenSSL's C frames lie between here and the reader's caller: no exception
    // may unwind through them.
    try {
        return reader->upstream_->read(reinterpret_cast<unsigned char*>(buf), n);
    } catch (...) {
        reader->upstreamFailure_ = std::current_exception();
        return -1;
    }
}

CipherReader* CipherContext::newCipherReader(OSTKIT::Reader* upstream, const KeySpec* spec) {
    // nothrow covers only the allocation: the result is null when memory runs out, while
    // exceptions from the constructor still propagate.
    return new (std::nothrow) CipherReader(this, upstream, spec);
}

}  // namespace corvane
