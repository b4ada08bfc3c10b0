#include "engine/store/settings_store.h"

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <optional>
#include <system_error>
#include <variant>

#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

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
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return SQLITE_TOOBIG;
  return sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(),
                           static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = sqlite3_column_text(stmt, column);
  int size = sqlite3_column_bytes(stmt, column);
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

Stmt Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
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
  if (std::isnan(value)) return "nan";
  std::array<char, 64> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  return std::string(buf.data(), end);
}

// A stored row as SQLite holds it (used to carry a read-only file's values over).
struct RawRow {
  std::string key;
  int type = 0;
  std::variant<std::monostate, std::int64_t, double, std::string> value;
};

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
  if (!fresh) return SQLITE_OK;
  std::string init = "BEGIN IMMEDIATE; PRAGMA application_id = " + IntText(kApplicationId) +
                     "; PRAGMA user_version = " + IntText(kSchemaVersion) + "; " + kCreateTable +
                     "; COMMIT";
  int rc = sqlite3_exec(db, init.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Exec(db, "ROLLBACK");
  return rc;
}

// --- opening a file ---------------------------------------------------------------------

enum class Verdict {
  Usable,      // a valid store (or a fresh, empty file): use it
  Unusable,    // the file itself is bad: set it aside and start fresh
  ReadOnly,    // a valid store that cannot be written: carry its values into a fresh file
  NoFile,      // there is no file and none can be created here
  Unavailable  // not the file's fault (locked, disk full, out of memory): leave it alone
};

struct Attempt {
  Verdict verdict = Verdict::Unusable;
  std::string what;  // what is wrong, for the log line
  Db db;
  bool fresh = false;
  std::vector<RawRow> rows;  // ReadOnly: the file's values
};

std::string SqliteError(sqlite3* db, int rc) {
  std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int sysErr = db != nullptr ? sqlite3_system_errno(db) : 0;
  if (sysErr != 0 && (rc & 0xff) != SQLITE_CORRUPT && (rc & 0xff) != SQLITE_NOTADB) {
    text += ": ";
    text += std::strerror(sysErr);
  }
  return text;
}

// How a failed read of an existing file is judged.
Attempt Judge(sqlite3* db, int rc) {
  Attempt a;
  const std::string detail = SqliteError(db, rc);
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
      a.verdict = Verdict::Unusable;
      a.what = "is not a database (" + detail + ")";
      break;
    case SQLITE_CORRUPT:
      a.verdict = Verdict::Unusable;
      a.what = "is corrupt (" + detail + ")";
      break;
    case SQLITE_READONLY:
      a.verdict = Verdict::ReadOnly;
      a.what = "is read-only (" + detail + ")";
      break;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      a.verdict = Verdict::Unusable;
      a.what = "cannot be read (" + detail + ")";
      break;
    default:
      a.verdict = Verdict::Unavailable;
      a.what = "cannot be used now (" + detail + ")";
      break;
  }
  return a;
}

// Runs a one-value PRAGMA or query; returns the SQLite result code.
int QueryInt(sqlite3* db, const char* sql, long long& out) {
  Stmt stmt = Prepare(db, sql);
  if (!stmt) return sqlite3_errcode(db);
  int rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
  out = sqlite3_column_int64(stmt.get(), 0);
  return SQLITE_OK;
}

