// NativeCrypto: byte arrays into and out of the encrypted container.
#include "crypto/master_key.h"
#include "crypto/natives/crypto_guard.h"
#include "crypto/natives/crypto_natives.h"
#include "crypto/natives/java_arrays.h"
#include "crypto/natives/master_key_handle.h"
#include "crypto/table_cipher.h"
#include "support/byte_buffer.h"

namespace corvane {
namespace {

// Room beyond the data that a container needs: its 12-byte header and up to 15
// bytes of block padding. A container's plaintext is shorter than the container.
constexpr uint32_t kContainerRoom = 32;

using TableOperation = void (MasterKey::*)(const unsigned char* data, int length,
                                           const unsigned char* ivSource, int ivSourceLength,
                                           OSTKIT::ByteBuffer* out) const;

// The operation into a buffer of its own, whose bytes then become the result array.
jbyteArray containerCrypt(JNIEnv* env, TableOperation operation, const MasterKey& masterKey, jbyteArray data,
                          jsize dataLength, jbyteArray salt) {
    // Sized once for the whole result, so that encryption never grows it. Its
    // memory is not cleared first: only bytes that the cipher wrote are handed on.
    OSTKIT::ByteBuffer buffer;
    buffer.ensureCapacity(static_cast<uint32_t>(dataLength) + kContainerRoom);
    {
        const OptionalByteArrayInput saltBytes(env, salt);
        // The data is read in place for the length of the cipher work, which makes no JNI call.
        const CriticalByteArray dataBytes(env, data, ElementsRelease::Discard);
        (masterKey.*operation)(dataBytes.bytes(), dataLength, saltBytes.bytes(), saltBytes.length(), &buffer);
    }
    // The input arrays are back with the VM before the result array is made.
    return newJavaByteArray(env, buffer.data(), buffer.length());
}

// The plaintext length of a container whose header tells it (see
// TableCipher::wholeBlockPlaintextLength), or -1.
int64_t plaintextLengthFromHeader(JNIEnv* env, jbyteArray data, jsize dataLength) {
    if (dataLength < static_cast<jsize>(kContainerHeaderSize))
        return -1;
    unsigned char header[kContainerHeaderSize];
    env->GetByteArrayRegion(data, 0, kContainerHeaderSize, reinterpret_cast<jbyte*>(header));
    checkJavaException(env);
    return g_tableCipher.wholeBlockPlaintextLength(header, static_cast<uint32_t>(dataLength));
}

// Decryption straight into the result array, made first with the plaintext's
// length, without a buffer in between. A failure drops the array.
jbyteArray decryptIntoResult(JNIEnv* env, const MasterKey& masterKey, jbyteArray data, jsize dataLength,
                             jbyteArray salt, uint32_t plaintextLength) {
    jbyteArray result = newEmptyJavaByteArray(env, plaintextLength);
    const OptionalByteArrayInput saltBytes(env, salt);
    const CriticalByteArray dataBytes(env, data, ElementsRelease::Discard);
    const CriticalByteArray resultBytes(env, result, ElementsRelease::CopyBack);
    OSTKIT::ByteBuffer out(resultBytes.bytes(), plaintextLength);
    masterKey.decryptWithTable(dataBytes.bytes(), dataLength, saltBytes.bytes(), saltBytes.length(), &out);
    return result;
}

}  // namespace

jbyteArray JNICALL keyEncrypt(JNIEnv* env, jclass, jlong key, jbyteArray data, jbyteArray salt) {
    return guardCryptoNative(env, jbyteArray{nullptr}, [&] {
        const MasterKey& masterKey = masterKeyFrom(key);
        const jsize dataLength = javaArrayLength(env, data, "data");
        return containerCrypt(env, &MasterKey::encryptWithTable, masterKey, data, dataLength, salt);
    });
}

jbyteArray JNICALL keyDecrypt(JNIEnv* env, jclass, jlong key, jbyteArray data, jbyteArray salt) {
    return guardNative(
        env, jbyteArray{nullptr},
        [&] {
            const MasterKey& masterKey = masterKeyFrom(key);
            const jsize dataLength = javaArrayLength(env, data, "data");
            const int64_t plaintextLength = plaintextLengthFromHeader(env, data, dataLength);
            if (plaintextLength >= 0) {
                return decryptIntoResult(env, masterKey, data, dataLength, salt,
                                         static_cast<uint32_t>(plaintextLength));
            }
            return containerCrypt(env, &MasterKey::decryptWithTable, masterKey, data, dataLength, salt);
        },
        ignoreProgramFailure);
}

}  // namespace corvane
