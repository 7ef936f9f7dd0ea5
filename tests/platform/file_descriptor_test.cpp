/*
 * Checks the descriptor wrappers. openForOverwrite opens only an existing, writable file,
 * seekFromStart and writeBytes change bytes in place, and flushToDisk, fileSizeOf and
 * lastWriteTimeOf report on the open file. Failures come back as -1 or false with errno set, and
 * each call tested here fails on a closed or negative descriptor.
 */
#include "platform/file_descriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "tests/support/temp_folder.h"

namespace platform {
namespace {

TEST(FileDescriptor, OverwritesInPlaceWithoutTruncatingOrExtending) {
    TempFolder folder;
    const std::string file = folder.writeFile("data.bin", "0123456789");
    const int descriptor = openForOverwrite(file.c_str());
    ASSERT_GE(descriptor, 0);
    // Writing "abc" at offset 4 turns 0123456789 into 0123abc789, and "X" at offset 0 then gives
    // X123abc789; the size stays 10, so neither the open nor the writes truncate or extend.
    EXPECT_EQ(seekFromStart(descriptor, 4), 4);
    EXPECT_EQ(writeBytes(descriptor, "abc", 3), 3);
    EXPECT_EQ(seekFromStart(descriptor, 0), 0);
    EXPECT_EQ(writeBytes(descriptor, "X", 1), 1);
    EXPECT_TRUE(flushToDisk(descriptor));
    std::int64_t size = -1;
    EXPECT_TRUE(fileSizeOf(descriptor, &size));
    EXPECT_EQ(size, 10);
    EXPECT_EQ(closeDescriptor(descriptor), 0);
    EXPECT_EQ(TempFolder::contentOf(file), "X123abc789");
}

TEST(FileDescriptor, NeverCreatesAFile) {
    TempFolder folder;
    const std::string missing = folder / "missing.bin";
    // Cleared first so that ENOENT can only come from this call.
    errno = 0;
    EXPECT_EQ(openForOverwrite(missing.c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(FileDescriptor, RefusesADirectory) {
    TempFolder folder;
    EXPECT_EQ(openForOverwrite(folder.path().string().c_str()), -1);
    EXPECT_NE(errno, 0);
}

TEST(FileDescriptor, RefusesAReadOnlyFile) {
    TempFolder folder;
    const std::string file = folder.writeFile("locked.bin", "data");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    // If a plain stream can still open the file for appending, this user bypasses the mode, as
    // root does, and the refusal cannot be tested.
    if (std::ofstream(file, std::ios::app).is_open())
        GTEST_SKIP() << "this user may write read-only files";
    errno = 0;
    EXPECT_EQ(openForOverwrite(file.c_str()), -1);
    EXPECT_EQ(errno, EACCES);
}

TEST(FileDescriptor, ReportsTheLastWriteTime) {
    TempFolder folder;
    const std::string file = folder.writeFile("data.bin", "x");
    const int descriptor = openForOverwrite(file.c_str());
    ASSERT_GE(descriptor, 0);
    FileTime written{};
    EXPECT_TRUE(lastWriteTimeOf(descriptor, &written));
    closeDescriptor(descriptor);
    // Some time after 2020-01-01 (132223104000000000 units).
    const std::uint64_t units = (static_cast<std::uint64_t>(written.high) << 32) | written.low;
    EXPECT_GT(units, 132223104000000000ull);
}

TEST(FileDescriptor, AClosedDescriptorFailsEveryCall) {
    TempFolder folder;
    const std::string file = folder.writeFile("data.bin", "x");
    const int descriptor = openForOverwrite(file.c_str());
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(closeDescriptor(descriptor), 0);
    std::int64_t size = 0;
    FileTime written{};
    // Both the number just closed and -1 must fail; errno is read after writeBytes, the last
    // failing call before the check.
    for (int invalid : {descriptor, -1}) {
        EXPECT_FALSE(flushToDisk(invalid));
        EXPECT_FALSE(fileSizeOf(invalid, &size));
        EXPECT_FALSE(lastWriteTimeOf(invalid, &written));
        EXPECT_EQ(seekFromStart(invalid, 0), -1);
        EXPECT_EQ(writeBytes(invalid, "x", 1), -1);
        EXPECT_EQ(errno, EBADF);
        EXPECT_EQ(closeDescriptor(invalid), -1);
    }
}

}  // namespace
}  // namespace platform
