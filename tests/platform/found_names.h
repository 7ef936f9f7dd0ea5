// The names a directory search yields, for the tests of either platform's search.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/directory_search.h"

namespace platform {

// Every name the search of pattern yields (none when it finds nothing); checks
// that a finished search stays finished.
inline std::set<std::string> namesFound(const std::string& pattern) {
    std::set<std::string> names;
    FoundFile found{};
    auto search = startDirectorySearch(pattern.c_str(), &found);
    if (search == nullptr)
        return names;
    do {
        names.insert(found.name);
    } while (search->next(&found));
    EXPECT_FALSE(search->next(&found)) << "a finished search stays finished";
    return names;
}

}  // namespace platform
