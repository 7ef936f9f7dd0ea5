// Directory search with FindFirstFileA and FindNextFileA: the system matches
// the wildcards as Windows compares names (without regard to case, and also
// against an entry's short 8.3 name).
#include "platform/directory_search.h"

#include <cstring>

#include "platform/win32/windows_api.h"

namespace platform {

namespace {

void describe(const WIN32_FIND_DATAA& data, FoundFile* out) {
    *out = FoundFile{};
    out->attributes = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? kDirectoryAttribute : 0;
    out->sizeHigh = data.nFileSizeHigh;
    out->sizeLow = data.nFileSizeLow;
    out->lastWriteTime = toFileTime(data.ftLastWriteTime);
    static_assert(sizeof out->name == sizeof data.cFileName, "a found name fills the entry's name");
    std::memcpy(out->name, data.cFileName, sizeof out->name);
    out->name[sizeof out->name - 1] = '\0';
}

class FindSearch : public DirectorySearch {
  public:
    explicit FindSearch(HANDLE find) : find_(find) {}
    ~FindSearch() override { FindClose(find_); }
    FindSearch(const FindSearch&) = delete;
    FindSearch& operator=(const FindSearch&) = delete;

    bool next(FoundFile* out) override {
        if (done_)
            return false;
        WIN32_FIND_DATAA data{};
        if (!FindNextFileA(find_, &data)) {
            done_ = true;
            return false;
        }
        describe(data, out);
        return true;
    }

  private:
    HANDLE find_;
    bool done_ = false;
};

}  // namespace

std::unique_ptr<DirectorySearch> startDirectorySearch(const char* pattern, FoundFile* first) {
    WIN32_FIND_DATAA data{};
    const HANDLE find = FindFirstFileA(pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return nullptr;
    // Owned from here on, so that the search is ended on every way out.
    auto search = std::make_unique<FindSearch>(find);
    describe(data, first);
    return search;
}

}  // namespace platform
