/*
 * Wraps the SQLite C API for the settings store: statements, whole-table reads and writes, the
 * setup of a new database, and text for numbers and errors. Configure prepares a connection;
 * ReadRows then lifts its rows into RawRow values, and WriteRows puts such rows into a store in
 * one transaction. Failures travel as SQLite result codes or as a null Stmt, whose reason is still
 * held by the connection. Nothing is kept between calls.
 */
#include "engine/store/store_sqlite.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace engine::store_detail {

// Binds text by length; an empty view (whose data() may be null) binds "" rather than NULL.
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  // SQLite takes the length as an int, so longer text is refused before the cast could wrap.
  // SQLITE_STATIC means SQLite keeps the pointer and makes no copy: the text must stay alive until
  // the statement has run and its bindings are cleared.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return SQLITE_TOOBIG;
  return sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(),
                           static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = sqlite3_column_text(stmt, column);
  // Asked for after the text, because sqlite3_column_text may convert the value and the size must
  // be that of the converted bytes. Using the size keeps embedded zero bytes.
  int size = sqlite3_column_bytes(stmt, column);
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

Stmt Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  // The result code is dropped here: callers test for a null Stmt and then ask sqlite3_errcode.
  sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  return Stmt(stmt);
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

std::string IntText(long long value) {
  std::array<char, 32> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  return std::string(buf.data(), end);
}

// Shortest text that reads back as the same float.
std::string FloatText(float value) {
  // A fixed spelling, as to_chars may add a sign or other detail to a NaN.
  if (std::isnan(value)) return "nan";
  std::array<char, 64> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  return std::string(buf.data(), end);
}

// The schema and per-connection settings of a usable store.
int Configure(sqlite3* db, bool fresh, bool inMemory) {
  // An in-memory database has no file to journal, so WAL does not apply to it.
  if (!inMemory) {
    // WAL with synchronous=NORMAL: a commit is in the OS once sqlite3_step returns, which
    // survives a killed process; only power loss can drop the last commits.
    int rc = Exec(db, "PRAGMA journal_mode = WAL");
    if (rc != SQLITE_OK) return rc;
    rc = Exec(db, "PRAGMA synchronous = NORMAL");
    if (rc != SQLITE_OK) return rc;
  }
  if (!fresh) return SQLITE_OK;
  // One transaction, so the ids and the table appear together: a process killed halfway leaves no
  // half-made store behind.
  std::string init = "BEGIN IMMEDIATE; PRAGMA application_id = " + IntText(kApplicationId) +
                     "; PRAGMA user_version = " + IntText(kSchemaVersion) + "; " + kCreateTable +
                     "; COMMIT";
  int rc = sqlite3_exec(db, init.c_str(), nullptr, nullptr, nullptr);
  // sqlite3_exec stops at the first failing statement, which can leave the transaction open.
  if (rc != SQLITE_OK) Exec(db, "ROLLBACK");
  return rc;
}


std::string SqliteError(sqlite3* db, int rc) {
  std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int sysErr = db != nullptr ? sqlite3_system_errno(db) : 0;
  // The low byte is the primary code; extended codes add detail above it (267 & 0xff = 11,
  // SQLITE_CORRUPT). For damaged content an OS error would explain nothing, so it is left out.
  if (sysErr != 0 && (rc & 0xff) != SQLITE_CORRUPT && (rc & 0xff) != SQLITE_NOTADB) {
    text += ": ";
    text += std::strerror(sysErr);
  }
  return text;
}

// Runs a one-value PRAGMA or query; returns the SQLite result code.
int QueryInt(sqlite3* db, const char* sql, long long& out) {
  Stmt stmt = Prepare(db, sql);
  if (!stmt) return sqlite3_errcode(db);
  int rc = sqlite3_step(stmt.get());
  // A query that must give a value but gives no row counts as corruption. On failure, out is not
  // touched.
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
  out = sqlite3_column_int64(stmt.get(), 0);
  return SQLITE_OK;
}

int ReadRows(sqlite3* db, std::vector<RawRow>& rows) {
  Stmt stmt = Prepare(db, "SELECT key, type, value FROM settings");
  if (!stmt) return sqlite3_errcode(db);
  int rc;
  // Rows read before an error stay in the vector, so a caller can still use what a damaged file
  // gave up.
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    RawRow row;
    row.key = ColumnText(stmt.get(), 0);
    row.type = sqlite3_column_int(stmt.get(), 1);
    switch (sqlite3_column_type(stmt.get(), 2)) {
      case SQLITE_INTEGER: row.value = static_cast<std::int64_t>(sqlite3_column_int64(stmt.get(), 2)); break;
      case SQLITE_FLOAT: row.value = sqlite3_column_double(stmt.get(), 2); break;
      // NULL leaves the variant at monostate, which WriteRows turns back into NULL by binding
      // nothing.
      case SQLITE_NULL: break;
      default: row.value = ColumnText(stmt.get(), 2); break;
    }
    rows.push_back(std::move(row));
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int WriteRows(sqlite3* db, const std::vector<RawRow>& rows) {
  int rc = Exec(db, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return rc;
  Stmt stmt = Prepare(db, kUpsertSql);
  if (!stmt) rc = sqlite3_errcode(db);
  for (const RawRow& row : rows) {
    if (rc != SQLITE_OK) break;
    // Clears the bindings after each row; otherwise a row without a value would be stored with the
    // previous row's.
    StmtUse use(stmt.get());
    BindText(stmt.get(), 1, row.key);
    sqlite3_bind_int(stmt.get(), 2, row.type);
    if (const auto* i = std::get_if<std::int64_t>(&row.value)) sqlite3_bind_int64(stmt.get(), 3, *i);
    if (const auto* d = std::get_if<double>(&row.value)) sqlite3_bind_double(stmt.get(), 3, *d);
    if (const auto* s = std::get_if<std::string>(&row.value)) BindText(stmt.get(), 3, *s);
    rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  stmt.reset();
  if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
  // One failed row or a failed commit undoes the whole batch. Within a batch, a repeated key is no
  // error: the upsert lets the later row win.
  if (rc != SQLITE_OK) Exec(db, "ROLLBACK");
  return rc;
}

}  // namespace engine::store_detail
