// SecureTransportManager: transport messages and the process id.
#include "crypto/natives/transport_natives.h"

#include "crypto/key_certificate.h"
#include "crypto/natives/crypto_guard.h"
#include "crypto/natives/java_arrays.h"
#include "platform/process_id.h"
#include "support/byte_span.h"
#include "support/pooled_byte_buffer.h"

namespace corvane {

// Both directions write into one pooled buffer. Only decryption yields a pad count, so encryption
// returns the buffer whole.
jbyteArray transportCrypt(JNIEnv* env, jclass, jbyteArray data, jbyteArray extra, bool encrypt) {
    return guardCryptoNative(env, jbyteArray{nullptr}, [&] {
        OSTKIT::PooledByteBuffer buffer;
        int padCount = 0;
        {
            // The argument's name in the null error follows the direction: data for encryption,
            // message for decryption.
            const jsize dataLength = javaArrayLength(env, data, encrypt ? "data" : "message");
            const OptionalByteArrayInput extraBytes(env, extra);
            const JavaByteArrayElements dataBytes(env, data, ElementsRelease::Discard);
            const OSTKIT::ByteSpan span{extraBytes.bytes(), static_cast<uint32_t>(extraBytes.length())};
            // The span is built even when extra is absent. Its address is passed on only when
            // extra is present.
            const OSTKIT::ByteSpan* extraSpan = extraBytes.present() ? &span : nullptr;
            if (encrypt) {
                g_keyCertificate.encrypt(dataBytes.bytes(), static_cast<uint32_t>(dataLength), buffer.get(),
                                         extraSpan);
            } else {
                // For a 48-byte buffer with a pad count of 5, the returned array holds 43 bytes.
                padCount = g_keyCertificate.decrypt(dataBytes.bytes(), static_cast<uint32_t>(dataLength),
                                                    buffer.get(), extraSpan);
            }
        }
        // The input arrays are back with the VM before the result array is made.
        // Decryption ends with the pad count's zero bytes, which are dropped.
        return newJavaByteArray(env, buffer->data(), buffer->length() - static_cast<uint32_t>(padCount));
    });
}

jbyteArray JNICALL transportEncrypt(JNIEnv* env, jclass javaClass, jbyteArray data, jbyteArray extra) {
    return transportCrypt(env, javaClass, data, extra, true);
}

jbyteArray JNICALL transportDecrypt(JNIEnv* env, jclass javaClass, jbyteArray message, jbyteArray extra) {
    return transportCrypt(env, javaClass, message, extra, false);
}

// The platform's process id, narrowed to a Java int.
jint JNICALL transportProcessId(JNIEnv*, jclass) {
    return static_cast<jint>(platform::currentProcessId());
}

}  // namespace corvane
