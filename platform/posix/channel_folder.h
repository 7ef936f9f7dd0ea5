// Which folder holds a user's window channels: one that only that user can
// reach, so that no other user can see, plant or take the sockets in it.
// Internal to the POSIX window system.
#pragma once

#include <string>

namespace platform::posix {

// Where the calling user's channels live; path is empty when no usable folder
// exists, and problem then tells why, in one line for the user.
struct ChannelFolder {
    std::string path;
    std::string problem;
};

// What the caller does with the folder. Looking for another process's window
// makes and changes nothing: a folder that is missing holds no window yet.
// Listening makes the folder when it is missing and sets its mode to 0700.
enum class FolderUse { look, listen };

// The places the choice considers.
struct ChannelFolderPlaces {
    const char* runtimeFolder;    // the value of XDG_RUNTIME_DIR: null or empty when unset
    const char* userRuntimeBase;  // where the system keeps each user's runtime folder, named by user id
    const char* fallbackBase;     // the shared folder for temporary files
};

// The channel folder: the first usable of
//  1. "corvane" in the user's runtime folder: the folder runtimeFolder names or,
//     when that is unset, <userRuntimeBase>/<effective uid>. The runtime folder
//     is the system's: used only when it is a real folder (never a link, however
//     its name is written) of the effective user with mode 0700, and never changed;
//  2. <fallbackBase>/corvane-<effective uid>.
// Either channel folder is the program's own: it must be a real folder of the
// effective user, and a path short enough for the socket paths in it. When
// listening, it is made when missing and set to mode 0700 whatever the umask or
// its mode before; a folder that cannot be made is unusable. A folder of
// another user, a link or a file in its place is never used.
// Looking gives the folder a listening start would have chosen: when the
// runtime folder is private but holds no "corvane" yet, a start may have failed
// to make it there and listen in the fallback, so the fallback is given when it
// holds a folder of the effective user, and "corvane" in the runtime folder
// otherwise.
ChannelFolder userChannelFolder(const ChannelFolderPlaces& places, FolderUse use);

// The same for this process: XDG_RUNTIME_DIR, /run/user and /tmp.
ChannelFolder userChannelFolder(FolderUse use);

// For the one-line reasons: the system's text for an error number, and text
// with every control character (a line break in a folder name) put as '?'.
std::string errorText(int error);
std::string oneLine(std::string text);

}  // namespace platform::posix
