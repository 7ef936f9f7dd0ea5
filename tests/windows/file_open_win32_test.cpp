// How the Win32 side opens a file for overwriting: the run-time library's
// error numbers for the system's errors, and which reparse points it refuses
// as links.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>

#include "platform/win32/crt_errno.h"
#include "platform/win32/reparse_tag.h"

namespace platform {
namespace {

// The table below names the run-time library's error numbers; these are its
// values, which differ from those of POSIX systems.
static_assert(E2BIG == 7 && ENOEXEC == 8 && EBADF == 9 && ECHILD == 10 && EAGAIN == 11 && ENOMEM == 12 &&
                  EACCES == 13 && EEXIST == 17 && EXDEV == 18 && EINVAL == 22 && EMFILE == 24 &&
                  ENOSPC == 28 && EPIPE == 32 && ENOTEMPTY == 41 && ENOENT == 2,
              "the run-time library's error numbers");
// A refused link gives ELOOP, which the run-time library's table never gives.
static_assert(ELOOP == 114, "the run-time library's number for a loop of links");

TEST(WindowsFileErrors, EachErrorGetsTheRunTimeLibrarysNumber) {
    struct Case {
        std::uint32_t error;
        int expected;
    };
    const Case listed[] = {
        {1, EINVAL},   {2, ENOENT},    {3, ENOENT},   {4, EMFILE},   {5, EACCES},   {6, EBADF},
        {7, ENOMEM},   {8, ENOMEM},    {9, ENOMEM},   {10, E2BIG},   {11, ENOEXEC}, {12, EINVAL},
        {13, EINVAL},  {15, ENOENT},   {16, EACCES},  {17, EXDEV},   {18, ENOENT},  {33, EACCES},
        {53, ENOENT},  {65, EACCES},   {67, ENOENT},  {80, EEXIST},  {82, EACCES},  {83, EACCES},
        {87, EINVAL},  {89, EAGAIN},   {108, EACCES}, {109, EPIPE},  {112, ENOSPC}, {114, EBADF},
        {128, ECHILD}, {129, ECHILD},  {130, EBADF},  {131, EINVAL}, {132, EACCES}, {145, ENOTEMPTY},
        {158, EACCES}, {161, ENOENT},  {164, EAGAIN}, {167, EACCES}, {183, EEXIST}, {206, ENOENT},
        {215, EAGAIN}, {1816, ENOMEM},
    };
    for (const Case& c : listed)
        EXPECT_EQ(crtErrnoForWindowsError(c.error), c.expected) << "error " << c.error;

    // From ERROR_WRITE_PROTECT (19: not ready, sharing and lock violations, ...)
    // to ERROR_SHARING_BUFFER_EXCEEDED (36), and from
    // ERROR_INVALID_STARTING_CODESEG (188) to ERROR_INFLOOP_IN_RELOC_CHAIN (202).
    for (std::uint32_t error = 19; error <= 36; ++error)
        EXPECT_EQ(crtErrnoForWindowsError(error), EACCES) << "error " << error;
    for (std::uint32_t error = 188; error <= 202; ++error)
        EXPECT_EQ(crtErrnoForWindowsError(error), ENOEXEC) << "error " << error;

    // Everything else, the neighbours of the ranges and codes that opening a
    // file meets but the table leaves out (out of memory 14, handle disk full
    // 39, invalid name 123, cannot access file 1920, cannot resolve name 1921).
    for (std::uint32_t error : {0u, 14u, 37u, 39u, 123u, 187u, 203u, 1117u, 1920u, 1921u, 0xFFFFFFFFu})
        EXPECT_EQ(crtErrnoForWindowsError(error), EINVAL) << "error " << error;
}

TEST(WindowsReparseTags, OnlyTagsThatNameAnotherFileAreRefusedAsLinks) {
    struct Case {
        const char* name;
        std::uint32_t tag;
        bool namesAnotherFile;
    };
    const Case cases[] = {
        {"SYMLINK", 0xA000000C, true},
        {"MOUNT_POINT (junction)", 0xA0000003, true},
        {"LX_SYMLINK", 0xA000001D, true},
        {"GLOBAL_REPARSE", 0xA0000019, true},
        {"WCI_LINK", 0xA0000027, true},
        {"WCI_TOMBSTONE", 0xA000001F, true},
        {"PROJFS_TOMBSTONE", 0xA0000022, true},
        {"a third party's name surrogate", 0x20000001, true},
        {"CLOUD", 0x9000001A, false},
        {"CLOUD_1", 0x9000101A, false},
        {"CLOUD_7", 0x9000701A, false},
        {"CLOUD_F", 0x9000F01A, false},
        {"DEDUP", 0x80000013, false},
        {"WOF (system compression)", 0x80000017, false},
        {"APPEXECLINK", 0x8000001B, false},
        {"ONEDRIVE", 0x80000021, false},
        {"STORAGE_SYNC", 0x8000001E, false},
        {"PROJFS", 0x9000001C, false},
        {"HSM", 0xC0000004, false},
        {"HSM2", 0x80000006, false},
        {"SIS", 0x80000007, false},
        {"DFS", 0x8000000A, false},
        {"NFS", 0x80000014, false},
        {"FILE_PLACEHOLDER", 0x80000015, false},
        {"WCI", 0x80000018, false},
        {"AF_UNIX", 0x80000023, false},
        {"LX_FIFO", 0x80000024, false},
        {"a third party's tag", 0x00000001, false},
        {"every bit but the name surrogate's", 0xDFFFFFFF, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reparseTagNamesAnotherFile(c.tag), c.namesAnotherFile) << c.name;
}

}  // namespace
}  // namespace platform
