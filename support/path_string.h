// Path-string rules of Windows paths, the same on every host: '\\' is the
// separator and '/' is read as one, "X:" names a drive and a leading pair of
// separators starts a network share (\\server\share). Pure functions over the
// caller's strings; any thread may call them.
#pragma once

#include <cstddef>

namespace OSTKIT {

// The longest path (without its terminator) that splitPath accepts, and so
// the longest text that it writes to each of its outputs.
constexpr std::size_t kMaxSplitPathLength = 1023;

// Normalises a path: '/' becomes '\\', every run of separators shrinks to one
// (a leading pair stays, a longer leading run shrinks to two), then one
// trailing separator is removed (so C:\ becomes C:, and \ becomes empty).
// Works in place when out is null; otherwise copies path to out first (out
// must hold the whole of path). Returns the normalised text.
char* normalisePath(char* path, char* out = nullptr);

// Splits the normalised path at its last separator into directory and name
// (either may be null; each must hold kMaxSplitPathLength + 1 characters).
// A bare drive such as C: splits into C: and ".". Returns 1 when split; 0,
// with both outputs empty, when the normalised path holds no separator or is
// longer than kMaxSplitPathLength.
int splitPath(const char* path, char* directory, char* name);

// Writes a, one '\\' and b into buffer. Returns 1, or 0 (buffer untouched)
// when size is smaller than length(a) + length(b) + 2.
int joinPath(const char* a, const char* b, char* buffer, std::size_t size);

// 1 when the normalised path starts with a drive (C:, C:dir, C:\dir) or a
// separator (\dir, \\server\share); 0 otherwise, the empty text included.
int isAbsolutePath(const char* path);

// True when name matches at least one of the count patterns: '?' stands for
// one character, '*' for any run; letters compare case-insensitively (ASCII).
// After a '*' the match never moves back: once a character after a '*' has
// matched, a later mismatch resumes from the place of the mismatch.
bool matchWildcards(const char* name, const char* const* patterns, int count);

// 1 when text holds '?' or '*', else 0.
int hasWildcard(const char* text);

}  // namespace OSTKIT
