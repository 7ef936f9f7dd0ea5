// NativeCrypto: byte arrays into and out of the encrypted container.
#include "crypto/master_key.h"
#include "crypto/natives/crypto_guard.h"
#include "crypto/natives/crypto_natives.h"
#include "crypto/natives/java_arrays.h"
#include "crypto/natives/master_key_handle.h"
#include "support/byte_buffer.h"

namespace corvane {
namespace {

// Room beyond the data that a container needs: its 12-byte header and up to 15
// bytes of block padding. A container's plaintext is shorter than the container.
constexpr uint32_t kContainerRoom = 32;

using TableOperation = void (MasterKey::*)(const unsigned char* data, int length,
                                           const unsigned char* ivSource, int ivSourceLength,
                                           OSTKIT::ByteBuffer* out) const;

jbyteArray containerCrypt(JNIEnv* env, TableOperation operation, jlong key, jbyteArray data,
                          jbyteArray salt) {
    const MasterKey& masterKey = masterKeyFrom(key);
    const jsize dataLength = javaArrayLength(env, data, "data");
    OSTKIT::ByteBuffer buffer(static_cast<uint32_t>(dataLength) + kContainerRoom);
    {
        const OptionalByteArrayInput saltBytes(env, salt);
        const JavaByteArrayElements dataBytes(env, data, ElementsRelease::Discard);
        (masterKey.*operation)(dataBytes.bytes(), dataLength, saltBytes.bytes(), saltBytes.length(), &buffer);
    }
    // The input arrays are back with the VM before the result array is made.
    return newJavaByteArray(env, buffer.data(), buffer.length());
}

}  // namespace

jbyteArray JNICALL keyEncrypt(JNIEnv* env, jclass, jlong key, jbyteArray data, jbyteArray salt) {
    return guardCryptoNative(env, jbyteArray{nullptr}, [&] {
        return containerCrypt(env, &MasterKey::encryptWithTable, key, data, salt);
    });
}

jbyteArray JNICALL keyDecrypt(JNIEnv* env, jclass, jlong key, jbyteArray data, jbyteArray salt) {
    return guardNative(
        env, jbyteArray{nullptr},
        [&] { return containerCrypt(env, &MasterKey::decryptWithTable, key, data, salt); },
        ignoreProgramFailure);
}

}  // namespace corvane
