#include "platform/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

const PathConventions& hostPathConventions() {
    // '\\' is an ordinary character of POSIX file names, and there are no
    // drives or shares: a leading "//" names the root like "/".
    static const PathConventions conventions{'/', '\0', false, false, "*"};
    return conventions;
}

int makeDirectory(const char* path) {
    // The umask decides the final access, as for every new directory.
    return mkdir(path, 0777);
}

bool isExistingDirectory(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

int changeWorkingDirectory(const char* path) {
    return chdir(path);
}

bool selectDrive(int) {
    errno = ENODEV;
    return false;
}

bool driveVolumeLabel(char, char*, std::size_t) {
    errno = ENODEV;
    return false;
}

std::string temporaryDirectory() {
    const char* configured = std::getenv("TMPDIR");
    return configured != nullptr && configured[0] != '\0' ? configured : "/tmp";
}

}  // namespace platform
