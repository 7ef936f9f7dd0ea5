#include "crypto/cipher_writer.h"

#include <openssl/bio.h>

#include "crypto/cipher_context.h"
#include "crypto/key_spec.h"
#include "support/callback_bio.h"
#include "support/exception.h"

namespace corvane {

namespace {

// Largest piece handed to one BIO_write, whose count is an int.
constexpr uint32_t kMaxBioWrite = 0x40000000;

}  // namespace

CipherWriter::CipherWriter(CipherContext* context, OSTKIT::Writer* downstream, const KeySpec* spec,
                           uint8_t encrypt, uint8_t ownsDownstream)
    : context_(context), downstream_(downstream), count_(0), padCount_(0), ownsDownstream_(0) {
    OSTKIT::setBioWriteCallback(context_->writeCallbackBio(), this, cipherWriterBioCallback);
    context_->init(spec->cipherId, spec->key, spec->keyLen, spec->iv, spec->ivLen, encrypt, 0);
    ownsDownstream_ = ownsDownstream;
}

CipherWriter::~CipherWriter() {
    if (ownsDownstream_ && downstream_ != nullptr)
        delete downstream_;
}

void CipherWriter::writeByte(int b) {
    unsigned char byte = static_cast<unsigned char>(b);
    write(&byte, 1);
}

void CipherWriter::write(const unsigned char* buf, uint32_t n) {
    ensureWritable();
    while (n != 0) {
        uint32_t piece = n < kMaxBioWrite ? n : kMaxBioWrite;
        int written = BIO_write(context_->writeChain(), buf, static_cast<int>(piece));
        rethrowDownstreamFailure();
        if (written != static_cast<int>(piece))
            throw new OSTKIT::IOException(-5001, "BIO_write error size=%d, result=%d",
                                          static_cast<int>(piece), written);
        count_ += piece;
        buf += piece;
        n -= piece;
    }
}

void CipherWriter::finish() {
    if (isFinished())
        return;
    if (count_ > 0) {
        uint32_t blockSize = context_->cipherInfo()->blockSize;
        uint32_t partial = static_cast<uint32_t>(count_ % blockSize);
        if (partial > 0) {
            padCount_ = blockSize - partial;
            for (uint32_t i = 0; i < padCount_; ++i)
                writeByte(0);
        }
        count_ = 0;
        long flushed = BIO_ctrl(context_->writeChain(), BIO_CTRL_FLUSH, 0, nullptr);
        rethrowDownstreamFailure();
        if (flushed < 1)
            throw new OSTKIT::IOException(-2, "Flush failed");
        context_->reset();
        downstream_->finish();
    }
    Writer::finish();
}

void CipherWriter::close() {
    if (isClosed())
        return;
    downstream_->close();
    Writer::close();
}

void CipherWriter::rethrowDownstreamFailure() {
    if (downstreamFailure_ == nullptr)
        return;
    std::exception_ptr failure = downstreamFailure_;
    downstreamFailure_ = nullptr;
    std::rethrow_exception(failure);
}

int cipherWriterBioCallback(void* user, const char* buf, int n) {
    auto* writer = static_cast<CipherWriter*>(user);
    // OpenSSL's C frames lie between here and the writer's caller: no exception
    // may unwind through them.
    try {
        writer->downstream_->write(reinterpret_cast<const unsigned char*>(buf), static_cast<uint32_t>(n));
    } catch (...) {
        writer->downstreamFailure_ = std::current_exception();
        return 0;
    }
    return 1;
}

}  // namespace corvane