// Checks that an existing, non-empty database is a sound store of ours. Empty `what` = fine.
int CheckSchema(sqlite3* db, std::string& what) {
  long long appId = 0;
  long long version = 0;
  long long objects = 0;
  int rc = QueryInt(db, "PRAGMA application_id", appId);
  if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA user_version", version);
  if (rc == SQLITE_OK) rc = QueryInt(db, "SELECT count(*) FROM sqlite_schema", objects);
  if (rc != SQLITE_OK) return rc;

  // Integrity first: a damaged file can show any schema.
  Stmt check = Prepare(db, "PRAGMA integrity_check(1)");
  if (!check) return sqlite3_errcode(db);
  rc = sqlite3_step(check.get());
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
  std::string verdict = ColumnText(check.get(), 0);
  if (verdict != "ok") {
    what = "failed its integrity check (" + verdict + ")";
    return SQLITE_OK;
  }

  if (appId != kApplicationId) {
    char id[16];
    std::snprintf(id, sizeof id, "0x%08" PRIx32, static_cast<std::uint32_t>(appId));
    what = appId == 0 ? "is an SQLite database but not a settings store (wrong schema)"
                      : std::string("is an SQLite database of another application (application id ") +
                            id + ")";
    return SQLITE_OK;
  }
  if (version != kSchemaVersion) {
    what = "has unknown schema version " + IntText(version);
    return SQLITE_OK;
  }
  // Column name, declared type, not-null flag, primary-key position.
  struct Column {
    const char* name;
    const char* type;
    int notNull;
    int pk;
  };
  constexpr std::array<Column, 3> kColumns{{
      {"key", "TEXT", 1, 1}, {"type", "INTEGER", 1, 0}, {"value", "", 0, 0}}};
  Stmt info = Prepare(db, "PRAGMA table_info(settings)");
  if (!info) return sqlite3_errcode(db);
  std::size_t n = 0;
  bool matches = true;
  while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
    if (n >= kColumns.size()) {
      matches = false;
      break;
    }
    const Column& c = kColumns[n++];
    matches = matches && ColumnText(info.get(), 1) == c.name && ColumnText(info.get(), 2) == c.type &&
              sqlite3_column_int(info.get(), 3) == c.notNull &&
              sqlite3_column_int(info.get(), 5) == c.pk;
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return rc;
  if (!matches || n != kColumns.size()) what = "has a malformed settings table (wrong schema)";
  return SQLITE_OK;
}

int ReadRows(sqlite3* db, std::vector<RawRow>& rows) {
  Stmt stmt = Prepare(db, "SELECT key, type, value FROM settings");
  if (!stmt) return sqlite3_errcode(db);
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    RawRow row;
    row.key = ColumnText(stmt.get(), 0);
    row.type = sqlite3_column_int(stmt.get(), 1);
    switch (sqlite3_column_type(stmt.get(), 2)) {
      case SQLITE_INTEGER: row.value = static_cast<std::int64_t>(sqlite3_column_int64(stmt.get(), 2)); break;
      case SQLITE_FLOAT: row.value = sqlite3_column_double(stmt.get(), 2); break;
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
  if (rc != SQLITE_OK) Exec(db, "ROLLBACK");
  return rc;
}

// Opens `file` and judges it, changing nothing in it unless it is usable.
Attempt TryOpen(const fs::path& file) {
  std::error_code ec;
  const bool existed = fs::exists(fs::symlink_status(file, ec));
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK) {
    Attempt a = Judge(db.get(), rc);
    if (!existed) {
      a.verdict = Verdict::NoFile;
      a.what = "cannot be created (" + SqliteError(db.get(), rc) + ")";
    }
    return a;
  }
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  // While judging, closing must not checkpoint a WAL into a file that is to be set aside.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  long long pages = 0;
  rc = QueryInt(db.get(), "PRAGMA page_count", pages);
  if (rc != SQLITE_OK) return Judge(db.get(), rc);

  const bool readOnly = sqlite3_db_readonly(db.get(), "main") == 1;
  Attempt a;
  if (pages == 0) {
    // A new (or zero-length) file holds nothing to lose.
    a.fresh = true;
  } else {
    std::string what;
    rc = CheckSchema(db.get(), what);
    if (rc != SQLITE_OK) return Judge(db.get(), rc);
    if (!what.empty()) {
      a.verdict = Verdict::Unusable;
      a.what = std::move(what);
      return a;
    }
  }
  if (readOnly) {
    a.verdict = Verdict::ReadOnly;
    a.what = "is read-only";
    if (!a.fresh) {
      rc = ReadRows(db.get(), a.rows);
      if (rc != SQLITE_OK) return Judge(db.get(), rc);
    }
    return a;
  }
  rc = Configure(db.get(), a.fresh, false);
  if (rc != SQLITE_OK) {
    Attempt failed = Judge(db.get(), rc);
    // A file that read fine but cannot take a write is not damaged.
    failed.verdict = Verdict::Unavailable;
    failed.what = "cannot be written (" + SqliteError(db.get(), rc) + ")";
    return failed;
  }
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  a.verdict = Verdict::Usable;
  a.db = std::move(db);
  return a;
}

