/*
 * Reporters for guardNative's catch-all handler: one raises java/lang/RuntimeException from the
 * failure being handled, and the other raises nothing.
 */
#include "crypto/natives/crypto_guard.h"

#include "support/exception.h"

namespace corvane {

void raiseProgramFailure(JNIEnv* env) noexcept {
    const OSTKIT::Exception* failure = nullptr;
    try {
        // This works only inside that handler: it rethrows the failure so that the clauses below
        // can sort it by type.
        throw;
    } catch (const OSTKIT::Exception* caught) {
        failure = caught;
    } catch (...) {
        failure = OSTKIT::currentException();
    }
    if (failure != nullptr) {
        throwRuntimeException(env, "%s", failure->getMessage());
    } else {
        throwRuntimeException(env, "%s", kUnknownCauseMessage);
    }
}

void ignoreProgramFailure(JNIEnv*) noexcept {}

}  // namespace corvane
