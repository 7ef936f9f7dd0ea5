// The per-user key of the running instance: its hidden window's class and title.
#pragma once

#include <cstddef>

namespace corvane {

constexpr const char* launcherWindowClass = "CorvaneClass";

// Writes "CorvaneApp:" followed by the effective user's name into title. When
// the name cannot be read it writes "CorvaneApp:#" followed by the numeric user
// id instead: still one title per user, and one no user name can produce.
void buildInstanceTitle(char* title, std::size_t capacity);

}  // namespace corvane
