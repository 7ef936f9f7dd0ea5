// POSIX mutex: a recursive pthread mutex gives owner-only, re-entrant locking;
// pthread_mutex_unlock refuses (EPERM) a thread that does not own it.
#include "platform/mutex.h"

#include <pthread.h>
#include <cerrno>
#include <new>

#include "platform/system_error.h"

namespace platform {

struct MutexObject {
    pthread_mutex_t handle;
};

MutexObject* createMutex() {
    auto* mutex = new (std::nothrow) MutexObject;
    if (mutex == nullptr) {
        setLastError(ENOMEM);
        return nullptr;
    }
    pthread_mutexattr_t attributes;
    int rc = pthread_mutexattr_init(&attributes);
    if (rc == 0) {
        rc = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
        // Robust, so that the owner thread's end hands the mutex on instead of
        // blocking every later waiter.
        if (rc == 0)
            rc = pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
        if (rc == 0)
            rc = pthread_mutex_init(&mutex->handle, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    if (rc != 0) {
        delete mutex;
        setLastError(rc);
        return nullptr;
    }
    return mutex;
}

void closeMutex(MutexObject* mutex) {
    if (mutex == nullptr)
        return;
    pthread_mutex_destroy(&mutex->handle);
    delete mutex;
}

WaitOutcome waitForMutex(MutexObject* mutex, bool waitForever) {
    int rc = waitForever ? pthread_mutex_lock(&mutex->handle) : pthread_mutex_trylock(&mutex->handle);
    if (rc == EOWNERDEAD)
        rc = pthread_mutex_consistent(&mutex->handle);
    if (rc == 0)
        return WaitOutcome::acquired;
    if (rc == EBUSY)
        return WaitOutcome::timedOut;
    setLastError(rc);
    return WaitOutcome::failed;
}

bool releaseMutex(MutexObject* mutex) {
    int rc = pthread_mutex_unlock(&mutex->handle);
    if (rc != 0) {
        setLastError(rc);
        return false;
    }
    return true;
}

}  // namespace platform
