// The plain-C references of the database rows: the one-million-row workload
// and incremental blob I/O written directly against the sqlite3 API.
#pragma once

#include <cstdint>
#include <string>

namespace corvane::bench {

// The workload's values, shared with the Java harness: row i holds the integer
// i, the real i / 2, text number i % kValueVariants (20 ASCII characters) and
// blob number i % kValueVariants (32 bytes).
constexpr int kValueVariants = 1024;
constexpr int kTextLength = 20;
constexpr int kBlobLength = 32;

struct WorkloadTimes {
    double insertSeconds = 0;
    double selectSeconds = 0;
};

// Creates a new database at path (an existing file is replaced), inserts rows
// rows with one prepared statement in one transaction, then reads every column
// of every row back. Throws std::runtime_error with SQLite's text on failure.
WorkloadTimes runSqliteWorkload(const std::string& path, int rows);

// Seconds for passes reads (or writes) of size bytes through one open blob
// handle on a new database at path whose single row holds a blob of size bytes.
double timeBlobTransfers(const std::string& path, bool write, int size, int passes);

}  // namespace corvane::bench
