#include "crypto/file_shredder.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "crypto/shred_progress.h"
#include "platform/clock.h"
#include "platform/file_descriptor.h"
#include "support/file_system.h"

namespace corvane {

namespace {

// The pass buffer and the largest single write when a callback follows the
// progress: the callback sees the job in chunks of this size.
constexpr std::size_t kChunkSize = 65535;
// The same without a callback, where nothing observes the chunking: a multiple
// of the page size, so that no write ends inside a page that the system must
// first read from disk to complete it.
constexpr std::size_t kUnobservedChunkSize = 1024 * 1024;

// The failure of the last call, as a negated errno. A call that failed without
// setting errno still reads as an I/O error, never as success.
int negatedErrno() {
    return errno != 0 ? -errno : -EIO;
}

// The byte that pass passNumber (the first pass is 1) writes over the file.
unsigned char passByte(std::uint32_t passNumber) {
    switch (passNumber) {
        case 1:
            return 0xF6;
        case 2:
        case 6:
            return 0x00;
        case 3:
        case 5:
            return 0xFF;
        default:  // 4, and 7 on
            return static_cast<unsigned char>(platform::millisecondsSinceSystemStart() & 0xFF);
    }
}

// An open descriptor, closed when the job ends whichever way it ends.
class OpenFile {
  public:
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    ~OpenFile() { platform::closeDescriptor(descriptor_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int descriptor() const { return descriptor_; }

  private:
    int descriptor_;
};

bool flushedToDisk(int descriptor) {
    errno = 0;
    return OSTKIT::flushFd(descriptor) != 0;
}

class ShredJob {
  public:
    ShredJob(int descriptor, std::uint64_t size, std::uint32_t passes, ShredProgressCallback progress,
             void* user, unsigned char* buffer, std::size_t chunkSize)
        : descriptor_(descriptor),
          size_(size),
          passes_(passes),
          progress_(progress),
          user_(user),
          buffer_(buffer),
          chunkSize_(chunkSize) {}

    int run() {
        int result = 0;
        for (std::uint32_t completed = 0; completed < passes_ && result == 0; ++completed)
            result = runPass(completed);
        return result;
    }

  private:
    // Overwrites the file once; completedPasses passes came before. The pass
    // covers the size found at the start, chunk by chunk, and reports its
    // progress over that size whatever happens to the file; but it overwrites
    // only what the file still holds, and once it meets the file's end (another
    // writer cut the file short) it writes nothing more, so the file is not
    // grown back beyond what one write in a cut's window can add (see
    // bytesStillInFile). Bytes that a later writer adds beyond the starting size
    // stay as they are; within it, the pass overwrites what it finds.
    int runPass(std::uint32_t completedPasses) {
        const unsigned char byte = passByte(completedPasses + 1);
        errno = 0;
        if (platform::seekFromStart(descriptor_, 0) != 0)
            return negatedErrno();
        std::memset(buffer_, byte, chunkSize_);

        int result = 0;
        bool flushedAtEnd = false;
        bool reachedFileEnd = false;
        std::uint64_t covered = 0;  // of this pass: written, or found beyond the file's end
        while (covered < size_) {
            const std::size_t chunk =
                static_cast<std::size_t>(std::min<std::uint64_t>(size_ - covered, chunkSize_));
            if (!reachedFileEnd) {
                std::size_t writable = 0;
                if (!bytesStillInFile(covered, chunk, &writable)) {
                    result = negatedErrno();
                    break;
                }
                reachedFileEnd = writable < chunk;
                errno = 0;
                if (writable > 0 && platform::writeBytes(descriptor_, buffer_, writable) !=
                                        static_cast<std::int64_t>(writable)) {
                    result = negatedErrno();
                    break;
                }
            }
            covered += chunk;
            if (progress_ == nullptr) {
                if (reachedFileEnd)
                    break;
                continue;
            }
            const int percent = shredPercentDone(completedPasses, covered, size_, passes_);
            if (percent == lastPercent_)
                continue;
            if (percent == 100) {
                // 100 promises that the data is on the disk.
                if (!flushedToDisk(descriptor_))
                    return negatedErrno();
                flushedAtEnd = true;
            }
            if (progress_(user_, percent) == 0) {
                result = kShredStopped;
                break;
            }
            lastPercent_ = percent;
        }
        // Also after a failed write or a stop, so that what was written is kept.
        if (!flushedAtEnd && !flushedToDisk(descriptor_) && result == 0)
            result = negatedErrno();
        return result;
    }

    // How many of the wanted bytes from offset on the file holds right now, in
    // *writable; false (errno set) when its size cannot be learned. The file
    // can still be cut shorter between this look and the write that follows
    // (also while the write waits for a cut under way to finish); that write
    // then extends it again up to offset plus what it writes, a window that no
    // check outside the file system can close. The next look sees that end, so
    // the pass writes nothing beyond it.
    bool bytesStillInFile(std::uint64_t offset, std::size_t wanted, std::size_t* writable) const {
        std::int64_t currentSize = 0;
        errno = 0;
        if (OSTKIT::getFileSize(descriptor_, &currentSize) == 0)
            return false;
        const std::uint64_t held = currentSize > 0 && static_cast<std::uint64_t>(currentSize) > offset
                                       ? static_cast<std::uint64_t>(currentSize) - offset
                                       : 0;
        *writable = static_cast<std::size_t>(std::min<std::uint64_t>(held, wanted));
        return true;
    }

    const int descriptor_;
    // The file's size when the job started: no pass writes beyond it.
    const std::uint64_t size_;
    const std::uint32_t passes_;
    const ShredProgressCallback progress_;
    void* const user_;
    unsigned char* const buffer_;
    // The buffer's size and the largest single write.
    const std::size_t chunkSize_;
    // Not reset between passes, so reports rise over the whole job.
    int lastPercent_ = 0;
};

}  // namespace

int shredFile(const char* path, std::uint32_t passes, ShredProgressCallback progress, void* user) {
    const int descriptor = platform::openForOverwrite(path);
    if (descriptor < 0)
        return negatedErrno();
    const OpenFile file(descriptor);
    if (passes == 0)
        passes = 1;
    // The size of the very file that was opened. A directory search for path
    // would read '*' and '?' as a pattern and may describe another entry.
    std::int64_t openSize = 0;
    errno = 0;
    if (OSTKIT::getFileSize(file.descriptor(), &openSize) == 0)
        return negatedErrno();
    if (openSize <= 0)
        return 0;
    const auto size = static_cast<std::uint64_t>(openSize);
    const std::size_t chunkSize =
        progress != nullptr ? kChunkSize
                            : static_cast<std::size_t>(std::min<std::uint64_t>(size, kUnobservedChunkSize));
    const std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[chunkSize]);
    if (!buffer)
        return -ENOMEM;
    return ShredJob(file.descriptor(), size, passes, progress, user, buffer.get(), chunkSize).run();
}

}  // namespace corvane
