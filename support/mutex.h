// The support library's lock: owned by one thread at a time, re-entrant for its
// owner, released only by its owner.
#pragma once

namespace platform {
struct MutexObject;
}

namespace OSTKIT {

class Mutex {
  public:
    Mutex();
    // Takes over a handle from platform::createMutex; a null handle makes every
    // operation throw NullPointerException, as when creation was refused.
    explicit Mutex(platform::MutexObject* handle) : handle_(handle) {}
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Waits without a time limit until the calling thread owns the mutex.
    void lock();
    // Releases one level of ownership; false when the caller does not own it.
    bool unlock();
    // Takes the mutex only when that needs no waiting.
    bool tryLock();
    // unlock for destructors, which must not throw: false, changing nothing,
    // also when the handle is null.
    bool unlockNoThrow() noexcept;

  private:
    platform::MutexObject* handle_;
};

// Holds a Mutex for the length of a scope.
class MutexLock {
  public:
    explicit MutexLock(Mutex& mutex) : mutex_(mutex) { mutex_.lock(); }
    ~MutexLock() { mutex_.unlockNoThrow(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

  private:
    Mutex& mutex_;
};

// Guards the byte-buffer pool and its byte counter.
extern Mutex& g_bufferPoolMutex;
// Created at start-up and never destroyed; nothing locks it but the two helpers below.
extern Mutex& g_globalMutex;

void lockGlobalMutex();
bool unlockGlobalMutex();

}  // namespace OSTKIT
