# The Windows build: the Win32 side of platform/ and the Windows libraries it calls.
# Included by the top CMakeLists.txt right after corvane_platform is made.

# kernel32 (mutexes, files, clocks), user32 (windows, messages), gdi32
# (bitmaps), advapi32 (the user name).
target_link_libraries(corvane_platform PUBLIC user32 gdi32 advapi32)

# Exported functions keep their plain names (the JNI names, JNI_OnLoad) also on
# 32-bit Windows, where the linker would otherwise add the callee-pops
# convention's "@<argument bytes>" to each.
add_link_options(-Wl,--kill-at)
