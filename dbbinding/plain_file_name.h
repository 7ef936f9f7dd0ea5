// The name handed to SQLite for a database path.
#pragma once

#include <string>

namespace corvane {

// path as a name that SQLite opens as a plain file name whatever the process's
// URI setting: SQLite reads a name that begins with "file:" as a URI when URI
// names are on (another library in the same VM may have started SQLite with
// them on before the binding could switch them off), and "./" in front names
// the same file without being parsed. Other paths are returned unchanged.
std::string plainFileName(const std::string& path);

}  // namespace corvane
