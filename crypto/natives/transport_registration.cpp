// Registration of SecureTransportManager's natives.
#include "crypto/natives/shred_native.h"
#include "crypto/natives/stored_natives.h"
#include "crypto/natives/transport_natives.h"
#include "natives_names.h"

namespace corvane {

// The array's order is the order of the table entries. Its four entries exactly fill the capacity
// of 4, and a fifth would make appendNativeMethod abort.
jint registerTransportNatives(JNIEnv* env) {
    using namespace stored;
    // transportEncrypt and transportDecrypt share one signature.
    const StoredNative natives[] = {
        {TRANSPORT_ENCRYPT, TRANSPORT_SIG_CRYPT, nativeFunction(transportEncrypt)},
        {TRANSPORT_DECRYPT, TRANSPORT_SIG_CRYPT, nativeFunction(transportDecrypt)},
        {TRANSPORT_PROCESS_ID, TRANSPORT_SIG_PROCESS_ID, nativeFunction(transportProcessId)},
        {TRANSPORT_SHRED, TRANSPORT_SIG_SHRED,
         nativeFunction(Java_com_qovra_commons_crypt_SecureTransportManager_shred)},
    };
    // The table lives only for this call, and RegisterNatives receives its entries before the call
    // returns.
    FixedNativeMethodTable<4> table;
    return registerStoredNatives(env, table, TRANSPORT_CLASS, natives);
}

}  // namespace corvane
