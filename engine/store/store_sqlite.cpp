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

// Creates the tables and the identity of an empty database, in one transaction.
int InitSchema(sqlite3* db) {
  std::string init = "BEGIN IMMEDIATE; PRAGMA application_id = " + IntText(kApplicationId) +
                     "; PRAGMA user_version = " + IntText(kSchemaVersion) + "; " + kCreateTable + "; " +
                     kCreateMeta + "; " + kInsertMeta + "; COMMIT";
  int rc = Exec(db, init.c_str());
  if (rc != SQLITE_OK && sqlite3_get_autocommit(db) == 0) Exec(db, "ROLLBACK");
  return rc;
}

// The schema and per-connection settings of a usable store.
int Configure(sqlite3* db, bool fresh, bool inMemory) {
  if (!inMemory) {
    // WAL with synchronous=NORMAL: a commit is in the OS once sqlite3_step returns, which
    // survives a killed process; only power loss can drop the last commits.
    int rc = Exec(db, "PRAGMA journal_mode = WAL");
    if (rc != SQLITE_OK) return rc;
    rc = Exec(db, "PRAGMA synchronous = NORMAL");
    if (rc != SQLITE_OK) return rc;
  }
  if (fresh) {
    int rc = InitSchema(db);
    // The identity goes into the main file at once, so that a log found beside it later
    // can be checked against it.
    if (rc == SQLITE_OK && !inMemory)
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    return rc;
  }
  long long version = 0;
  int rc = QueryInt(db, "PRAGMA user_version", version);
  if (rc != SQLITE_OK || version != 1) return rc;
  const std::string upgrade = std::string("BEGIN IMMEDIATE; ") + kCreateMeta + "; " + kInsertMeta +
                              "; PRAGMA user_version = " + IntText(kSchemaVersion) + "; COMMIT";
  rc = Exec(db, upgrade.c_str());
  if (rc != SQLITE_OK) {
    if (sqlite3_get_autocommit(db) == 0) Exec(db, "ROLLBACK");
    return rc;
  }
  sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  return SQLITE_OK;
}

std::string ReadIdentity(sqlite3* db) {
  Stmt stmt = Prepare(db, "SELECT id FROM store_meta");
  if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW) return {};
  const void* blob = sqlite3_column_blob(stmt.get(), 0);
  const int size = sqlite3_column_bytes(stmt.get(), 0);
  if (blob == nullptr || size != static_cast<int>(kIdentityBytes)) return {};
  return std::string(static_cast<const char*>(blob), static_cast<std::size_t>(size));
}

std::string SqliteError(sqlite3* db, int rc) {
  // The connection's message and OS error belong to rc only while no later call (a
  // rollback after the failure) has replaced them.
  const bool current = db != nullptr && (sqlite3_extended_errcode(db) & 0xff) == (rc & 0xff);
  std::string text = current ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int sysErr = current ? sqlite3_system_errno(db) : 0;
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

namespace {

RawRow RowAt(sqlite3_stmt* stmt) {
  RawRow row;
  row.key = ColumnText(stmt, 0);
  row.type = sqlite3_column_int(stmt, 1);
  switch (sqlite3_column_type(stmt, 2)) {
    case SQLITE_INTEGER: row.value = static_cast<std::int64_t>(sqlite3_column_int64(stmt, 2)); break;
    case SQLITE_FLOAT: row.value = sqlite3_column_double(stmt, 2); break;
    case SQLITE_NULL: break;
    default: row.value = ColumnText(stmt, 2); break;
  }
  return row;
}

// Reads rows until the end or an error; returns SQLITE_OK at the end.
int Scan(sqlite3* db, const char* sql, std::vector<RawRow>& rows) {
  Stmt stmt = Prepare(db, sql);
  if (!stmt) return sqlite3_errcode(db);
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) rows.push_back(RowAt(stmt.get()));
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A row as the store writes it: a known type code with a value of that kind (a float may
// be NULL: that is how SQLite keeps a NaN).
bool Plausible(const RawRow& row) {
  switch (row.type) {
    case kTypeInt: return std::holds_alternative<std::int64_t>(row.value);
    case kTypeFloat: return std::holds_alternative<double>(row.value) || std::holds_alternative<std::monostate>(row.value);
    case kTypeString: return std::holds_alternative<std::string>(row.value);
    default: return false;
  }
}

}  // namespace

int ReadRows(sqlite3* db, std::vector<RawRow>& rows) {
  return Scan(db, "SELECT key, type, value FROM settings ORDER BY key", rows);
}

int ReadRowsAround(sqlite3* db, std::vector<RawRow>& rows) {
  std::vector<RawRow> forward;
  const int rc = ReadRows(db, forward);
  if (rc != SQLITE_OK) {
    std::vector<RawRow> backward;
    Scan(db, "SELECT key, type, value FROM settings ORDER BY key DESC", backward);
    // The backward scan stops at the same bad page from the other side; past the last key
    // read forwards it adds only what the forward scan could not reach.
    const bool any = !forward.empty();
    const std::string last = any ? forward.back().key : std::string();
    for (auto it = backward.rbegin(); it != backward.rend(); ++it)
      if (!any || it->key > last) forward.push_back(std::move(*it));
  }
  for (RawRow& row : forward)
    if (Plausible(row)) rows.push_back(std::move(row));
  return rc;
}

int WriteRows(sqlite3* db, const std::vector<RawRow>& rows, bool touchMeta) {
  int rc = Exec(db, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return rc;
  if (touchMeta) rc = Exec(db, kTouchMeta);
  Stmt stmt = Prepare(db, kUpsertSql);
  if (!stmt) rc = sqlite3_errcode(db);
  for (const RawRow& row : rows) {
    if (rc != SQLITE_OK) break;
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
  if (rc != SQLITE_OK && sqlite3_get_autocommit(db) == 0) Exec(db, "ROLLBACK");
  return rc;
}

}  // namespace engine::store_detail
