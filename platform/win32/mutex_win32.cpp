// Win32 mutex: an unnamed Windows mutex object, whose semantics are the
// interface's own (owner-only release, re-entrant for the owner).
#include "platform/mutex.h"

#include "platform/win32/windows_api.h"

namespace platform {

namespace {

HANDLE handleOf(MutexObject* mutex) {
    return static_cast<HANDLE>(mutex);
}

}  // namespace

MutexObject* createMutex() {
    // Default security, not owned by the creating thread, no name.
    return static_cast<MutexObject*>(CreateMutexA(nullptr, FALSE, nullptr));
}

void closeMutex(MutexObject* mutex) {
    if (mutex != nullptr)
        CloseHandle(handleOf(mutex));
}

WaitOutcome waitForMutex(MutexObject* mutex, bool waitForever) {
    switch (WaitForSingleObject(handleOf(mutex), waitForever ? INFINITE : 0)) {
        case WAIT_OBJECT_0:
        // The previous owner ended while holding it; the caller owns it now.
        case WAIT_ABANDONED:
            return WaitOutcome::acquired;
        case WAIT_TIMEOUT:
            return WaitOutcome::timedOut;
        default:
            // WAIT_FAILED: GetLastError() tells why.
            return WaitOutcome::failed;
    }
}

bool releaseMutex(MutexObject* mutex) {
    return ReleaseMutex(handleOf(mutex)) != 0;
}

}  // namespace platform
