// Windows of the host's window system as the launcher needs them: a private
// window class, a hidden window that later processes of the same user find by
// class and title, synchronous messages with a time-out, and the owning
// thread's message loop that delivers them.
//
// Windows and the message loop belong to the thread that created the window
// (its "owner thread"); a message sent to a window always runs the window's
// procedure on that thread, while it waits in getMessage (or directly, when the
// owner thread sends to its own window). Windows of another user are out of
// reach: they are never found and cannot be sent to.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct WindowObject;
using WindowHandle = WindowObject*;

// Message numbers. They have the values of the Windows messages they stand
// for, so that a number means the same thing to every implementation.
namespace window_messages {
constexpr unsigned create = 0x0001;
constexpr unsigned destroy = 0x0002;
constexpr unsigned close = 0x0010;
constexpr unsigned command = 0x0111;
// The first number free for a program's own messages.
constexpr unsigned firstPrivate = 0x0400;
}  // namespace window_messages

using WindowProcedure = intptr_t (*)(WindowHandle window, unsigned message, uintptr_t wParam,
                                     intptr_t lParam);

// Registers a window class for the calling process. Returns a non-zero atom;
// 0 when the name is empty or already registered, or the procedure is null.
// Any thread may call it.
uint16_t registerWindowClass(const char* className, WindowProcedure procedure);

// Whether windows that this process creates can be found by the later
// processes of its user. When they cannot, writes why into reason (one line,
// NUL-terminated, cut to capacity) and returns false; createHiddenWindow then
// fails and findWindow finds no window of another process. On POSIX that takes
// a private folder for the window channel (see window_system_posix.cpp);
// Windows always can. Any thread may call it.
bool windowsFindable(char* reason, std::size_t capacity);

// Creates a window of a registered class that is never shown, owned by the
// calling thread. Its procedure receives `create` before this returns (a
// result of -1 there destroys the window again and gives null). From then on
// processes of the same user find it by class and title and can send to it.
// Returns null when the class is unknown or the system refuses, and when
// another live window of this user already holds the same class and title: the
// check and the creation are one step per user, so of several processes of
// one user that create the same class and title at once, exactly one succeeds.
// Also null when windowsFindable is false.
WindowHandle createHiddenWindow(const char* className, const char* title);

// Why the calling thread's last createHiddenWindow gave null when no live window
// held the class and title but the window could not be made findable: writes
// it into reason (one line, NUL-terminated, cut to capacity, in the form
// windowsFindable uses) and returns true. Returns false, writing nothing, when
// that call succeeded, was refused for a live window or an unknown class, or
// when the thread made none. On POSIX this names, for each folder the window
// could have listened in, the folder, or the file in it, that could not be
// used or made and why (a folder that cannot be made is something looking, as
// windowsFindable does, cannot tell); Windows never has such a reason.
bool windowCreationProblem(char* reason, std::size_t capacity);

// Destroys a window owned by the calling thread: its procedure receives
// `destroy`, then the window can no longer be found and the handle is invalid.
// False (nothing done) for a handle that is not a live window of this thread.
bool destroyWindow(WindowHandle window);

// Finds a live window of the calling user, in this process or another one,
// with exactly this class and title. Null when there is none. A handle to a
// window of another process stays usable for the life of this process (a send
// to a window that has gone fails). Any thread may call it.
WindowHandle findWindow(const char* className, const char* title);

// The ids of the thread and process that own a window. Returns the thread id,
// and stores the process id in *processId (when not null); 0 for both when the
// handle is null. Any thread may call it.
unsigned long windowThreadProcessId(WindowHandle window, unsigned long* processId);

enum class SendOutcome {
    answered,  // the procedure ran and *result holds its result
    timedOut,  // no answer within the time-out, or the owner was found hung
    failed     // no such window any more, or it could not be reached
};

// The time after which a thread that has not taken a waiting message counts as
// hung.
constexpr unsigned hungThreadMs = 5000;

// Sends a message to a window and waits for its procedure's result, at most
// timeoutMs milliseconds. Sent by the owner thread itself, the procedure runs
// at once; otherwise it runs on the owner thread when that thread next waits in
// getMessage. With abortIfHung the sender gives up as soon as the owner thread
// has left the message untaken for hungThreadMs. A message whose sender has
// given up before the owner took it is dropped on POSIX; Windows may still
// deliver it once the owner takes its messages again. result may be null. Any
// thread may call it.
SendOutcome sendMessageWithTimeout(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam,
                                   unsigned timeoutMs, bool abortIfHung, intptr_t* result);

// What the launcher's loop handles: a message posted to the calling thread.
struct Message {
    WindowHandle window = nullptr;
    unsigned message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Waits for the next message posted to the calling thread. While it waits it
// delivers the messages sent to the thread's windows (they are not returned).
// Returns false once a quit has been posted (out->wParam is then the exit
// code), true with a posted message otherwise. Must run on the owner thread.
bool getMessage(Message* out);

// Turns key presses into character messages. Hidden windows receive no
// keyboard input, so on POSIX there is nothing to translate.
void translateMessage(const Message& message);

// Runs the procedure of the message's window with it and returns its result;
// 0 for a message without a live window of this thread.
intptr_t dispatchMessage(const Message& message);

// Posts a quit to the calling thread: its getMessage returns false once the
// messages posted before it have been taken.
void postQuitMessage(int exitCode);

// The host's default handling of a message: a close request destroys the
// window. On POSIX every other message is ignored and the result is 0; Windows
// gives each message its system default (DefWindowProcA).
intptr_t defaultWindowProcedure(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);

// A function of the window system's own libraries, looked up by library and
// function name at run time. Null when the library or the function is not
// there. Cast it to its real type before calling it.
using WindowSystemFunction = void (*)();
WindowSystemFunction findWindowSystemFunction(const char* library, const char* name);

// The calling convention of the window system's own functions: the Windows
// API's (__stdcall) on 32-bit Windows, the platform's default elsewhere.
#if defined(_WIN32) && !defined(_WIN64)
#define PLATFORM_SYSTEM_CALL __stdcall
#else
#define PLATFORM_SYSTEM_CALL
#endif

// The type of "AllowSetForegroundWindow" in "user32": lets the process with
// the given id bring its windows to the foreground. Non-zero on success.
using AllowForegroundFunction = int(PLATFORM_SYSTEM_CALL*)(unsigned long processId);

}  // namespace platform