// "file:" URI of a path, escaping what a URI would read as syntax.
std::string FileUri(const fs::path& file) {
  std::string uri = "file:";
  for (unsigned char c : fs::absolute(file).string()) {
    if (std::isalnum(c) || std::strchr("/-._~", c) != nullptr) {
      uri += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri;
}

// Last resort for a sound store that cannot be opened normally (e.g. a read-only directory,
// where SQLite cannot create the WAL index): reads it as an immutable file, changing
// nothing. Fills `rows` only when the file checks out as a sound store.
void Salvage(const fs::path& file, std::vector<RawRow>& rows) {
  sqlite3* raw = nullptr;
  const std::string uri = FileUri(file) + "?immutable=1";
  Db db;
  int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  db.reset(raw);
  if (rc != SQLITE_OK) return;
  std::string what;
  if (CheckSchema(db.get(), what) != SQLITE_OK || !what.empty()) return;
  std::vector<RawRow> found;
  if (ReadRows(db.get(), found) == SQLITE_OK) rows = std::move(found);
}

// Renames without ever replacing an existing file. Sets ec (file_exists when taken).
bool RenameNoReplace(const fs::path& from, const fs::path& to, std::error_code& ec) {
#if defined(RENAME_NOREPLACE) && (!defined(__ANDROID__) || __ANDROID_API__ >= 30)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) {
    ec = std::error_code(errno, std::generic_category());
    return false;
  }
#endif
  // Filesystem without atomic no-replace: check first (the data directory is ours alone).
  if (fs::exists(fs::symlink_status(to, ec))) {
    ec = std::make_error_code(std::errc::file_exists);
    return false;
  }
  fs::rename(from, to, ec);
  return !ec;
}

// A hot rollback journal is SQLite's own crash recovery: the first read applies it (or
// discards an invalid one), so it only remains here if it could not be.
constexpr std::array<const char*, 3> kSideSuffixes{"-wal", "-shm", "-journal"};

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path p = file;
  p += std::string(suffix);
  return p;
}

// Moves `file` and its side files to "<file>.<tag>-N" with the first N whose names are all
// free. Returns the new name, or nullopt with ec set.
std::optional<fs::path> SetAside(const fs::path& file, std::string_view tag, std::error_code& ec) {
  constexpr int kMaxTries = 100000;
  for (int n = 1; n <= kMaxTries; ++n) {
    const fs::path target = WithSuffix(file, "." + std::string(tag) + "-" + IntText(n));
    bool taken = fs::exists(fs::symlink_status(target, ec));
    for (const char* suffix : kSideSuffixes)
      taken = taken || fs::exists(fs::symlink_status(WithSuffix(target, suffix), ec));
    if (taken) continue;
    if (!RenameNoReplace(file, target, ec)) {
      if (ec == std::errc::file_exists) continue;
      return std::nullopt;
    }
    for (const char* suffix : kSideSuffixes) {
      const fs::path side = WithSuffix(file, suffix);
      if (!fs::exists(fs::symlink_status(side, ec))) continue;
      if (!RenameNoReplace(side, WithSuffix(target, suffix), ec)) return std::nullopt;
    }
    ec.clear();
    return target;
  }
  ec = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

}  // namespace

// --- the store --------------------------------------------------------------------------

struct SettingsStore::Impl {
  Db db;
  fs::path file;
  Stmt upsert;
  Stmt select;
  Stmt exists;
  Stmt remove;
  Stmt removeAll;
  Stmt all;

  ~Impl() {
    // Statements go before the connection so that closing it checkpoints and tidies the WAL.
    upsert.reset();
    select.reset();
    exists.reset();
    remove.reset();
    removeAll.reset();
    all.reset();
  }

  bool PrepareAll() {
    sqlite3* d = db.get();
    upsert = Prepare(d, kUpsertSql);
    select = Prepare(d, "SELECT type, value FROM settings WHERE key = ?1");
    exists = Prepare(d, "SELECT 1 FROM settings WHERE key = ?1");
    remove = Prepare(d, "DELETE FROM settings WHERE key = ?1");
    removeAll = Prepare(d, "DELETE FROM settings");
    all = Prepare(d, "SELECT key, type, value FROM settings ORDER BY key");
    return upsert && select && exists && remove && removeAll && all;
  }

  void LogFailure(const char* action, std::string_view key, int rc) const {
    log::Error("settings store: cannot " + std::string(action) + " \"" + std::string(key) + "\" (" +
               SqliteError(db.get(), rc) + ")");
  }

  // Runs a prepared write with the key bound as ?1 and returns whether it committed.
  bool Write(sqlite3_stmt* stmt, const char* action, std::string_view key) const {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return true;
    LogFailure(action, key, rc);
    return false;
  }

