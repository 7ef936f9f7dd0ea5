# SQLite's header without its library (see ../compile_only.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/host_headers.cmake)
corvane_host_headers(SQLite::SQLite3 sqlite3.h sqlite3ext.h)
set(SQLite3_FOUND TRUE)
