/*
 * Checks FixedNativeMethodTable<N> as appendNativeMethod fills it: entries keep name, signature
 * and function pointer in the order appended, and count() tells how many there are. rewind() sets
 * the count back to 0 so the next append overwrites the first slot, and an append past N aborts
 * with a message.
 */
#include "crypto/natives/native_method_table.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Two distinct functions, so the pointer stored in an entry shows which one was appended.
void nativeA() {}
void nativeB() {}

TEST(NativeMethodTable, AppendsInOrderAndCountsFromTheFirstEntry) {
    FixedNativeMethodTable<4> table;
    EXPECT_EQ(table.count(), 0);
    const char* names[] = {"encrypt", "decrypt", "processId", "shred"};
    for (const char* name : names) {
        appendNativeMethod(table, name, "([B)[B", reinterpret_cast<void*>(&nativeA));
    }
    ASSERT_EQ(table.count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(table.entries()[i].name, names[i]);
        EXPECT_STREQ(table.entries()[i].signature, "([B)[B");
        EXPECT_EQ(table.entries()[i].fnPtr, reinterpret_cast<void*>(&nativeA));
    }
}

TEST(NativeMethodTable, RewindLetsTheNextClassOverwriteTheEntries) {
    FixedNativeMethodTable<100> table;
    for (int i = 0; i < 13; ++i) {
        appendNativeMethod(table, "first", "(J)V", reinterpret_cast<void*>(&nativeA));
    }
    table.rewind();
    EXPECT_EQ(table.count(), 0);
    appendNativeMethod(table, "second", "(J)I", reinterpret_cast<void*>(&nativeB));
    ASSERT_EQ(table.count(), 1);
    EXPECT_STREQ(table.entries()[0].name, "second");
    EXPECT_EQ(table.entries()[0].fnPtr, reinterpret_cast<void*>(&nativeB));
}

// With room for one entry, the second append must end the process with the table-full message.
TEST(NativeMethodTableDeathTest, AppendingToAFullTableAborts) {
    FixedNativeMethodTable<1> table;
    appendNativeMethod(table, "only", "()V", reinterpret_cast<void*>(&nativeA));
    EXPECT_DEATH(appendNativeMethod(table, "extra", "()V", reinterpret_cast<void*>(&nativeA)),
                 "Native method table is full");
}

}  // namespace
}  // namespace corvane
