// What the shredder cannot open on Windows, with the run time's error numbers:
// a name holding '*' or '?', which Windows refuses in a file's name (EINVAL),
// and a folder (EACCES). Nothing is written: files whose names the path would
// match as a pattern, and files inside the folder, keep their bytes.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "crypto/file_shredder.h"
#include "tests/support/temp_folder.h"

namespace corvane {
namespace {

TEST(WindowsShredderNames, WildcardsAreRefusedAndMatchingFilesKeepTheirBytes) {
    const TempFolder folder;
    const std::string original(1000, 'o');
    for (const char* name : {"notes.txt", "notes1", "secretA"})
        folder.writeFile(name, original);
    for (const char* pattern : {"notes*", "notes?txt", "secret?", "*", "*.*"}) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(shredFile((folder / pattern).c_str(), 3, nullptr, nullptr), -EINVAL);
    }
    for (const char* name : {"notes.txt", "notes1", "secretA"})
        EXPECT_EQ(TempFolder::contentOf(folder / name), original) << name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 3);
}

TEST(WindowsShredderNames, AFolderIsRefusedAndItsFilesKeepTheirBytes) {
    const TempFolder folder;
    const std::string original(1000, 'o');
    const std::string inside = folder.writeFile("inside.bin", original);
    EXPECT_EQ(shredFile(folder.path().string().c_str(), 1, nullptr, nullptr), -EACCES);
    EXPECT_EQ(TempFolder::contentOf(inside), original);
}

}  // namespace
}  // namespace corvane
