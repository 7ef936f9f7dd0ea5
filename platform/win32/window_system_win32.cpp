// The window system on Windows: window classes, hidden windows, sent messages
// and the message loop of user32. Seam window procedures are plain functions,
// so every registered class gets one system procedure that passes each
// message on to the class's seam procedure.
#include "platform/window_system.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/win32/windows_api.h"

namespace platform {

namespace {

HWND toHwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

WindowHandle toHandle(HWND window) {
    return reinterpret_cast<WindowHandle>(window);
}

// The seam procedure of every class registered through registerWindowClass, by atom.
class ClassProcedures {
  public:
    void add(ATOM atom, WindowProcedure procedure) {
        std::lock_guard<std::mutex> guard(lock_);
        byAtom_[atom] = procedure;
    }
    WindowProcedure find(ATOM atom) {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = byAtom_.find(atom);
        return it == byAtom_.end() ? nullptr : it->second;
    }

  private:
    std::mutex lock_;
    std::map<ATOM, WindowProcedure> byAtom_;
};

ClassProcedures& classProcedures() {
    // Never destroyed: windows may still receive messages while the process ends.
    static ClassProcedures* procedures = new ClassProcedures;
    return *procedures;
}

LRESULT CALLBACK passToSeamProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const ATOM atom = static_cast<ATOM>(GetClassWord(window, GCW_ATOM));
    if (WindowProcedure procedure = classProcedures().find(atom))
        return procedure(toHandle(window), message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

// The message as the system hands it to TranslateMessage and DispatchMessage:
// the time and cursor position are those of the thread's last retrieved message.
MSG toMsg(const Message& message) {
    MSG msg{};
    msg.hwnd = toHwnd(message.window);
    msg.message = message.message;
    msg.wParam = message.wParam;
    msg.lParam = message.lParam;
    msg.time = static_cast<DWORD>(GetMessageTime());
    const DWORD position = GetMessagePos();
    msg.pt.x = static_cast<short>(LOWORD(position));
    msg.pt.y = static_cast<short>(HIWORD(position));
    return msg;
}

// Held while a window of one class and title is searched for and created, so
// that the two are one step among the processes of the session (the reach of
// FindWindowA): of several creating the same class and title at once, exactly
// one gets its window. A named mutex per class and title; the name holds a
// hash of both, since object names are short. Without the mutex (the system
// refused it) the creation goes on unguarded.
class CreationLock {
  public:
    CreationLock(const char* className, const char* title) {
        // FNV-1a, 64 bits, over class, a zero byte and title.
        std::uint64_t hash = 0xcbf29ce484222325ull;
        auto mix = [&hash](unsigned char byte) {
            hash ^= byte;
            hash *= 0x100000001b3ull;
        };
        for (const char* c = className; *c != '\0'; ++c)
            mix(static_cast<unsigned char>(*c));
        mix(0);
        for (const char* c = title; *c != '\0'; ++c)
            mix(static_cast<unsigned char>(*c));
        char name[64];
        std::snprintf(name, sizeof name, "Local\\CorvaneWindow-%016llx",
                      static_cast<unsigned long long>(hash));
        mutex_ = CreateMutexA(nullptr, FALSE, name);
        if (mutex_ != nullptr) {
            // WAIT_ABANDONED: a creator ended while holding it; the lock is ours.
            const DWORD wait = WaitForSingleObject(mutex_, INFINITE);
            held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        }
    }
    ~CreationLock() {
        if (held_)
            ReleaseMutex(mutex_);
        if (mutex_ != nullptr)
            CloseHandle(mutex_);
    }
    CreationLock(const CreationLock&) = delete;
    CreationLock& operator=(const CreationLock&) = delete;

  private:
    HANDLE mutex_ = nullptr;
    bool held_ = false;
};

}  // namespace

uint16_t registerWindowClass(const char* className, WindowProcedure procedure) {
    if (className == nullptr || className[0] == '\0' || procedure == nullptr)
        return 0;
    // Style 0, no class extra bytes, 8 extra bytes per window, no module
    // handle, icon, cursor, background brush or menu.
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = passToSeamProcedure;
    windowClass.cbWndExtra = 8;
    windowClass.lpszClassName = className;
    const ATOM atom = RegisterClassExA(&windowClass);
    if (atom != 0)
        classProcedures().add(atom, procedure);
    return atom;
}

bool windowsFindable(char*, std::size_t) {
    // FindWindowA reaches every window of the session; nothing to set up first.
    return true;
}

bool windowCreationProblem(char*, std::size_t) {
    // Every window of the session is findable; a refused creation has no folder to name.
    return false;
}

WindowHandle createHiddenWindow(const char* className, const char* title) {
    if (className == nullptr || title == nullptr)
        return nullptr;
    const CreationLock lock(className, title);
    if (FindWindowA(className, title) != nullptr)
        return nullptr;  // a live window already has this class and title
    // An overlapped window that is never shown, at no size, without parent,
    // menu, module handle or creation data.
    return toHandle(CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, 0, 0, nullptr,
                                    nullptr, nullptr, nullptr));
}

bool destroyWindow(WindowHandle window) {
    return window != nullptr && DestroyWindow(toHwnd(window)) != 0;
}

WindowHandle findWindow(const char* className, const char* title) {
    if (className == nullptr || title == nullptr)
        return nullptr;
    return toHandle(FindWindowA(className, title));
}

unsigned long windowThreadProcessId(WindowHandle window, unsigned long* processId) {
    DWORD process = 0;
    const DWORD thread = window != nullptr ? GetWindowThreadProcessId(toHwnd(window), &process) : 0;
    if (processId != nullptr)
        *processId = thread != 0 ? process : 0;
    return thread;
}

SendOutcome sendMessageWithTimeout(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam,
                                   unsigned timeoutMs, bool abortIfHung, intptr_t* result) {
    if (window == nullptr)
        return SendOutcome::failed;
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutA(toHwnd(window), message, wParam, lParam,
                            abortIfHung ? SMTO_ABORTIFHUNG : SMTO_NORMAL, timeoutMs,
                            result != nullptr ? &answer : nullptr) != 0) {
        if (result != nullptr)
            *result = static_cast<intptr_t>(answer);
        return SendOutcome::answered;
    }
    // A window that is gone could not be reached; a live one did not answer in time.
    return IsWindow(toHwnd(window)) ? SendOutcome::timedOut : SendOutcome::failed;
}

bool getMessage(Message* out) {
    MSG msg{};
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    out->window = toHandle(msg.hwnd);
    out->message = msg.message;
    out->wParam = msg.wParam;
    out->lParam = msg.lParam;
    // 0: the quit, whose wParam is the exit code; -1: the call itself failed,
    // which a loop must not take for a message either.
    return got > 0;
}

void translateMessage(const Message& message) {
    const MSG msg = toMsg(message);
    TranslateMessage(&msg);
}

intptr_t dispatchMessage(const Message& message) {
    const MSG msg = toMsg(message);
    return DispatchMessageA(&msg);
}

void postQuitMessage(int exitCode) {
    PostQuitMessage(exitCode);
}

intptr_t defaultWindowProcedure(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    return DefWindowProcA(toHwnd(window), message, wParam, lParam);
}

WindowSystemFunction findWindowSystemFunction(const char* library, const char* name) {
    if (library == nullptr || name == nullptr)
        return nullptr;
    // The system's own libraries stay loaded for the life of the process.
    const HMODULE module = LoadLibraryA(library);
    if (module == nullptr)
        return nullptr;
    return reinterpret_cast<WindowSystemFunction>(GetProcAddress(module, name));
}

}  // namespace platform
