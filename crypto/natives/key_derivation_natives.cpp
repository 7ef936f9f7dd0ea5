// NativeCrypto: key and IV derivations into caller arrays.
#include <string>

#include "crypto/master_key.h"
#include "crypto/natives/crypto_guard.h"
#include "crypto/natives/crypto_natives.h"
#include "crypto/natives/java_arrays.h"
#include "crypto/natives/master_key_handle.h"

namespace corvane {
namespace {

using Derivation = void (MasterKey::*)(unsigned char* keyOut, const unsigned char* data, int dataLength,
                                       unsigned char* iv) const;

// One derivation: the member to call, plus how many bytes it writes into keyOut and ivOut.
// requireRoom checks both counts before any elements are taken.
struct DerivationShape {
    Derivation derive;
    jsize keyBytes;
    jsize ivBytes;
};

constexpr DerivationShape kAes128{&MasterKey::deriveAes128KeyIv, 16, 16};
constexpr DerivationShape kAes256{&MasterKey::deriveAes256KeyIv, 32, 16};
// Triple DES also reads the first 4 bytes of the IV array, which its 8 cover.
constexpr DerivationShape kTripleDes{&MasterKey::deriveTripleDesKeyIv, 24, 8};

// Refuses an output array shorter than what the derivation writes into it.
void requireRoom(JNIEnv* env, jbyteArray array, jsize needed, const char* argumentName) {
    const jsize length = javaArrayLength(env, array, argumentName);
    // For example, a 16-byte keyOut under kAes256, which needs 32, throws before either array's
    // elements are obtained, so neither array is written.
    if (length < needed) {
        throw JavaThrowRequest{"java/lang/ArrayIndexOutOfBoundsException",
                               std::string(argumentName) + " holds " + std::to_string(length) +
                                   " bytes; the derivation writes " + std::to_string(needed)};
    }
}

void deriveInto(JNIEnv* env, const DerivationShape& shape, jlong key, jbyteArray keyOut, jbyteArray data,
                jbyteArray ivOut) {
    guardVoidCryptoNative(env, [&] {
        // The handle is resolved first, so a bad handle raises before any array is examined.
        const MasterKey& masterKey = masterKeyFrom(key);
        requireRoom(env, keyOut, shape.keyBytes, "keyOut");
        requireRoom(env, ivOut, shape.ivBytes, "ivOut");
        // keyOut and ivOut use the default CopyBack release, so the derived bytes reach the Java
        // arrays when these holders are destroyed at the end of the lambda. data is only read and
        // is released with Discard.
        const JavaByteArrayElements keyBytes(env, keyOut);
        const OptionalByteArrayInput dataBytes(env, data);
        const JavaByteArrayElements ivBytes(env, ivOut);
        (masterKey.*shape.derive)(keyBytes.bytes(), dataBytes.bytes(), dataBytes.length(), ivBytes.bytes());
    });
}

}  // namespace

// The three natives differ only in the shape they pass to deriveInto.
void JNICALL keyDeriveAes128(JNIEnv* env, jclass, jlong key, jbyteArray keyOut, jbyteArray data,
                             jbyteArray ivOut) {
    deriveInto(env, kAes128, key, keyOut, data, ivOut);
}

void JNICALL keyDeriveAes256(JNIEnv* env, jclass, jlong key, jbyteArray keyOut, jbyteArray data,
                             jbyteArray ivOut) {
    deriveInto(env, kAes256, key, keyOut, data, ivOut);
}

void JNICALL keyDeriveTripleDes(JNIEnv* env, jclass, jlong key, jbyteArray keyOut, jbyteArray data,
                                jbyteArray ivOut) {
    deriveInto(env, kTripleDes, key, keyOut, data, ivOut);
}

}  // namespace corvane
