// Thread-ownership mutex with the semantics of a Windows mutex object: owned by
// one thread at a time, re-entrant for its owner (each acquire needs its own
// release), and releasable only by the owning thread.
#pragma once

namespace platform {

struct MutexObject;

// Creates an unowned, unnamed mutex. Returns null when the system refuses.
MutexObject* createMutex();

// Closes a mutex made by createMutex. Null is ignored. The mutex must not be
// owned or waited on by any thread.
void closeMutex(MutexObject* mutex);

enum class WaitOutcome { acquired, timedOut, failed };

// Waits until the calling thread owns the mutex. With waitForever false it
// takes the mutex only when that needs no waiting (timedOut otherwise). A mutex
// whose owner thread ended while holding it is handed to the waiter (acquired).
// On failed, lastError() tells why. Any thread may call it.
WaitOutcome waitForMutex(MutexObject* mutex, bool waitForever);

// Releases one level of ownership. False (changing nothing) when the calling
// thread does not own the mutex.
bool releaseMutex(MutexObject* mutex);

}  // namespace platform