  bool Set(std::string_view key, int type, auto bindValue) {
    sqlite3_stmt* stmt = upsert.get();
    StmtUse use(stmt);
    int rc = BindText(stmt, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, type);
    if (rc == SQLITE_OK) rc = bindValue(stmt);
    if (rc != SQLITE_OK) {
      LogFailure("write", key, rc);
      return false;
    }
    return Write(stmt, "write", key);
  }

  // Looks up `key` and, when it holds `type`, calls read(stmt) on the row. False otherwise.
  bool Get(std::string_view key, int type, auto read) const {
    sqlite3_stmt* stmt = select.get();
    StmtUse use(stmt);
    if (BindText(stmt, 1, key) != SQLITE_OK) return false;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      if (sqlite3_column_int(stmt, 0) != type) return false;
      return read(stmt);
    }
    if (rc != SQLITE_DONE) LogFailure("read", key, rc);
    return false;
  }
};

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::InMemory() {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto impl = std::make_unique<Impl>();
  impl->db.reset(raw);
  if (rc == SQLITE_OK) rc = Configure(raw, true, true);
  if (rc != SQLITE_OK || !impl->PrepareAll()) {
    // Only out of memory gets here; there is nothing to fall back to.
    log::Error("settings store: cannot create an in-memory store (" + SqliteError(raw, rc) + ")");
    throw std::bad_alloc();
  }
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
}

SettingsStore::Result SettingsStore::Open(const fs::path& file) {
  Result result;
  const std::string name = file.string();

  auto fallBack = [&](const std::string& why, const std::vector<RawRow>& rows) {
    result.store = InMemory();
    result.inMemoryFallback = true;
    if (!rows.empty()) WriteRows(result.store->impl_->db.get(), rows);
    result.message = "settings store " + name + " " + why + "; using an in-memory store" +
                     (rows.empty() ? "" : " with its values") + ", progress will not be saved";
    log::Error(result.message);
    return std::move(result);
  };

  std::error_code ec;
  if (file.has_parent_path()) {
    fs::create_directories(file.parent_path(), ec);
    if (ec) return fallBack("cannot be created (directory " + file.parent_path().string() + ": " +
                                ec.message() + ")", {});
  }

  Attempt first = TryOpen(file);
  std::vector<RawRow> carried;
  switch (first.verdict) {
    case Verdict::Usable: break;
    case Verdict::NoFile:
    case Verdict::Unavailable: return fallBack(first.what, {});
    case Verdict::ReadOnly:
    case Verdict::Unusable: {
      first.db.reset();
      carried = std::move(first.rows);
      // A sound store that merely cannot be opened for writing keeps its values.
      if (carried.empty()) Salvage(file, carried);
      const bool readOnly = first.verdict == Verdict::ReadOnly;
      auto target = SetAside(file, readOnly ? "readonly" : "corrupt", ec);
      if (!target) {
        return fallBack(first.what + " and cannot be moved aside (" + ec.message() + ")", carried);
      }
      result.recovered = true;
      result.setAside = *target;
      Attempt fresh = TryOpen(file);
      if (fresh.verdict != Verdict::Usable || !fresh.fresh)
        return fallBack(first.what + ", was moved to " + target->string() +
                            ", and a fresh store " + fresh.what, carried);
      if (!carried.empty()) {
        int rc = WriteRows(fresh.db.get(), carried);
        if (rc != SQLITE_OK)
          return fallBack(first.what + ", was moved to " + target->string() +
                              ", and its values cannot be copied (" + SqliteError(fresh.db.get(), rc) + ")",
                          carried);
      }
      result.message = "settings store " + name + " " + first.what + "; moved it to " + target->string() +
                       (carried.empty() ? " and started a fresh store"
                                        : " and copied its " + IntText(static_cast<long long>(carried.size())) +
                                              " values into a fresh store");
      log::Warning(result.message);
      first = std::move(fresh);
      break;
    }
  }

  auto impl = std::make_unique<Impl>();
  impl->db = std::move(first.db);
  impl->file = file;
  if (!impl->PrepareAll()) {
    std::string why = "cannot be used (" + SqliteError(impl->db.get(), sqlite3_errcode(impl->db.get())) + ")";
    impl.reset();
    return fallBack(why, {});
  }
  result.store.reset(new SettingsStore(std::move(impl)));
  return result;
}

