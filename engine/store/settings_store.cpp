#include "engine/store/settings_store.h"

#include <limits>
#include <new>
#include <set>

#include "engine/core/log.h"
#include "engine/store/store_recovery.h"
#include "engine/store/store_sqlite.h"

namespace engine {
namespace fs = std::filesystem;
using namespace store_detail;

namespace {
std::string TypeText(int type) {
  switch (type) {
    case kTypeInt: return "an int";
    case kTypeFloat: return "a float";
    case kTypeString: return "a string";
  }
  return "a value of unknown type " + std::to_string(type);
}
}  // namespace

struct SettingsStore::Impl {
  Db db;
  fs::path file;
  std::uint64_t writes = 0;  // write calls, whether or not they changed a value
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

  // Keys already said to hold something their reader cannot use: said once per key, as
  // a reader may ask every frame.
  mutable std::set<std::string, std::less<>> oddKeys;

  void LogOdd(std::string_view key, const std::string& what) const {
    if (oddKeys.contains(key)) return;
    oddKeys.emplace(key);
    log::Warning("settings store: \"" + log::Value(key) + "\" " + what);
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
      if (const int stored = sqlite3_column_int(stmt, 0); stored != type) {
        LogOdd(key, "holds " + TypeText(stored) + ", read as " + TypeText(type) + ": the default is used");
        return false;
      }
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
  store_detail::OpenOutcome opened = store_detail::OpenOrRecover(file);
  result.recovered = opened.recovered;
  result.setAside = opened.setAside;
  if (opened.db) {
    auto impl = std::make_unique<Impl>();
    impl->db = std::move(opened.db);
    impl->file = file;
    if (impl->PrepareAll()) {
      result.store.reset(new SettingsStore(std::move(impl)));
      result.message = std::move(opened.message);
      if (!result.message.empty()) log::Warning(result.message);
      return result;
    }
    opened.message = "settings store " + file.string() + " cannot be used (" +
                     SqliteError(impl->db.get(), sqlite3_errcode(impl->db.get())) +
                     "); using an in-memory store, progress will not be saved";
  }
  result.store = InMemory();
  result.inMemoryFallback = true;
  if (!opened.rows.empty()) WriteRows(result.store->impl_->db.get(), opened.rows);
  result.message = std::move(opened.message);
  log::Error(result.message);
  return result;
}

int SettingsStore::GetInt(std::string_view key) const { return GetInt(key, 0); }

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
  int out = defaultValue;
  impl_->Get(key, kTypeInt, [&](sqlite3_stmt* stmt) {
    if (sqlite3_column_type(stmt, 1) != SQLITE_INTEGER) {
      impl_->LogOdd(key, "holds a value that is not a whole number: the default is used");
      return false;
    }
    const sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
    // Written by something else (an older build, another tool): the nearest int is the
    // closest to what was meant.
    constexpr sqlite3_int64 lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    if (v < lo || v > hi)
      impl_->LogOdd(key, "holds " + std::to_string(v) + ", beyond the int range: read as " + std::to_string(v < lo ? lo : hi));
    out = static_cast<int>(v < lo ? lo : v > hi ? hi : v);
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
      default: impl_->LogOdd(key, "holds a value that is not a number: the default is used"); return false;
    }
  });
  return out;
}

std::string SettingsStore::GetString(std::string_view key) const { return GetString(key, {}); }

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::string out;
  bool found = impl_->Get(key, kTypeString, [&](sqlite3_stmt* stmt) {
    if (sqlite3_column_type(stmt, 1) != SQLITE_TEXT) {
      impl_->LogOdd(key, "holds a value that is not a text: the default is used");
      return false;
    }
    out = ColumnText(stmt, 1);
    return true;
  });
  return found ? out : std::string(defaultValue);
}

bool SettingsStore::SetInt(std::string_view key, int value) {
  ++impl_->writes;
  bool ok = impl_->Set(key, kTypeInt, [value](sqlite3_stmt* s) { return sqlite3_bind_int(s, 3, value); });
  if (ok && onWrite) onWrite(key);
  return ok;
}

bool SettingsStore::SetFloat(std::string_view key, float value) {
  ++impl_->writes;
  bool ok = impl_->Set(key, kTypeFloat,
                       [value](sqlite3_stmt* s) { return sqlite3_bind_double(s, 3, static_cast<double>(value)); });
  if (ok && onWrite) onWrite(key);
  return ok;
}

bool SettingsStore::SetString(std::string_view key, std::string_view value) {
  ++impl_->writes;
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
  ++impl_->writes;
  sqlite3_stmt* stmt = impl_->remove.get();
  StmtUse use(stmt);
  if (BindText(stmt, 1, key) != SQLITE_OK) return false;
  return impl_->Write(stmt, "delete", key);
}

bool SettingsStore::DeleteAll() {
  ++impl_->writes;
  sqlite3_stmt* stmt = impl_->removeAll.get();
  StmtUse use(stmt);
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) return true;
  log::Error("settings store: cannot delete all keys (" + SqliteError(impl_->db.get(), rc) + ")");
  return false;
}

std::uint64_t SettingsStore::Writes() const { return impl_->writes; }

bool SettingsStore::Flush() {
  if (impl_->file.empty()) return true;  // in memory: nothing to make durable
  int rc = sqlite3_wal_checkpoint_v2(impl_->db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  log::Error("settings store: cannot flush to " + impl_->file.string() + " (" + SqliteError(impl_->db.get(), rc) + ")");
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
