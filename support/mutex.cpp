/*
 * Wraps one platform mutex handle for its whole life: the constructor creates it, the destructor
 * closes it, and the methods wait on it or release it, throwing NullPointerException on a null
 * handle except in unlockNoThrow.
 */
#include "support/mutex.h"

#include "platform/mutex.h"
#include "platform/system_error.h"
#include "support/exception.h"

namespace OSTKIT {

Mutex::Mutex() : handle_(platform::createMutex()) {}

Mutex::~Mutex() {
    platform::closeMutex(handle_);
    handle_ = nullptr;
}

void Mutex::lock() {
    if (handle_ == nullptr)
        throw new NullPointerException();
    if (platform::waitForMutex(handle_, true) != platform::WaitOutcome::acquired) {
        // Read before the exception is allocated, which may reset it.
        const int error = platform::lastError();
        // The cast gives the throw the type Exception*, so handlers for Exception* catch it.
        throw static_cast<Exception*>(new Exception(error, "Failed to wait on mutex"));
    }
}

bool Mutex::unlock() {
    if (handle_ == nullptr)
        throw new NullPointerException();
    return platform::releaseMutex(handle_);
}

bool Mutex::unlockNoThrow() noexcept {
    // The null test comes first, so a null handle is never passed to releaseMutex.
    return handle_ != nullptr && platform::releaseMutex(handle_);
}

bool Mutex::tryLock() {
    if (handle_ == nullptr)
        throw new NullPointerException();
    return platform::waitForMutex(handle_, false) == platform::WaitOutcome::acquired;
}

void lockGlobalMutex() {
    g_globalMutex.lock();
}

bool unlockGlobalMutex() {
    return g_globalMutex.unlock();
}

}  // namespace OSTKIT
