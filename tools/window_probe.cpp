// Looks for the calling user's running Corvane instance and talks to its
// hidden window, as a later start of the program would. Used by the demo and
// the tests.
//
//   corvane_window_probe find                  found: prints "pid <n>", exit 0; none: exit 1
//   corvane_window_probe send <message> [ms]   prints answered/timed out/failed; exit 0 when answered
//   corvane_window_probe wait-ready [seconds]  waits until the instance serves its message loop
//   corvane_window_probe close                 asks the instance to close (ends its loop)
// Option --title <text> names another title than this user's instance key.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "launcher/instance_title.h"
#include "platform/window_system.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: corvane_window_probe [--title <text>] find | send <message> [timeout-ms] | "
                 "wait-ready [seconds] | close\n");
    return 2;
}

const char* outcomeText(platform::SendOutcome outcome) {
    switch (outcome) {
        case platform::SendOutcome::answered:
            return "answered";
        case platform::SendOutcome::timedOut:
            return "timed out";
        default:
            return "failed";
    }
}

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

}  // namespace

int main(int argc, char** argv) {
    char title[512];
    corvane::buildInstanceTitle(title, sizeof title);
    int next = 1;
    if (argc > 2 && std::strcmp(argv[1], "--title") == 0) {
        std::snprintf(title, sizeof title, "%s", argv[2]);
        next = 3;
    }
    if (next >= argc)
        return usage();
    const std::string command = argv[next];
    const char* first = next + 1 < argc ? argv[next + 1] : nullptr;
    const char* second = next + 2 < argc ? argv[next + 2] : nullptr;

    if (command == "find") {
        platform::WindowHandle window = platform::findWindow(corvane::launcherWindowClass, title);
        if (window == nullptr)
            return 1;
        unsigned long processId = 0;
        platform::windowThreadProcessId(window, &processId);
        std::printf("pid %lu\n", processId);
        return 0;
    }
    if (command == "send" && first != nullptr)
        return send(title, static_cast<unsigned>(std::strtoul(first, nullptr, 0)),
                    second != nullptr ? static_cast<unsigned>(std::strtoul(second, nullptr, 0)) : 5000);
    if (command == "close")
        return send(title, platform::window_messages::close, 5000);
    if (command == "wait-ready") {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::seconds(first != nullptr ? std::strtoul(first, nullptr, 0) : 60);
        while (std::chrono::steady_clock::now() < end) {
            platform::WindowHandle window = platform::findWindow(corvane::launcherWindowClass, title);
            if (window != nullptr &&
                platform::sendMessageWithTimeout(window, 0, 0, 0, 1000, false, nullptr) ==
                    platform::SendOutcome::answered)
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::fprintf(stderr, "corvane_window_probe: no instance served its loop in time\n");
        return 1;
    }
    return usage();
}
