#include "launcher/native_registration.h"

#include "dbbinding/database_registration.h"

namespace corvane {

void registerAllNatives(JNIEnv* env) {
    registerDatabaseNatives(env);
}

}  // namespace corvane
