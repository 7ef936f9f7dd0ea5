// Which folder holds a user's window channels: one that only that user can
// reach, so that no other user can see, plant or take the sockets in it.
// Internal to the POSIX window system.
#pragma once

#include <string>

namespace platform::posix {

// Where the calling user's channels live; path is empty when the folder is not
// usable, and problem then tells why.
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

// The two places for the calling user's channels, in the order a start tries them.
enum class ChannelRank {
    // "corvane" in the user's runtime folder: the folder runtimeFolder names or,
    // when that is unset, <userRuntimeBase>/<effective uid>. The runtime folder
    // is the system's: used only when it is a real folder (never a link, however
    // its name is written) of the effective user with mode 0700, and never changed.
    runtime,
    // <fallbackBase>/corvane-<effective uid> when the user has no private runtime
    // folder; with one, a folder in it named after that runtime folder's device
    // and inode ("runtime-<device>-<inode>", hexadecimal), so that the starts
    // that fall back from one runtime folder meet each other and no others.
    fallback,
};

// The channel folder of one rank. It is the program's own: it must be a real
// folder of the effective user (as must /tmp/corvane-<uid> above a fallback for
// a runtime folder), and a path short enough for the socket paths in it. When
// listening, each is made when missing and set to mode 0700 whatever the umask
// or its mode before; one that cannot be made or set is unusable. When looking,
// a missing folder is usable: it holds no channel yet. A folder of another
// user, a link or a file in its place is never used. path is empty when the
// folder is unusable, and problem then names it and says why.
ChannelFolder channelFolder(const ChannelFolderPlaces& places, ChannelRank rank, FolderUse use);

// The one line that says that neither rank can hold the channels, from the
// reason for each (a folder's problem, or why a channel in it could not be made).
std::string noChannelFolderProblem(const std::string& runtimeProblem, const std::string& fallbackProblem);

// The first usable folder of the two, or none with the one line of both reasons.
// A window that cannot listen in a usable runtime folder (out of room for its
// socket, say) listens in the fallback, so a lookup must try both ranks; this
// first usable one answers whether windows can be findable at all.
ChannelFolder userChannelFolder(const ChannelFolderPlaces& places, FolderUse use);

// This process's places: XDG_RUNTIME_DIR, /run/user and /tmp.
ChannelFolderPlaces processChannelFolderPlaces();

// userChannelFolder for this process's places.
ChannelFolder userChannelFolder(FolderUse use);

// For the one-line reasons: the system's text for an error number, and text
// with every control character (a line break in a folder name) put as '?'.
std::string errorText(int error);
std::string oneLine(std::string text);

}  // namespace platform::posix
