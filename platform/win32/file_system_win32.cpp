// Directories, drives and the temporary folder through the C run-time
// library's directory calls and the volume information of drive roots.
#include "platform/file_system.h"

#include <direct.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/win32/windows_api.h"

namespace platform {

const PathConventions& hostPathConventions() {
    // '/' is read as '\\'; "*.*" yields every entry, also those without a dot.
    static const PathConventions conventions{'\\', '/', true, true, "*.*"};
    return conventions;
}

int makeDirectory(const char* path) {
    return _mkdir(path);
}

bool isExistingDirectory(const char* path) {
    struct _stat64 status {};
    return _stat64(path, &status) == 0 && (status.st_mode & _S_IFDIR) != 0;
}

int changeWorkingDirectory(const char* path) {
    return _chdir(path);
}

bool selectDrive(int driveNumber) {
    // Numbers outside A to Z never reach the run-time library, whose parameter
    // checks may end the process.
    if (driveNumber < 1 || driveNumber > 26) {
        errno = EINVAL;
        return false;
    }
    return _chdrive(driveNumber) == 0;
}

bool driveVolumeLabel(char driveLetter, char* label, std::size_t capacity) {
    if (driveLetter < 'A' || driveLetter > 'Z' || capacity == 0) {
        errno = EINVAL;
        return false;
    }
    const char root[] = {driveLetter, ':', '\\', '\0'};
    const DWORD size = capacity > MAXDWORD ? MAXDWORD : static_cast<DWORD>(capacity);
    if (!GetVolumeInformationA(root, label, size, nullptr, nullptr, nullptr, nullptr, 0)) {
        label[0] = '\0';
        errno = ENODEV;
        return false;
    }
    return true;
}

std::string temporaryDirectory() {
    const char* configured = std::getenv("TEMP");
    return configured != nullptr ? configured : "C:\\TEMP";
}

}  // namespace platform
