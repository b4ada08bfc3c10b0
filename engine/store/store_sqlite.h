#pragma once
// SQLite pieces shared by the settings store and its recovery (engine/store only).
#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::store_detail {

// Marks the file as ours ("STBK") so a foreign SQLite database is never taken for a store.
constexpr std::int32_t kApplicationId = 0x5354424B;
// 2 added store_meta; a version 1 file is brought up to 2 when it is opened.
constexpr std::int32_t kSchemaVersion = 2;
constexpr int kBusyTimeoutMs = 2000;

// Type codes in the "type" column.
constexpr int kTypeInt = 1;
constexpr int kTypeFloat = 2;
constexpr int kTypeString = 3;

// "value" has no declared type, so SQLite keeps each value exactly as bound (no affinity).
constexpr const char* kCreateTable =
    "CREATE TABLE settings ("
    " key TEXT NOT NULL PRIMARY KEY,"
    " type INTEGER NOT NULL CHECK (type IN (1, 2, 3)),"
    " value"
    ") WITHOUT ROWID";

// One row: the store's own identity (16 random bytes, written once) and a count of its
// write transactions. Every write transaction bumps the count, so the first commit of any
// write-ahead log of this store holds the page with the identity: a log without it belongs
// to another database.
constexpr const char* kCreateMeta = "CREATE TABLE store_meta (id BLOB NOT NULL, writes INTEGER NOT NULL)";
constexpr const char* kInsertMeta = "INSERT INTO store_meta (id, writes) VALUES (randomblob(16), 0)";
constexpr const char* kTouchMeta = "UPDATE store_meta SET writes = writes + 1";
constexpr std::size_t kIdentityBytes = 16;

constexpr const char* kUpsertSql =
    "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Resets a reused statement when leaving scope, so it never holds a read transaction open.
class StmtUse {
 public:
  explicit StmtUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StmtUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StmtUse(const StmtUse&) = delete;
  StmtUse& operator=(const StmtUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

// Binds text by length; an empty view (whose data() may be null) binds "" rather than NULL.
int BindText(sqlite3_stmt* stmt, int index, std::string_view text);
std::string ColumnText(sqlite3_stmt* stmt, int column);
Stmt Prepare(sqlite3* db, const char* sql);
int Exec(sqlite3* db, const char* sql);
// Runs a one-value PRAGMA or query; returns the SQLite result code.
int QueryInt(sqlite3* db, const char* sql, long long& out);

std::string IntText(long long value);
// Shortest text that reads back as the same float.
std::string FloatText(float value);
// SQLite's message for rc, with the OS error where one explains it.
std::string SqliteError(sqlite3* db, int rc);

// A stored row as SQLite holds it (used to carry a damaged or read-only file's values over).
struct RawRow {
  std::string key;
  int type = 0;
  std::variant<std::monostate, std::int64_t, double, std::string> value;
};

// The schema and per-connection settings of a usable store (a version 1 file gains its
// identity here).
int Configure(sqlite3* db, bool fresh, bool inMemory);
// Creates the tables and the identity of an empty database, in one transaction.
int InitSchema(sqlite3* db);
// The store's identity; empty when the file has none (version 1, or not a store).
std::string ReadIdentity(sqlite3* db);
// Every row, in key order. Stops at the first error and returns it; the rows read before
// it stay in `rows`.
int ReadRows(sqlite3* db, std::vector<RawRow>& rows);
// As many rows as can be read from a damaged file: forwards in key order until a bad page,
// then backwards from the other end, so one bad page costs only the rows on it. Rows whose
// type code or value kind is not one the store writes are dropped. Returns the first error
// met (SQLITE_OK when everything read).
int ReadRowsAround(sqlite3* db, std::vector<RawRow>& rows);
// Writes the rows in one transaction; `touchMeta`: the database has store_meta.
int WriteRows(sqlite3* db, const std::vector<RawRow>& rows, bool touchMeta);

}  // namespace engine::store_detail
