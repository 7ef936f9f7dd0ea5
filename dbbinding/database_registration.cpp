#include "dbbinding/database_registration.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "crypto/natives/stored_natives.h"
#include "dbbinding/connection_natives.h"
#include "dbbinding/statement_natives.h"
#include "dbbinding_names.h"

namespace corvane {
namespace {

// sqlite3_threadsafe()'s answer for serialized threading, on which the natives
// rely: any Java thread may use a connection at any time.
constexpr int kSerializedThreading = 1;

void requireSerializedSqlite() {
    const int threading = sqlite3_threadsafe();
    if (threading != kSerializedThreading) {
        std::fprintf(stderr,
                     "SQLite %s is built with threading mode %d; the database binding needs serialized "
                     "threading (mode 1)\n",
                     sqlite3_libversion(), threading);
        std::abort();
    }
}

// Every name that SQL text attaches is a plain file name too: a SQLite built
// with URI file names on by default would read "file:x.db?mode=ro" or
// "?vfs=unix-none" as options (a read-only database, one without locking).
// The setting belongs to the process and is accepted only before SQLite is
// first used. In the program nothing uses SQLite before this point; in a VM
// where another library started SQLite first it is refused, and the natives
// still open plain file names (dbOpen keeps "file:" names from being parsed),
// so a refusal is no reason to end that VM.
void switchOffUriFileNames() {
    static const int result = sqlite3_config(SQLITE_CONFIG_URI, 0);
    (void)result;
}

// registerStoredNatives, and a refusal ends the process: the binding is useless
// without its natives.
template <std::size_t Count>
void registerClassNatives(JNIEnv* env, NativeMethodTable& table, StoredName& storedClassName,
                          const StoredNative (&natives)[Count]) {
    const jint result = registerStoredNatives(env, table, storedClassName, natives);
    if (result < 0) {
        std::fprintf(stderr, "RegisterNatives returned %d for %s\n", static_cast<int>(result),
                     plainName(storedClassName));
        std::abort();
    }
}

}  // namespace

void registerDatabaseNatives(JNIEnv* env) {
    using namespace stored;
    requireSerializedSqlite();
    switchOffUriFileNames();

    const StoredNative databaseNatives[] = {
        {DB_OPEN, SIG_STRING_INT__LONG, nativeFunction(dbOpen)},
        {DB_CLOSE, SIG_LONG__VOID, nativeFunction(dbClose)},
        {BLOB_OPEN, SIG_LONG_STRING_STRING_LONG__LONG, nativeFunction(blobOpen)},
        {BLOB_CLOSE, SIG_LONG_LONG__VOID, nativeFunction(blobClose)},
        {DB_GET_AUTOCOMMIT, SIG_LONG__BOOLEAN, nativeFunction(dbGetAutocommit)},
        {BLOB_BYTES, SIG_LONG__LONG, nativeFunction(blobBytes)},
        {BLOB_WRITE_BYTE, SIG_LONG_LONG_INT_INT__VOID, nativeFunction(blobWriteByte)},
        {BLOB_WRITE_BYTES, SIG_LONG_LONG_INT_BYTES_INT_INT__VOID, nativeFunction(blobWriteBytes)},
        {BLOB_READ_BYTE, SIG_LONG_LONG_INT__INT, nativeFunction(blobReadByte)},
        {BLOB_READ_BYTES, SIG_LONG_LONG_INT_BYTES_INT_INT__VOID, nativeFunction(blobReadBytes)},
        {DB_EXEC, SIG_LONG_STRING__VOID, nativeFunction(dbExec)},
        {DB_CHANGES, SIG_LONG__INT, nativeFunction(dbChanges)},
        {DB_PREPARE, SIG_LONG_STRING__LONG, nativeFunction(dbPrepare)},
    };
    const StoredNative statementNatives[] = {
        {STMT_RESET, SIG_LONG__VOID, nativeFunction(stmtReset)},
        {STMT_CLEAR_BINDINGS, SIG_LONG__VOID, nativeFunction(stmtClearBindings)},
        {STMT_BIND_PARAMETER_COUNT, SIG_LONG__INT, nativeFunction(stmtBindParameterCount)},
        {STMT_COLUMN_COUNT, SIG_LONG__INT, nativeFunction(stmtColumnCount)},
        {STMT_FINALIZE, SIG_LONG__VOID, nativeFunction(stmtFinalize)},
        {STMT_BIND_ZEROBLOB, SIG_LONG_INT_INT__VOID, nativeFunction(stmtBindZeroblob)},
        {STMT_BIND_INT, SIG_LONG_INT_INT__VOID, nativeFunction(stmtBindInt)},
        {STMT_BIND_LONG, SIG_LONG_INT_LONG__VOID, nativeFunction(stmtBindLong)},
        {STMT_BIND_DOUBLE, SIG_LONG_INT_DOUBLE__VOID, nativeFunction(stmtBindDouble)},
        {STMT_BIND_TEXT, SIG_LONG_INT_STRING__VOID, nativeFunction(stmtBindText)},
        {STMT_BIND_NULL, SIG_LONG_INT__VOID, nativeFunction(stmtBindNull)},
        {STMT_BIND_BYTES, SIG_LONG_INT_BYTES__VOID, nativeFunction(stmtBindBytes)},
        {STMT_COLUMN_INT, SIG_LONG_INT__INT, nativeFunction(stmtColumnInt)},
        {STMT_COLUMN_NAME, SIG_LONG_INT__STRING, nativeFunction(stmtColumnName)},
        {STMT_COLUMN_TEXT, SIG_LONG_INT__STRING, nativeFunction(stmtColumnText)},
        {STMT_COLUMN_BYTES, SIG_LONG_INT__BYTES, nativeFunction(stmtColumnBytes)},
        {STMT_COLUMN_TYPE, SIG_LONG_INT__INT, nativeFunction(stmtColumnType)},
        {STMT_COLUMN_LONG, SIG_LONG_INT__LONG, nativeFunction(stmtColumnLong)},
        {STMT_COLUMN_DOUBLE, SIG_LONG_INT__DOUBLE, nativeFunction(stmtColumnDouble)},
        {STMT_STEP, SIG_LONG__INT, nativeFunction(stmtStep)},
    };

    // One table serves both classes in turn.
    FixedNativeMethodTable<100> table;
    registerClassNatives(env, table, NATIVE_DB_CLASS, databaseNatives);
    registerClassNatives(env, table, NATIVE_STMT_CLASS, statementNatives);
}

}  // namespace corvane
