/*
 * Formats the figures of the benchmark rows and prints them. median reduces repeated timings to
 * one value, and the three figure formatters turn bytes and seconds into short text through one
 * snprintf helper. The two print functions write tab-separated ROW lines on stdout, and takeFlag
 * lets a program pull its own flags out of argv before the rest goes to a parser.
 */
#include "bench/bench_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace corvane::bench {

namespace {

// Writes into a 64-byte stack buffer, where snprintf truncates longer text and still terminates
// it; the text is then copied into the returned string.
std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// Takes the values by copy so sorting leaves the caller's vector untouched: {3, 1, 4, 2} sorts to
// 1 2 3 4, middle is 2, and the result is (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string throughputFigure(double bytes, double seconds) {
    const double megabytesPerSecond = seconds > 0 ? bytes / seconds / 1e6 : 0;
    // Below 100 MB/s one decimal is kept, so 27.94 prints "27.9 MB/s" and 412.6 prints "413 MB/s";
    // a zero or negative time gives "0.0 MB/s".
    return formatted(megabytesPerSecond < 100 ? "%.1f MB/s" : "%.0f MB/s", megabytesPerSecond);
}

std::string timeFigure(double seconds) {
    if (seconds < 1e-3)
        return formatted(seconds < 1e-5 ? "%.2f µs" : "%.1f µs", seconds * 1e6);
    if (seconds < 1)
        return formatted("%.2f ms", seconds * 1e3);
    return formatted("%.2f s", seconds);
}

std::string sizeFigure(double bytes) {
    return formatted("%.1f MiB", bytes / (1024.0 * 1024.0));
}

void printRow(const std::string& row, const std::string& measure, const std::string& subject,
              const std::string& referenceName, const std::string& reference, double ratio,
              const std::string& target) {
    std::printf("ROW\t%s\t%s\t%s\t%s\t%s\t%.2f\t%s\n", row.c_str(), measure.c_str(), subject.c_str(),
                referenceName.c_str(), reference.c_str(), ratio, target.c_str());
    // Flushed after each row so the row is written out at once even when stdout is a fully
    // buffered pipe.
    std::fflush(stdout);
}

void printFigureRow(const std::string& row, const std::string& measure, const std::string& subject,
                    const std::string& note) {
    std::printf("ROW\t%s\t%s\t%s\t%s\t-\t-\t-\n", row.c_str(), measure.c_str(), subject.c_str(),
                note.c_str());
    std::fflush(stdout);
}

bool takeFlag(int& argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0) {
            // Only the first match is removed; the later arguments shift left one place and keep
            // their order.
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return true;
        }
    }
    return false;
}

}  // namespace corvane::bench
