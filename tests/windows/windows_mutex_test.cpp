// The Windows mutex object under the support library's Mutex: a wait that the
// system refuses is reported with the system's error number.
#include <gtest/gtest.h>

#include "platform/mutex.h"
#include "platform/system_error.h"
#include "support/exception.h"
#include "support/mutex.h"

namespace OSTKIT {
namespace {

constexpr int kInvalidHandle = 6;  // ERROR_INVALID_HANDLE

TEST(WindowsMutex, AFailedWaitThrowsTheSystemsError) {
    // A handle closed behind the Mutex's back: the system refuses to wait on it.
    platform::MutexObject* closed = platform::createMutex();
    ASSERT_NE(closed, nullptr);
    platform::closeMutex(closed);
    EXPECT_EQ(platform::waitForMutex(closed, false), platform::WaitOutcome::failed);
    EXPECT_EQ(platform::lastError(), kInvalidHandle);

    Mutex mutex(closed);
    Exception* caught = nullptr;
    try {
        mutex.lock();
    } catch (Exception* e) {
        caught = e;
    }
    ASSERT_NE(caught, nullptr);
    EXPECT_EQ(caught->getCode(), kInvalidHandle);
    EXPECT_STREQ(caught->getMessage(), "Failed to wait on mutex");
    EXPECT_FALSE(mutex.tryLock());
    EXPECT_FALSE(mutex.unlock());
}

}  // namespace
}  // namespace OSTKIT
