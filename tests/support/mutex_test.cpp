/*
 * Checks a recursive mutex that remembers its owning thread. The owner may lock it again but must
 * unlock it as many times, and unlock returns false for any other thread or on a free mutex. A
 * null handle makes every call throw, and the mutex passes on when its owning thread ends. Each
 * probe runs in a second thread, because a try from the owner would only lock again.
 */
#include "support/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/exception.h"

namespace OSTKIT {
namespace {

// Tries the lock from a fresh thread and releases it at once on success, so the probe leaves the
// lock count unchanged.
bool takenElsewhere(Mutex& mutex) {
    bool taken = false;
    std::thread([&] {
        taken = mutex.tryLock();
        if (taken)
            mutex.unlock();
    }).join();
    return taken;
}

TEST(Mutex, OwnerMayLockAgainAndMustUnlockAsOften) {
    Mutex mutex;
    mutex.lock();
    mutex.lock();
    EXPECT_FALSE(takenElsewhere(mutex));
    EXPECT_TRUE(mutex.unlock());
    // Two locks and one unlock leave a count of one, so the mutex is still held.
    EXPECT_FALSE(takenElsewhere(mutex));
    EXPECT_TRUE(mutex.unlock());
    EXPECT_TRUE(takenElsewhere(mutex));
}

TEST(Mutex, TryLockOnAFreeMutexTakesIt) {
    Mutex mutex;
    EXPECT_TRUE(mutex.tryLock());
    EXPECT_FALSE(takenElsewhere(mutex));
    EXPECT_TRUE(mutex.unlock());
}

TEST(Mutex, OnlyTheOwnerReleases) {
    Mutex mutex;
    mutex.lock();
    bool released = true;
    // Starts true so that only an unlock that refuses can turn it false.
    std::thread([&] { released = mutex.unlock(); }).join();
    EXPECT_FALSE(released);
    EXPECT_FALSE(takenElsewhere(mutex));
    EXPECT_TRUE(mutex.unlock());
    bool releasedFree = true;
    // Once the mutex is free, unlock from any thread returns false.
    std::thread([&] { releasedFree = mutex.unlock(); }).join();
    EXPECT_FALSE(releasedFree);
}

TEST(Mutex, ANullHandleMakesEveryOperationThrow) {
    Mutex mutex(nullptr);
    // Three passes, one per operation, so that each call is checked on its own.
    for (int op = 0; op < 3; ++op) {
        Exception* caught = nullptr;
        try {
            if (op == 0)
                mutex.lock();
            if (op == 1)
                mutex.unlock();
            if (op == 2)
                mutex.tryLock();
        } catch (NullPointerException* e) {
            caught = e;
        }
        // Stops before the code and message are read through a null pointer.
        ASSERT_NE(nullptr, caught) << op;
        EXPECT_EQ(-2002, caught->getCode());
        EXPECT_STREQ("NullPointerException", caught->getMessage());
    }
}

TEST(Mutex, UnlockNoThrowReportsWhatUnlockWouldThrowOrRefuse) {
    Mutex none(nullptr);
    EXPECT_FALSE(none.unlockNoThrow());
    Mutex mutex;
    EXPECT_FALSE(mutex.unlockNoThrow());
    mutex.lock();
    EXPECT_TRUE(mutex.unlockNoThrow());
    EXPECT_TRUE(takenElsewhere(mutex));
}

TEST(Mutex, AnOwnerThatEndsHandsTheMutexOn) {
    Mutex mutex;
    // The thread ends still holding the lock, and the main thread can take it afterwards.
    std::thread([&] { mutex.lock(); }).join();
    EXPECT_TRUE(mutex.tryLock());
    EXPECT_TRUE(mutex.unlock());
}

TEST(Mutex, SerialisesCounterUpdates) {
    Mutex mutex;
    long counter = 0;
    std::thread threads[4];
    for (auto& t : threads) {
        t = std::thread([&] {
            for (int i = 0; i < 20000; ++i) {
                MutexLock hold(mutex);
                ++counter;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // Four threads each add 20000, so any lost update leaves the total below 80000.
    EXPECT_EQ(80000, counter);
}

}  // namespace
}  // namespace OSTKIT
