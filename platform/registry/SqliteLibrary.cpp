// SqliteLibrary: opens SQLite with the registry's first connection and forwards the layer's calls
// of it. The forwarders carry SQLite's own names, hidden inside the layer, so the registry's code
// reads as plain SQLite and nothing outside the layer sees them (a program that links SQLite
// itself calls it directly, and shares the one copy the layer opens).
#include "registry/SqliteLibrary.h"

#include <dlfcn.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

void* Library() {
  // By its versioned name, as the loader would have found it; RTLD_GLOBAL is not needed: the
  // layer reaches it only through dlsym.
  static void* const handle = dlopen(TLM_SQLITE_SONAME, RTLD_NOW | RTLD_LOCAL);
  return handle;
}

// The function `name` of SQLite. Reached only with a connection that the library opened; a
// library that lacks one of the functions it was built against cannot go on, as the loader would
// have refused it.
template <typename Function>
Function Resolve(char const* name) {
  void* handle = Library();
  void* symbol = handle ? dlsym(handle, name) : nullptr;
  if (!symbol) {
    std::fprintf(stderr, "sqlite: cannot find %s in " TLM_SQLITE_SONAME "\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(symbol);
}

}  // namespace

bool tlm::platform::registry::SqliteLibrary::Load() { return Library() != nullptr; }

#define TLM_SQLITE_REAL(name) static auto const real = Resolve<decltype(&::name)>(#name)
#define TLM_HIDDEN __attribute__((visibility("hidden")))

extern "C" {

// A library that cannot be opened fails the connection as a file that cannot be opened would.
TLM_HIDDEN int sqlite3_open_v2(const char* file, sqlite3** db, int flags, const char* vfs) {
  if (!tlm::platform::registry::SqliteLibrary::Load()) {
    *db = nullptr;
    return SQLITE_CANTOPEN;
  }
  TLM_SQLITE_REAL(sqlite3_open_v2);
  return real(file, db, flags, vfs);
}
// Closing no connection needs no library.
TLM_HIDDEN int sqlite3_close_v2(sqlite3* db) {
  if (!db) return SQLITE_OK;
  TLM_SQLITE_REAL(sqlite3_close_v2);
  return real(db);
}
TLM_HIDDEN int sqlite3_bind_blob64(sqlite3_stmt* stmt, int index, const void* data, sqlite3_uint64 size, void (*destructor)(void*)) {
  TLM_SQLITE_REAL(sqlite3_bind_blob64);
  return real(stmt, index, data, size, destructor);
}
TLM_HIDDEN int sqlite3_bind_int64(sqlite3_stmt* stmt, int index, sqlite3_int64 value) {
  TLM_SQLITE_REAL(sqlite3_bind_int64);
  return real(stmt, index, value);
}
TLM_HIDDEN int sqlite3_bind_null(sqlite3_stmt* stmt, int index) {
  TLM_SQLITE_REAL(sqlite3_bind_null);
  return real(stmt, index);
}
TLM_HIDDEN int sqlite3_bind_text64(sqlite3_stmt* stmt, int index, const char* text, sqlite3_uint64 size, void (*destructor)(void*), unsigned char encoding) {
  TLM_SQLITE_REAL(sqlite3_bind_text64);
  return real(stmt, index, text, size, destructor, encoding);
}
TLM_HIDDEN int sqlite3_busy_timeout(sqlite3* db, int ms) {
  TLM_SQLITE_REAL(sqlite3_busy_timeout);
  return real(db, ms);
}
TLM_HIDDEN int sqlite3_changes(sqlite3* db) {
  TLM_SQLITE_REAL(sqlite3_changes);
  return real(db);
}
TLM_HIDDEN int sqlite3_clear_bindings(sqlite3_stmt* stmt) {
  TLM_SQLITE_REAL(sqlite3_clear_bindings);
  return real(stmt);
}
TLM_HIDDEN const void* sqlite3_column_blob(sqlite3_stmt* stmt, int column) {
  TLM_SQLITE_REAL(sqlite3_column_blob);
  return real(stmt, column);
}
TLM_HIDDEN int sqlite3_column_bytes(sqlite3_stmt* stmt, int column) {
  TLM_SQLITE_REAL(sqlite3_column_bytes);
  return real(stmt, column);
}
TLM_HIDDEN sqlite3_int64 sqlite3_column_int64(sqlite3_stmt* stmt, int column) {
  TLM_SQLITE_REAL(sqlite3_column_int64);
  return real(stmt, column);
}
TLM_HIDDEN const unsigned char* sqlite3_column_text(sqlite3_stmt* stmt, int column) {
  TLM_SQLITE_REAL(sqlite3_column_text);
  return real(stmt, column);
}
TLM_HIDDEN int sqlite3_column_type(sqlite3_stmt* stmt, int column) {
  TLM_SQLITE_REAL(sqlite3_column_type);
  return real(stmt, column);
}
TLM_HIDDEN int sqlite3_exec(sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**), void* data, char** error) {
  TLM_SQLITE_REAL(sqlite3_exec);
  return real(db, sql, callback, data, error);
}
TLM_HIDDEN int sqlite3_extended_result_codes(sqlite3* db, int on) {
  TLM_SQLITE_REAL(sqlite3_extended_result_codes);
  return real(db, on);
}
TLM_HIDDEN int sqlite3_file_control(sqlite3* db, const char* name, int operation, void* argument) {
  TLM_SQLITE_REAL(sqlite3_file_control);
  return real(db, name, operation, argument);
}
TLM_HIDDEN int sqlite3_finalize(sqlite3_stmt* stmt) {
  TLM_SQLITE_REAL(sqlite3_finalize);
  return real(stmt);
}
TLM_HIDDEN int sqlite3_get_autocommit(sqlite3* db) {
  TLM_SQLITE_REAL(sqlite3_get_autocommit);
  return real(db);
}
TLM_HIDDEN sqlite3_int64 sqlite3_last_insert_rowid(sqlite3* db) {
  TLM_SQLITE_REAL(sqlite3_last_insert_rowid);
  return real(db);
}
TLM_HIDDEN int sqlite3_prepare_v3(sqlite3* db, const char* sql, int size, unsigned int flags, sqlite3_stmt** stmt, const char** tail) {
  TLM_SQLITE_REAL(sqlite3_prepare_v3);
  return real(db, sql, size, flags, stmt, tail);
}
TLM_HIDDEN int sqlite3_reset(sqlite3_stmt* stmt) {
  TLM_SQLITE_REAL(sqlite3_reset);
  return real(stmt);
}
TLM_HIDDEN int sqlite3_step(sqlite3_stmt* stmt) {
  TLM_SQLITE_REAL(sqlite3_step);
  return real(stmt);
}
TLM_HIDDEN sqlite3_int64 sqlite3_total_changes64(sqlite3* db) {
  TLM_SQLITE_REAL(sqlite3_total_changes64);
  return real(db);
}
TLM_HIDDEN int sqlite3_wal_checkpoint_v2(sqlite3* db, const char* schema, int mode, int* log, int* checkpointed) {
  TLM_SQLITE_REAL(sqlite3_wal_checkpoint_v2);
  return real(db, schema, mode, log, checkpointed);
}

}  // extern "C"
