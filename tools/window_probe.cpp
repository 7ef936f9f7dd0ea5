// Looks for the calling user's running Corvane instance and talks to its
// hidden window, as a later start of the program would. Used by the demo and
// the tests; `corvane_window_probe --help` prints the usage below.
//
// Exit status: 0 done (found, answered, ready), 1 no instance or no answer,
// 2 a command line that is not one of the forms of the usage.
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "launcher/instance_title.h"
#include "launcher/launcher.h"
#include "platform/window_system.h"

namespace {

// Used by send and by close when no timeout is given.
constexpr unsigned defaultSendTimeoutMs = 5000;
constexpr unsigned long defaultReadySeconds = 60;

void printUsage(std::FILE* stream) {
    std::fprintf(
        stream,
        "usage: corvane_window_probe [--title <text>] <command>\n"
        "commands:\n"
        "  find                          prints \"pid <n>\" of the running instance, or \"no instance\"\n"
        "  send <message> [timeout-ms]   sends a message number (decimal or 0x hex) and prints\n"
        "                                answered, timed out, failed or no instance (default %u ms)\n"
        "  wait-ready [seconds]          waits until an instance serves its message loop (default %lu s)\n"
        "  close                         asks the instance to close (message 16)\n"
        "  --help                        prints this text\n"
        "messages: %u asks the application to come forward; 16 closes the instance (it then exits 0);\n"
        "  0 and numbers the program does not handle are answered without effect\n"
        "--title <text> names another title than this user's instance key.\n"
        "exit status: 0 done, 1 no instance or no answer, 2 bad command line\n",
        defaultSendTimeoutMs, defaultReadySeconds, corvane::WM_ACTIVATE_INSTANCE);
}

int usageError() {
    printUsage(stderr);
    return 2;
}

// A whole argument as a number no larger than max: decimal digits, or 0x and
// hexadecimal digits. Signs, blanks, other bases and trailing text are refused
// (strtoul alone would read "hello" as 0 and "-1" as its largest value).
bool parseNumber(const char* text, unsigned long max, unsigned long* out) {
    int base = 10;
    const char* digits = text;
    // Example: "0x1F" is read as 31, while "0x" alone leaves no digits and is refused, as is an
    // empty text.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        digits = text + 2;
    }
    const char* allowed = base == 16 ? "0123456789abcdefABCDEF" : "0123456789";
    if (digits[0] == '\0' || std::strspn(digits, allowed) != std::strlen(digits))
        return false;
    // Cleared first so an ERANGE left by an earlier call cannot refuse a valid number.
    errno = 0;
    const unsigned long value = std::strtoul(digits, nullptr, base);
    if (errno == ERANGE || value > max)
        return false;
    *out = value;
    return true;
}

const char* outcomeText(platform::SendOutcome outcome) {
    switch (outcome) {
        case platform::SendOutcome::answered:
            return "answered";
        case platform::SendOutcome::timedOut:
            return "timed out";
        // Every outcome other than answered or timed out prints "failed".
        default:
            return "failed";
    }
}

// The instance window is looked up by the launcher's class and the title; the process id printed
// is that of the process owning the window.
int find(const char* title) {
    platform::WindowHandle window = platform::findWindow(corvane::launcherWindowClass, title);
    if (window == nullptr) {
        std::printf("no instance\n");
        return 1;
    }
    unsigned long processId = 0;
    platform::windowThreadProcessId(window, &processId);
    std::printf("pid %lu\n", processId);
    return 0;
}

// One send with both parameters 0; only an answer gives exit 0, while a timeout or failure gives 1
// after its text is printed.
int send(const char* title, unsigned message, unsigned timeoutMs) {
    platform::WindowHandle window = platform::findWindow(corvane::launcherWindowClass, title);
    if (window == nullptr) {
        std::printf("no instance\n");
        return 1;
    }
    const platform::SendOutcome outcome =
        platform::sendMessageWithTimeout(window, message, 0, 0, timeoutMs, false, nullptr);
    std::printf("%s\n", outcomeText(outcome));
    return outcome == platform::SendOutcome::answered ? 0 : 1;
}

// Polls about every 100 ms; each poll sends message 0 with a one-second timeout, and an answer
// means the instance is running its message loop. With 0 seconds the loop never runs and the wait
// fails at once.
int waitReady(const char* title, unsigned long seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        platform::WindowHandle window = platform::findWindow(corvane::launcherWindowClass, title);
        if (window != nullptr && platform::sendMessageWithTimeout(window, 0, 0, 0, 1000, false, nullptr) ==
                                     platform::SendOutcome::answered)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::fprintf(stderr, "corvane_window_probe: no instance served its loop in time\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    char title[512];
    // The default title is this user's instance title. "--title" takes the next argument in its
    // place, cut to 511 characters; "--title" with nothing after it is then read as the command
    // and refused.
    corvane::buildInstanceTitle(title, sizeof title);
    int next = 1;
    if (argc > 2 && std::strcmp(argv[1], "--title") == 0) {
        std::snprintf(title, sizeof title, "%s", argv[2]);
        next = 3;
    }
    if (next >= argc)
        return usageError();
    const std::string command = argv[next];
    // Operands are the arguments after the command; each command accepts only its own counts, and
    // every other form ends in a usage error.
    const int operands = argc - next - 1;
    const char* first = operands >= 1 ? argv[next + 1] : nullptr;
    const char* second = operands >= 2 ? argv[next + 2] : nullptr;

    if ((command == "--help" || command == "-h") && operands == 0) {
        printUsage(stdout);
        return 0;
    }
    if (command == "find" && operands == 0)
        return find(title);
    // Closing is a send of the close message with the default timeout, so it exits 0 only when the
    // instance answers.
    if (command == "close" && operands == 0)
        return send(title, platform::window_messages::close, defaultSendTimeoutMs);
    if (command == "send" && (operands == 1 || operands == 2)) {
        unsigned long message = 0;
        unsigned long timeoutMs = defaultSendTimeoutMs;
        // Both numbers are limited to UINT_MAX so the casts to unsigned below keep every bit.
        if (!parseNumber(first, UINT_MAX, &message) ||
            (second != nullptr && !parseNumber(second, UINT_MAX, &timeoutMs)))
            return usageError();
        return send(title, static_cast<unsigned>(message), static_cast<unsigned>(timeoutMs));
    }
    if (command == "wait-ready" && operands <= 1) {
        unsigned long seconds = defaultReadySeconds;
        // A day at most: the deadline must stay within the clock's range.
        if (first != nullptr && !parseNumber(first, 86400, &seconds))
            return usageError();
        return waitReady(title, seconds);
    }
    return usageError();
}
