# The Windows build: the Win32 side of platform/ and the Windows libraries it calls.
# Included by the top CMakeLists.txt right after corvane_platform is made.

# kernel32 (mutexes, files, clocks), user32 (windows, messages), gdi32
# (bitmaps), advapi32 (the user name; a static libcrypto of a GCC build also
# draws its random seed from advapi32's CryptGenRandom).
target_link_libraries(corvane_platform PUBLIC user32 gdi32 advapi32)

# Exported functions keep their plain names (the JNI names, JNI_OnLoad) also on
# 32-bit Windows, where the linker would otherwise add the callee-pops
# convention's "@<argument bytes>" to each.
add_link_options(-Wl,--kill-at)

# The program's first initialisation of OpenSSL asks it to read no configuration
# file (crypto/cipher_table.cpp): Windows has no folder for one that only
# administrators are sure to write, and a configuration file can load any DLL.
target_compile_definitions(OpenSSL::Crypto INTERFACE CORVANE_OPENSSL_WITHOUT_CONFIG_FILE)

# Tests of the shared suites that need what Windows does not give, left out of
# the Windows runs (GoogleTest patterns; see corvane_test_suite). Each names the
# test of tests/windows/ for the Windows side of its behaviour, or says that
# none runs here. (Tests that skip themselves where Windows cannot
# do what they need, such as the shredder's refusal of a symbolic link, which
# Wine cannot make, stay in the runs.)
set(CORVANE_TESTS_LEFT_OUT
    #  - paths longer than MAX_PATH (260 characters), which Windows refuses
    #    (windows_paths_test.cpp):
    FileSystemTest.MakeDirsRefusesAPathLongerThanItsLimit
    DirIteratorTest.ADirectoryBeyondTheSearchBufferEndsAtOnce
    DirIteratorTest.EntryPathsAreCutToTheirField
    #  - a splash without a reachable display: a Windows program always has its
    #    desktop (splash_window_win32_test.cpp tests the splash there):
    SplashWindowTest.WithoutADisplayTheSplashIsSkippedAndEveryStepIsHarmless
    #  - case-sensitive names, and "*.*" matching only names with a dot: Windows
    #    compares names without case, and its "*.*" matches every name
    #    (directory_search_win32_test.cpp):
    DirectorySearchTest.WildcardsMatchAsTheHostComparesNames
    #  - symbolic links, which a Windows process may create only with a privilege
    #    (and Wine's run time not at all; no Windows test):
    DirectorySearchTest.ALinkThatLeadsNowhereIsStillListed
    #  - removing a file that is open, which Windows refuses while any handle is
    #    open (no Windows test):
    ShredderUnderFaults.FileRemovedDuringAPassIsFinishedUnseenAndNotMadeAgain
    #  - the run time's error numbers for opening a folder (EISDIR; Windows's is
    #    EACCES) and a name with '*' or '?' (ENOENT; Windows refuses such a name
    #    with EINVAL): shred_names_win32_test.cpp tests both on Windows:
    ShredderUnderFaults.AFolderIsRefusedAndLeftAlone
    ShredderUnderFaults.WildcardsNameNoOtherFile
    #  - file names holding ':' and '?', which SQLite reads as URIs where URI names
    #    are on and which Windows refuses as names of files (no Windows test; the
    #    Windows SQLite has URI names off):
    PlainFileName.UriLikeNamesOpenTheFileOfThatNameWritable
    #  - giving up on a hung window after the hung threshold (SMTO_ABORTIFHUNG):
    #    Wine does not detect hung windows and waits for the whole time-out (no
    #    Windows test runs here):
    WindowSystemTest.AbortIfHungGivesUpAfterTheHungThresholdDespiteALongerTimeOut)
