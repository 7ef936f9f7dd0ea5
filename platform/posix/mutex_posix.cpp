// POSIX mutex: a recursive pthread mutex gives owner-only, re-entrant locking.
// The owner is also recorded here, so that a release by another thread is
// refused before it reaches pthread_mutex_unlock (which would refuse it too,
// with EPERM, but thread checkers take such a call for a misuse).
#include "platform/mutex.h"

#include <pthread.h>
#include <atomic>
#include <cerrno>
#include <new>

#include "platform/system_error.h"

namespace platform {

struct MutexObject {
    pthread_mutex_t handle;
    // The owning thread while ownerHeld is set; read by any thread.
    std::atomic<pthread_t> owner{};
    std::atomic<bool> ownerHeld{false};
    // Levels of ownership; touched only by the owner.
    unsigned depth = 0;
};

namespace {

bool ownedByCaller(const MutexObject* mutex) {
    return mutex->ownerHeld.load(std::memory_order_acquire) &&
           pthread_equal(mutex->owner.load(std::memory_order_relaxed), pthread_self()) != 0;
}

// Called with the mutex just acquired by the calling thread.
void recordAcquired(MutexObject* mutex) {
    if (ownedByCaller(mutex)) {
        ++mutex->depth;
        return;
    }
    // A new owner, also after the previous owner ended while holding it.
    mutex->depth = 1;
    mutex->owner.store(pthread_self(), std::memory_order_relaxed);
    mutex->ownerHeld.store(true, std::memory_order_release);
}

}  // namespace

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
    if (rc == 0) {
        recordAcquired(mutex);
        return WaitOutcome::acquired;
    }
    if (rc == EBUSY)
        return WaitOutcome::timedOut;
    setLastError(rc);
    return WaitOutcome::failed;
}

bool releaseMutex(MutexObject* mutex) {
    if (!ownedByCaller(mutex)) {
        setLastError(EPERM);
        return false;
    }
    const bool lastLevel = mutex->depth == 1;
    if (lastLevel)
        mutex->ownerHeld.store(false, std::memory_order_relaxed);
    int rc = pthread_mutex_unlock(&mutex->handle);
    if (rc != 0) {
        if (lastLevel)
            mutex->ownerHeld.store(true, std::memory_order_relaxed);
        setLastError(rc);
        return false;
    }
    if (!lastLevel)
        --mutex->depth;
    return true;
}

}  // namespace platform
