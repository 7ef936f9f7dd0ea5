# The Windows build: the Win32 side of platform/ and the Windows libraries it calls.
# Included by the top CMakeLists.txt right after corvane_platform is made.

# kernel32 (mutexes, files, clocks), user32 (windows, messages), gdi32
# (bitmaps), advapi32 (the user name).
target_link_libraries(corvane_platform PUBLIC user32 gdi32 advapi32)

# Exported functions keep their plain names (the JNI names, JNI_OnLoad) also on
# 32-bit Windows, where the linker would otherwise add the callee-pops
# convention's "@<argument bytes>" to each.
add_link_options(-Wl,--kill-at)

# A static libcrypto draws its random seed from bcrypt (BCryptGenRandom).
if(OPENSSL_USE_STATIC_LIBS)
  target_link_libraries(OpenSSL::Crypto INTERFACE bcrypt)
endif()

# Tests of the shared suites that need what Windows does not give, left out of
# the Windows runs (GoogleTest patterns; see corvane_test_suite):
#  - paths longer than MAX_PATH (260 characters), which Windows refuses:
set(CORVANE_TESTS_LEFT_OUT
    FileSystemTest.MakeDirsRefusesAPathLongerThanItsLimit
    DirIteratorTest.ADirectoryBeyondTheSearchBufferEndsAtOnce
    DirIteratorTest.EntryPathsAreCutToTheirField)
