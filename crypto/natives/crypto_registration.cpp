// Registration of NativeCrypto's natives.
#include "crypto/natives/crypto_natives.h"
#include "crypto/natives/stored_natives.h"
#include "natives_names.h"

namespace corvane {

// Builds a list of Java names, signatures and functions on the stack, then hands it to
// registerStoredNatives for the class named by CRYPTO_CLASS.
jint registerCryptoNatives(JNIEnv* env) {
    using namespace stored;
    // The order here has no effect on dispatch. Each signature constant must match its function's
    // parameters after env and the class. For example, keyEncrypt takes (long, byte[], byte[]) and
    // returns byte[]. A mismatch would make the VM pass the wrong arguments.
    const StoredNative natives[] = {
        {CRYPTO_KEY_CREATE, CRYPTO_SIG_BYTES_BYTES__LONG, nativeFunction(keyCreate)},
        {CRYPTO_KEY_DESTROY, CRYPTO_SIG_LONG__VOID, nativeFunction(keyDestroy)},
        {CRYPTO_RANDOM_BYTES, CRYPTO_SIG_LONG_BYTES_BYTES__VOID, nativeFunction(randomBytes)},
        {CRYPTO_KEY_DIGEST, CRYPTO_SIG_LONG_BYTES_BYTES_BYTES__VOID, nativeFunction(keyDigest)},
        {CRYPTO_KEY_VERIFY_DIGEST, CRYPTO_SIG_LONG_BYTES_BYTES_BYTES__BOOLEAN,
         nativeFunction(keyVerifyDigest)},
        {CRYPTO_KEY_DERIVE_AES128, CRYPTO_SIG_LONG_BYTES_BYTES_BYTES__VOID, nativeFunction(keyDeriveAes128)},
        {CRYPTO_KEY_DERIVE_AES256, CRYPTO_SIG_LONG_BYTES_BYTES_BYTES__VOID, nativeFunction(keyDeriveAes256)},
        {CRYPTO_KEY_DERIVE_TRIPLE_DES, CRYPTO_SIG_LONG_BYTES_BYTES_BYTES__VOID,
         nativeFunction(keyDeriveTripleDes)},
        {CRYPTO_KEY_ENCRYPT, CRYPTO_SIG_LONG_BYTES_BYTES__BYTES, nativeFunction(keyEncrypt)},
        {CRYPTO_KEY_DECRYPT, CRYPTO_SIG_LONG_BYTES_BYTES__BYTES, nativeFunction(keyDecrypt)},
        {CRYPTO_KEY_APPLY_KEYSTREAM, CRYPTO_SIG_LONG_BYTES_LONG_BOOLEAN__VOID,
         nativeFunction(keyApplyKeystream)},
    };
    FixedNativeMethodTable<100> table;
    // The value of RegisterNatives is handed back unchanged: 0 on success and a negative value on
    // failure, so a caller can check it against JNI_OK.
    return registerStoredNatives(env, table, CRYPTO_CLASS, natives);
}

}  // namespace corvane