int SettingsStore::GetInt(std::string_view key) const { return GetInt(key, 0); }

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
  int out = defaultValue;
  impl_->Get(key, kTypeInt, [&](sqlite3_stmt* stmt) {
    if (sqlite3_column_type(stmt, 1) != SQLITE_INTEGER) return false;
    sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
  });
  return out;
}

float SettingsStore::GetFloat(std::string_view key) const { return GetFloat(key, 0.0f); }

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
  float out = defaultValue;
  impl_->Get(key, kTypeFloat, [&](sqlite3_stmt* stmt) {
    switch (sqlite3_column_type(stmt, 1)) {
      // SQLite stores a NaN as NULL.
      case SQLITE_NULL: out = std::numeric_limits<float>::quiet_NaN(); return true;
      case SQLITE_FLOAT: out = static_cast<float>(sqlite3_column_double(stmt, 1)); return true;
      default: return false;
    }
  });
  return out;
}

std::string SettingsStore::GetString(std::string_view key) const { return GetString(key, {}); }

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::string out;
  bool found = impl_->Get(key, kTypeString, [&](sqlite3_stmt* stmt) {
    if (sqlite3_column_type(stmt, 1) != SQLITE_TEXT) return false;
    out = ColumnText(stmt, 1);
    return true;
  });
  return found ? out : std::string(defaultValue);
}

bool SettingsStore::SetInt(std::string_view key, int value) {
  bool ok = impl_->Set(key, kTypeInt, [value](sqlite3_stmt* s) { return sqlite3_bind_int(s, 3, value); });
  if (ok && onWrite) onWrite(key);
  return ok;
}

bool SettingsStore::SetFloat(std::string_view key, float value) {
  bool ok = impl_->Set(key, kTypeFloat,
                       [value](sqlite3_stmt* s) { return sqlite3_bind_double(s, 3, static_cast<double>(value)); });
  if (ok && onWrite) onWrite(key);
  return ok;
}

bool SettingsStore::SetString(std::string_view key, std::string_view value) {
  bool ok = impl_->Set(key, kTypeString, [value](sqlite3_stmt* s) { return BindText(s, 3, value); });
  if (ok && onWrite) onWrite(key);
  return ok;
}

bool SettingsStore::HasKey(std::string_view key) const {
  sqlite3_stmt* stmt = impl_->exists.get();
  StmtUse use(stmt);
  if (BindText(stmt, 1, key) != SQLITE_OK) return false;
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) impl_->LogFailure("read", key, rc);
  return rc == SQLITE_ROW;
}

bool SettingsStore::DeleteKey(std::string_view key) {
  sqlite3_stmt* stmt = impl_->remove.get();
  StmtUse use(stmt);
  if (BindText(stmt, 1, key) != SQLITE_OK) return false;
  return impl_->Write(stmt, "delete", key);
}

bool SettingsStore::DeleteAll() {
  sqlite3_stmt* stmt = impl_->removeAll.get();
  StmtUse use(stmt);
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) return true;
  log::Error("settings store: cannot delete all keys (" + SqliteError(impl_->db.get(), rc) + ")");
  return false;
}

std::vector<SettingsStore::Entry> SettingsStore::All() const {
  std::vector<Entry> entries;
  sqlite3_stmt* stmt = impl_->all.get();
  StmtUse use(stmt);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    Entry e;
    e.key = ColumnText(stmt, 0);
    const int valueType = sqlite3_column_type(stmt, 2);
    switch (sqlite3_column_int(stmt, 1)) {
      case kTypeInt:
        e.type = ValueType::Int;
        e.value = IntText(sqlite3_column_int64(stmt, 2));
        break;
      case kTypeFloat:
        e.type = ValueType::Float;
        e.value = valueType == SQLITE_NULL ? "nan" : FloatText(static_cast<float>(sqlite3_column_double(stmt, 2)));
        break;
      default:
        e.type = ValueType::String;
        e.value = ColumnText(stmt, 2);
        break;
    }
    entries.push_back(std::move(e));
  }
  if (rc != SQLITE_DONE)
    log::Error("settings store: cannot list keys (" + SqliteError(impl_->db.get(), rc) + ")");
  return entries;
}

const fs::path& SettingsStore::File() const { return impl_->file; }

std::string_view SettingsStore::TypeName(ValueType type) {
  switch (type) {
    case ValueType::Int: return "int";
    case ValueType::Float: return "float";
    case ValueType::String: return "string";
  }
  return "";
}

}  // namespace engine
