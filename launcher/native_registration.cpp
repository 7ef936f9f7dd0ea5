#include "launcher/native_registration.h"

#include "crypto/natives/crypto_natives.h"
#include "crypto/natives/transport_natives.h"
#include "dbbinding/database_registration.h"

namespace corvane {

void registerAllNatives(JNIEnv* env) {
    registerDatabaseNatives(env);
    // A refused registration of these two classes leaves their natives missing
    // (the application meets the VM's error when it calls one) and start-up goes on.
    registerCryptoNatives(env);
    registerTransportNatives(env);
}

}  // namespace corvane
