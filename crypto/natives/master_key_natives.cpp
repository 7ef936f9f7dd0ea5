// NativeCrypto: creating and destroying master keys, random bytes, digests and the keystream.
#include <openssl/crypto.h>

#include <cstddef>
#include <memory>
#include <new>

#include "crypto/master_key.h"
#include "crypto/natives/crypto_guard.h"
#include "crypto/natives/crypto_natives.h"
#include "crypto/natives/java_arrays.h"
#include "crypto/natives/master_key_handle.h"
#include "crypto/random_fill.h"

namespace corvane {
namespace {

// Expected digests up to this length are computed on the stack.
constexpr jsize kInlineDigestSize = 16384;

// Room for a digest to compare, overwritten with zeros on every way out.
class DigestScratch {
  public:
    // Null data() when a long digest's heap block cannot be had.
    explicit DigestScratch(jsize size) : size_(static_cast<std::size_t>(size)) {
        // Only sizes above 16384 take a heap block, so a 16384-byte digest stays in the inline
        // array and a 16385-byte one goes to the heap. The () zero-fills the block, and a failed
        // nothrow allocation leaves heap_ null.
        if (size > kInlineDigestSize) {
            heap_.reset(new (std::nothrow) unsigned char[size_]());
        }
    }
    // Cleanses exactly size_ bytes of whichever area data() picks. A null heap block is skipped.
    ~DigestScratch() {
        if (data() != nullptr) {
            OPENSSL_cleanse(data(), size_);
        }
    }
    DigestScratch(const DigestScratch&) = delete;
    DigestScratch& operator=(const DigestScratch&) = delete;

    // Uses the same threshold as the constructor, so both agree on where the digest lives.
    unsigned char* data() {
        return size_ > static_cast<std::size_t>(kInlineDigestSize) ? heap_.get() : inline_;
    }

  private:
    std::size_t size_;
    std::unique_ptr<unsigned char[]> heap_;
    // Always part of the object, even when the heap block is the one in use.
    unsigned char inline_[kInlineDigestSize];
};

}  // namespace

// A failed nothrow allocation gives a null key, which masterKeyHandle turns into handle 0. The
// value -1 is the fallback result passed to guardCryptoNative.
jlong JNICALL keyCreate(JNIEnv* env, jclass, jbyteArray secret, jbyteArray salt) {
    return guardCryptoNative(env, jlong{-1}, [&] {
        const jsize secretLength = javaArrayLength(env, secret, "secret");
        // The secret is only read, so its elements are released with Discard.
        const JavaByteArrayElements secretBytes(env, secret, ElementsRelease::Discard);
        const OptionalByteArrayInput saltBytes(env, salt);
        MasterKey* key = new (std::nothrow)
            MasterKey(secretBytes.bytes(), secretLength, saltBytes.bytes(), saltBytes.length());
        return masterKeyHandle(key);
    });
}

// Deleting handle 0 does nothing. Any other handle must come from keyCreate and be destroyed only
// once.
void JNICALL keyDestroy(JNIEnv*, jclass, jlong key) {
    delete masterKeyOrNull(key);
}

// The jlong key handle is ignored, because the bytes come from the process-wide g_random. A null
// seed makes seedAndFillRandom seed from the system instead.
void JNICALL randomBytes(JNIEnv* env, jclass, jlong, jbyteArray seed, jbyteArray out) {
    guardVoidCryptoNative(env, [&] {
        const jsize outLength = javaArrayLength(env, out, "out");
        // Released without Discard, unlike the inputs, because the random bytes are written into
        // it.
        const JavaByteArrayElements outBytes(env, out);
        const OptionalByteArrayInput seedBytes(env, seed);
        seedAndFillRandom(seedBytes.bytes(), seedBytes.length(), outBytes.bytes(), outLength);
    });
}

void JNICALL keyDigest(JNIEnv* env, jclass, jlong key, jbyteArray data, jbyteArray salt, jbyteArray out) {
    guardVoidCryptoNative(env, [&] {
        const MasterKey& masterKey = masterKeyFrom(key);
        const jsize dataLength = javaArrayLength(env, data, "data");
        // The length of out decides how many digest bytes are made.
        const jsize outLength = javaArrayLength(env, out, "out");
        const JavaByteArrayElements dataBytes(env, data, ElementsRelease::Discard);
        const OptionalByteArrayInput saltBytes(env, salt);
        const JavaByteArrayElements outBytes(env, out);
        masterKey.digest(dataBytes.bytes(), dataLength, saltBytes.bytes(), saltBytes.length(),
                         outBytes.bytes(), static_cast<uint32_t>(outLength));
    });
}

// The digest is computed at the length of expected into scratch memory and compared there, so the
// computed digest is never handed back to Java.
jboolean JNICALL keyVerifyDigest(JNIEnv* env, jclass, jlong key, jbyteArray data, jbyteArray salt,
                                 jbyteArray expected) {
    return guardCryptoNative(env, jboolean{JNI_FALSE}, [&] {
        const MasterKey& masterKey = masterKeyFrom(key);
        const jsize dataLength = javaArrayLength(env, data, "data");
        const jsize expectedLength = javaArrayLength(env, expected, "expected");
        const JavaByteArrayElements dataBytes(env, data, ElementsRelease::Discard);
        const OptionalByteArrayInput saltBytes(env, salt);
        const JavaByteArrayElements expectedBytes(env, expected, ElementsRelease::Discard);
        DigestScratch digest(expectedLength);
        if (digest.data() == nullptr) {
            // When a long expected digest cannot get its heap block, the result is reported as no
            // match.
            return jboolean{JNI_FALSE};
        }
        masterKey.digest(dataBytes.bytes(), dataLength, saltBytes.bytes(), saltBytes.length(), digest.data(),
                         static_cast<uint32_t>(expectedLength));
        // Compared in constant time: how far a guess matches stays hidden.
        const bool equal = CRYPTO_memcmp(digest.data(), expectedBytes.bytes(), expectedLength) == 0;
        return equal ? jboolean{JNI_TRUE} : jboolean{JNI_FALSE};
    });
}

void JNICALL keyApplyKeystream(JNIEnv* env, jclass, jlong key, jbyteArray data, jlong counter,
                               jboolean encrypt) {
    guardVoidCryptoNative(env, [&] {
        const MasterKey& masterKey = masterKeyFrom(key);
        const jsize dataLength = javaArrayLength(env, data, "data");
        const JavaByteArrayElements dataBytes(env, data);
        // The data is transformed in place and released back. Only JNI_TRUE (1) passes true to
        // applyKeystream.
        masterKey.applyKeystream(dataBytes.bytes(), static_cast<uint32_t>(dataLength), counter, encrypt == 1);
    });
}

}  // namespace corvane
