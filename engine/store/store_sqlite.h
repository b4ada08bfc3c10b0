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
constexpr std::int32_t kSchemaVersion = 1;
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

// The schema and per-connection settings of a usable store.
int Configure(sqlite3* db, bool fresh, bool inMemory);
int ReadRows(sqlite3* db, std::vector<RawRow>& rows);
int WriteRows(sqlite3* db, const std::vector<RawRow>& rows);

}  // namespace engine::store_detail
