/*
 * Puts "./" before any path that begins with "file:", so SQLite opens it as a plain name.
 */
#include "dbbinding/plain_file_name.h"

namespace corvane {

std::string plainFileName(const std::string& path) {
    static constexpr char kUriScheme[] = "file:";
    if (path.compare(0, sizeof kUriScheme - 1, kUriScheme) == 0)
        return "./" + path;
    return path;
}

}  // namespace corvane
