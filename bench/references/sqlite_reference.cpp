/*
 * Runs the plain sqlite3 reference measurements: a bulk insert-then-select workload and repeated
 * incremental blob reads or writes, each returning seconds from a steady clock. Database and
 * Statement close the connection and finalize statements on every exit, and turn each SQLite error
 * into std::runtime_error carrying SQLite's message. Both entry points begin from a newly created
 * database file, so no run sees rows of an earlier one.
 */
#include "bench/references/sqlite_reference.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace corvane::bench {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class Database {
  public:
    explicit Database(const std::string& path) {
        // Any existing file at path is deleted first; a failed remove, as when no file exists, is
        // ignored.
        std::remove(path.c_str());
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            fail("open");
    }
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
    sqlite3* handle() const { return db_; }
    // Appends sqlite3_errmsg of this connection, so the message names both the step that failed
    // and SQLite's reason.
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(what + ": " + sqlite3_errmsg(db_));
    }

  private:
    sqlite3* db_ = nullptr;
};

class Statement {
  public:
    Statement(Database& db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db.handle(), sql, -1, &statement_, nullptr) != SQLITE_OK)
            db.fail(sql);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return statement_; }
    // Every bind result passes through here; a failure throws with the label "bind".
    void check(int result) const {
        if (result != SQLITE_OK)
            db_.fail("bind");
    }

  private:
    Database& db_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

WorkloadTimes runSqliteWorkload(const std::string& path, int rows) {
    std::vector<std::vector<char>> texts(kValueVariants);
    std::vector<std::vector<unsigned char>> blobs(kValueVariants);
    for (int v = 0; v < kValueVariants; ++v) {
        // One extra byte holds snprintf's terminator; "text-%015d" prints exactly 20 characters,
        // e.g. variant 7 gives text-000000000000007, and only kTextLength bytes are bound.
        texts[v].resize(kTextLength + 1);
        std::snprintf(texts[v].data(), texts[v].size(), "text-%015d", v);
        blobs[v].resize(kBlobLength);
        for (int b = 0; b < kBlobLength; ++b)
            blobs[v][b] = static_cast<unsigned char>(v * 31 + b);
    }

    Database db(path);
    db.exec("CREATE TABLE t(a INTEGER, b REAL, c TEXT, d BLOB)");
    WorkloadTimes times;
    // The insert time covers BEGIN, every row and COMMIT; table creation and value preparation are
    // left out.
    auto start = Clock::now();
    db.exec("BEGIN");
    {
        Statement insert(db, "INSERT INTO t VALUES(?1, ?2, ?3, ?4)");
        sqlite3_stmt* s = insert.get();
        for (int i = 0; i < rows; ++i) {
            const int v = i % kValueVariants;
            insert.check(sqlite3_bind_int64(s, 1, i));
            insert.check(sqlite3_bind_double(s, 2, i * 0.5));
            // SQLITE_STATIC is sound here because texts and blobs outlive the statement.
            insert.check(sqlite3_bind_text(s, 3, texts[v].data(), kTextLength, SQLITE_STATIC));
            insert.check(sqlite3_bind_blob(s, 4, blobs[v].data(), kBlobLength, SQLITE_STATIC));
            if (sqlite3_step(s) != SQLITE_DONE)
                db.fail("insert");
            // Reset makes the statement runnable again; the bindings stay until the next row
            // overwrites them.
            sqlite3_reset(s);
        }
    }
    // The scope above has already finalized the insert statement when COMMIT runs.
    db.exec("COMMIT");
    times.insertSeconds = secondsSince(start);

    start = Clock::now();
    // Sums a value from every column so that each row really is read; every row adds at least 52
    // (20 text bytes plus 32 blob bytes), so a zero sum with rows > 0 means nothing came back.
    long long checksum = 0;
    {
        Statement select(db, "SELECT a, b, c, d FROM t");
        sqlite3_stmt* s = select.get();
        int result;
        while ((result = sqlite3_step(s)) == SQLITE_ROW) {
            checksum += sqlite3_column_int64(s, 0);
            // The real is truncated, e.g. row 3 adds 1 for 1.5.
            checksum += static_cast<long long>(sqlite3_column_double(s, 1));
            const unsigned char* text = sqlite3_column_text(s, 2);
            checksum += sqlite3_column_bytes(s, 2) + (text != nullptr ? text[0] : 0);
            const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(s, 3));
            checksum += sqlite3_column_bytes(s, 3) + (blob != nullptr ? blob[0] : 0);
        }
        if (result != SQLITE_DONE)
            db.fail("select");
    }
    times.selectSeconds = secondsSince(start);
    if (checksum == 0 && rows > 0)
        throw std::runtime_error("the select read nothing");
    return times;
}

double timeBlobTransfers(const std::string& path, bool write, int size, int passes) {
    Database db(path);
    db.exec("CREATE TABLE b(x BLOB)");
    // zeroblob reserves size bytes in the table's only row, which gets rowid 1 in the new table;
    // the blob handle can never reach past this length.
    db.exec(("INSERT INTO b VALUES(zeroblob(" + std::to_string(size) + "))").c_str());
    sqlite3_blob* blob = nullptr;
    // Flag 1 opens the handle for writing as well as reading.
    if (sqlite3_blob_open(db.handle(), "main", "b", "x", 1, 1, &blob) != SQLITE_OK)
        db.fail("blob open");
    std::vector<unsigned char> data(static_cast<std::size_t>(size), 0x42);
    const auto start = Clock::now();
    int result = SQLITE_OK;
    // Every pass moves all size bytes at offset 0; the loop stops at the first failure, and only
    // the transfers fall inside the timing.
    for (int i = 0; i < passes && result == SQLITE_OK; ++i) {
        result = write ? sqlite3_blob_write(blob, data.data(), size, 0)
                       : sqlite3_blob_read(blob, data.data(), size, 0);
    }
    const double seconds = secondsSince(start);
    // The handle is closed before any failure is thrown.
    sqlite3_blob_close(blob);
    if (result != SQLITE_OK)
        db.fail("blob transfer");
    return seconds;
}

}  // namespace corvane::bench
