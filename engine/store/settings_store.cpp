/*
 * Keeps typed settings in one SQLite table and answers lookups and changes through statements
 * prepared once per connection. A public call wraps its work in a lambda that goes through Impl;
 * database damage met there is only remembered, then RecoverIfDamaged swaps in a new connection
 * and the lambda runs a second time. Writes go through BeginWrite and EndWrite, which either make
 * a transaction of their own or join the one shared by the open batches. When no file can be used,
 * the same code runs on an in-memory database, marked by an empty file path.
 */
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
// The article is part of the text because it lands in a sentence: "holds an int, read as a float".
std::string TypeText(int type) {
  switch (type) {
    case kTypeInt: return "an int";
    case kTypeFloat: return "a float";
    case kTypeString: return "a string";
  }
  return "a value of unknown type " + std::to_string(type);
}

// The low byte of an extended SQLite code is its primary code: SQLITE_CORRUPT_VTAB is 267, and 267
// & 0xff is 11, SQLITE_CORRUPT.
bool IsDamage(int rc) { return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB; }

}  // namespace

struct SettingsStore::Impl {
  Db db;
  fs::path file;
  std::uint64_t writes = 0;  // write calls, whether or not they changed a value
  bool hasMeta = false;      // the database has store_meta: every write transaction bumps it
  int batchDepth = 0;
  bool batchOpen = false;    // the batch's transaction has begun
  bool batchFailed = false;  // a write of the batch failed: the batch stores nothing
  std::string damage;        // damage met by the last call, not yet dealt with
  Stmt upsert;
  Stmt select;
  Stmt exists;
  Stmt remove;
  Stmt removeAll;
  Stmt all;
  Stmt begin;
  Stmt commit;
  Stmt rollback;
  Stmt touch;

  ~Impl() { Finalize(); }

  // Statements go before the connection so that closing it checkpoints and tidies the WAL.
  void Finalize() {
    upsert.reset();
    select.reset();
    exists.reset();
    remove.reset();
    removeAll.reset();
    all.reset();
    begin.reset();
    commit.reset();
    rollback.reset();
    touch.reset();
  }

  // Must run again for every new connection, since statements belong to the one they were prepared
  // on. On false the connection still holds the error, which callers put in their message.
  bool PrepareAll() {
    sqlite3* d = db.get();
    hasMeta = !ReadIdentity(d).empty();
    upsert = Prepare(d, kUpsertSql);
    select = Prepare(d, "SELECT type, value FROM settings WHERE key = ?1");
    exists = Prepare(d, "SELECT 1 FROM settings WHERE key = ?1");
    remove = Prepare(d, "DELETE FROM settings WHERE key = ?1");
    removeAll = Prepare(d, "DELETE FROM settings");
    all = Prepare(d, "SELECT key, type, value FROM settings ORDER BY key");
    begin = Prepare(d, "BEGIN IMMEDIATE");
    commit = Prepare(d, "COMMIT");
    rollback = Prepare(d, "ROLLBACK");
    // A store without an identity has no row to touch, so a null touch counts as a failure only
    // when hasMeta is set.
    if (hasMeta) touch = Prepare(d, kTouchMeta);
    return upsert && select && exists && remove && removeAll && all && begin && commit && rollback &&
           (touch || !hasMeta);
  }

  // Keys already said to hold something their reader cannot use: said once per key, as
  // a reader may ask every frame.
  mutable std::set<std::string, std::less<>> oddKeys;

  // The key stays in oddKeys for the life of the store, even after it is overwritten, so a second,
  // different oddity of the same key is not logged.
  void LogOdd(std::string_view key, const std::string& what) const {
    if (oddKeys.contains(key)) return;
    oddKeys.emplace(key);
    log::Warning("settings store: \"" + log::Value(key) + "\" " + what);
  }

  // Damage is not logged here: it is dealt with (and reported in one line) once the call
  // is over.
  void LogFailure(const std::string& action, int rc) {
    // An in-memory store has no file to set aside, so there even damage is logged as a plain
    // error.
    if (IsDamage(rc) && !file.empty()) {
      // The first damage wins; later failures of the same call or batch are mostly its
      // consequences. The text starts with a verb because the recovery message puts the store's
      // name before it.
      if (damage.empty()) damage = "is damaged (found on " + action + ": " + SqliteError(db.get(), rc) + ")";
      return;
    }
    log::Error("settings store: cannot " + action + " (" + SqliteError(db.get(), rc) + ")");
  }
  void LogFailure(const char* action, std::string_view key, int rc) {
    LogFailure(std::string(action) + " \"" + std::string(key) + "\"", rc);
  }

  // Drops the error code, so it suits only steps whose failure changes nothing for the caller,
  // such as the rollback.
  bool Step(sqlite3_stmt* stmt) {
    StmtUse use(stmt);
    return sqlite3_step(stmt) == SQLITE_DONE;
  }

  void Rollback() {
    // Autocommit is 0 only while a transaction is open. SQLite ends the transaction itself on some
    // errors, such as a full disk, and a ROLLBACK after that would fail.
    if (sqlite3_get_autocommit(db.get()) == 0) Step(rollback.get());
  }

  // Starts a write transaction (or joins the open batch's). False: logged, nothing begun.
  bool BeginWrite(const char* action, std::string_view key) {
    // The batch's transaction starts at its first write, not when the Batch is made, so a batch
    // that writes nothing never takes the write lock.
    if (batchDepth > 0) {
      if (batchFailed) {
        log::Error("settings store: cannot " + std::string(action) + " \"" + std::string(key) +
                   "\" (an earlier write of its batch failed)");
        return false;
      }
      if (batchOpen) return true;
    }
    int rc;
    {
      StmtUse use(begin.get());
      rc = sqlite3_step(begin.get());
    }
    // Puts the store's identity into each transaction's pages in the write-ahead log. On the next
    // start, recovery searches the first committed transaction for it; without this step our own
    // log would look like another database's and be moved away unread.
    if (rc == SQLITE_DONE && touch) {
      StmtUse use(touch.get());
      rc = sqlite3_step(touch.get());
      if (rc != SQLITE_DONE) {
        const int failed = rc;
        // Undoes the BEGIN that did succeed; otherwise the next write would try to begin inside an
        // open transaction.
        Rollback();
        rc = failed;
      }
    }
    if (rc != SQLITE_DONE) {
      LogFailure(action, key, rc);
      if (batchDepth > 0) batchFailed = true;
      return false;
    }
    if (batchDepth > 0) batchOpen = true;
    return true;
  }

  // Ends a write begun by BeginWrite: commits it, or inside a batch leaves that to the batch.
  bool EndWrite(bool ok, const char* action, std::string_view key) {
    // Inside a batch, true means only that the statement ran; whether it is stored is decided in
    // EndBatch.
    if (batchDepth > 0) {
      if (!ok) batchFailed = true;
      return ok;
    }
    if (!ok) {
      Rollback();
      return false;
    }
    int rc;
    {
      StmtUse use(commit.get());
      rc = sqlite3_step(commit.get());
    }
    if (rc == SQLITE_DONE) return true;
    LogFailure(action, key, rc);
    // A failed COMMIT, for example a busy one, can leave the transaction open, which would block
    // the next BEGIN.
    Rollback();
    return false;
  }

  // Runs a prepared write (bound already) in a write transaction; whether it went through.
  bool Write(sqlite3_stmt* stmt, const char* action, std::string_view key) {
    if (!BeginWrite(action, key)) return false;
    int rc = sqlite3_step(stmt);
    // Reset before EndWrite, so that the statement is no longer active when COMMIT or ROLLBACK
    // runs.
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) LogFailure(action, key, rc);
    return EndWrite(rc == SQLITE_DONE, action, key);
  }

  // bindValue fills parameter 3 and returns the SQLite code of its bind call; key and type are
  // parameters 1 and 2.
  bool Set(std::string_view key, int type, auto bindValue) {
    sqlite3_stmt* stmt = upsert.get();
    StmtUse use(stmt);
    int rc = BindText(stmt, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, type);
    if (rc == SQLITE_OK) rc = bindValue(stmt);
    if (rc != SQLITE_OK) {
      LogFailure("write", key, rc);
      // Write was not reached, so the batch has to be marked here, or it would commit without this
      // value.
      if (batchDepth > 0) batchFailed = true;
      return false;
    }
    return Write(stmt, "write", key);
  }

  // Looks up `key` and, when it holds `type`, calls read(stmt) on the row. False otherwise.
  bool Get(std::string_view key, int type, auto read) {
    sqlite3_stmt* stmt = select.get();
    StmtUse use(stmt);
    if (BindText(stmt, 1, key) != SQLITE_OK) return false;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      // Compares the type recorded by Set and converts nothing: a key set as int 3 and read as a
      // float gives the default. The read callbacks check separately how SQLite stored the value
      // itself.
      if (const int stored = sqlite3_column_int(stmt, 0); stored != type) {
        LogOdd(key, "holds " + TypeText(stored) + ", read as " + TypeText(type) + ": the default is used");
        return false;
      }
      return read(stmt);
    }
    if (rc != SQLITE_DONE) LogFailure("read", key, rc);
    return false;
  }

  // Takes over the connection of a fresh store, or falls back to memory with `rows`.
  void TakeOver(OpenOutcome opened) {
    // Statements go first because they refer to the connection being closed.
    Finalize();
    db.reset();
    if (opened.db) {
      db = std::move(opened.db);
      if (PrepareAll()) {
        log::Warning(opened.message);
        return;
      }
      // Built before OpenMemory replaces the connection that holds the error.
      opened.message = "settings store " + file.string() + " cannot be used after its recovery (" +
                       SqliteError(db.get(), sqlite3_errcode(db.get())) +
                       "); using an in-memory store, progress will not be saved";
    }
    OpenMemory();
    // From here on the store counts as in-memory: Flush has nothing to do, and LogFailure no
    // longer records damage, so no further recovery is tried on the old path.
    file.clear();
    if (!opened.rows.empty()) WriteRows(db.get(), opened.rows, false);
    log::Error(opened.message);
  }

  // Makes this an empty store in memory, prepared; throws bad_alloc when SQLite has no memory.
  void OpenMemory() {
    Finalize();
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Owned before rc is looked at, since SQLite usually hands back a connection even when opening
    // fails, and it must be closed.
    db.reset(raw);
    if (rc == SQLITE_OK) rc = Configure(raw, true, true);
    if (rc != SQLITE_OK || !PrepareAll()) {
      // Only out of memory gets here; there is nothing to fall back to.
      log::Error("settings store: cannot create an in-memory store (" + SqliteError(db.get(), rc) + ")");
      throw std::bad_alloc();
    }
  }
};

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::InMemory() {
  auto impl = std::make_unique<Impl>();
  impl->OpenMemory();
  // The constructor is private, so make_unique cannot call it.
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
}

// The store gets the opened file, or memory if there is no connection or its statements cannot be
// prepared. recovered and inMemoryFallback can both be true: the bad file was moved away, but the
// fresh one then failed to open.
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
  // Goes straight to the database, so carried-over values neither count in Writes() nor reach
  // onWrite.
  if (!opened.rows.empty()) WriteRows(result.store->impl_->db.get(), opened.rows, false);
  result.message = std::move(opened.message);
  log::Error(result.message);
  return result;
}

// Const so that the getters can call it; it changes what impl_ points to, not the pointer. Callers
// retry at most once: damage met by the retry stays in impl.damage until a later call handles it.
bool SettingsStore::RecoverIfDamaged() const {
  Impl& impl = *impl_;
  // Inside a batch the swap waits for EndBatch, because replacing the connection would drop the
  // open transaction halfway.
  if (impl.damage.empty() || impl.batchDepth > 0) return false;
  const std::string what = std::move(impl.damage);
  impl.damage.clear();
  // RecoverDamaged closes the connection, so the statements on it have to be gone before it is
  // handed over.
  impl.Finalize();
  impl.TakeOver(store_detail::RecoverDamaged(impl.file, std::move(impl.db), what));
  ++impl.writes;  // every value may have changed: readers read again
  return true;
}

// Keeps a plain pointer, so the store must outlive the batch unless Commit has run.
SettingsStore::Batch::Batch(SettingsStore& store) : store_(&store) {
  Impl& impl = *store.impl_;
  // Only the outermost batch clears the flags: an inner one, taking the depth from 1 to 2, must
  // not hide a failure of the outer.
  if (impl.batchDepth++ == 0) {
    impl.batchOpen = false;
    impl.batchFailed = false;
  }
}

// A failure here is not returned to anyone; call Commit to learn the outcome.
SettingsStore::Batch::~Batch() { Commit(); }

bool SettingsStore::Batch::Commit() {
  if (store_ == nullptr) return true;
  SettingsStore* store = store_;
  // Cleared first, so that the destructor or a second Commit does not lower batchDepth again. That
  // second Commit returns true whatever the first one said.
  store_ = nullptr;
  return store->EndBatch();
}

bool SettingsStore::EndBatch() {
  Impl& impl = *impl_;
  if (--impl.batchDepth > 0) return !impl.batchFailed;
  bool ok = !impl.batchFailed;
  // Not open means no write got as far as beginning the transaction, so there is nothing to commit
  // or roll back.
  if (impl.batchOpen) {
    impl.batchOpen = false;
    if (ok) {
      int rc;
      {
        StmtUse use(impl.commit.get());
        rc = sqlite3_step(impl.commit.get());
      }
      if (rc != SQLITE_DONE) {
        impl.LogFailure("store a batch of writes", rc);
        ok = false;
      }
    }
    if (!ok) {
      impl.Rollback();
      ++impl.writes;  // what readers saw inside the batch is gone
    }
  }
  impl.batchFailed = false;
  // Damage put off during the batch is handled now. The batch's writes are not replayed, so a
  // batch that failed still reports false.
  RecoverIfDamaged();
  return ok;
}

int SettingsStore::GetInt(std::string_view key) const { return GetInt(key, 0); }

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
  int out = defaultValue;
  // out changes only when a usable row is read, so a missing key, a wrong type or an error leaves
  // the default in place.
  auto read = [&] {
    impl_->Get(key, kTypeInt, [&](sqlite3_stmt* stmt) {
      // The value column has no declared type, so SQLite keeps whatever kind another program put
      // there, even in a row marked as an int.
      if (sqlite3_column_type(stmt, 1) != SQLITE_INTEGER) {
        impl_->LogOdd(key, "holds a value that is not a whole number: the default is used");
        return false;
      }
      const sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
      // Written by something else (an older build, another tool): the nearest int is the
      // closest to what was meant.
      constexpr sqlite3_int64 lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
      // Logged but still used: 3000000000 reads as 2147483647, not as the default.
      if (v < lo || v > hi)
        impl_->LogOdd(key, "holds " + std::to_string(v) + ", beyond the int range: read as " +
                               std::to_string(v < lo ? lo : hi));
      out = static_cast<int>(v < lo ? lo : v > hi ? hi : v);
      return true;
    });
  };
  read();
  if (RecoverIfDamaged()) read();
  return out;
}

float SettingsStore::GetFloat(std::string_view key) const { return GetFloat(key, 0.0f); }

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
  float out = defaultValue;
  auto read = [&] {
    impl_->Get(key, kTypeFloat, [&](sqlite3_stmt* stmt) {
      switch (sqlite3_column_type(stmt, 1)) {
        // SQLite stores a NaN as NULL.
        case SQLITE_NULL: out = std::numeric_limits<float>::quiet_NaN(); return true;
        // SetFloat widens to double, which is exact, so narrowing gives back the same float: 0.1f
        // is stored as about 0.10000000149 and returns as 0.1f.
        case SQLITE_FLOAT: out = static_cast<float>(sqlite3_column_double(stmt, 1)); return true;
        default: impl_->LogOdd(key, "holds a value that is not a number: the default is used"); return false;
      }
    });
  };
  read();
  if (RecoverIfDamaged()) read();
  return out;
}

std::string SettingsStore::GetString(std::string_view key) const { return GetString(key, {}); }

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::string out;
  auto read = [&] {
    return impl_->Get(key, kTypeString, [&](sqlite3_stmt* stmt) {
      if (sqlite3_column_type(stmt, 1) != SQLITE_TEXT) {
        impl_->LogOdd(key, "holds a value that is not a text: the default is used");
        return false;
      }
      out = ColumnText(stmt, 1);
      return true;
    });
  };
  // found is kept apart from out because a stored empty text is a real value and must not turn
  // into the default.
  bool found = read();
  if (RecoverIfDamaged()) found = read();
  return found ? out : std::string(defaultValue);
}

bool SettingsStore::SetInt(std::string_view key, int value) {
  // Counted once per call and before the attempt, so failed writes move the counter too, and a
  // retry does not count twice.
  ++impl_->writes;
  auto write = [&] {
    return impl_->Set(key, kTypeInt, [value](sqlite3_stmt* s) { return sqlite3_bind_int(s, 3, value); });
  };
  bool ok = write();
  if (RecoverIfDamaged()) ok = write();
  // Inside a batch this fires before the commit, so the reported value can still be rolled back.
  if (ok && onWrite) onWrite(key);
  return ok;
}

bool SettingsStore::SetFloat(std::string_view key, float value) {
  ++impl_->writes;
  auto write = [&] {
    return impl_->Set(key, kTypeFloat,
                      [value](sqlite3_stmt* s) { return sqlite3_bind_double(s, 3, static_cast<double>(value)); });
  };
  bool ok = write();
  if (RecoverIfDamaged()) ok = write();
  if (ok && onWrite) onWrite(key);
  return ok;
}

bool SettingsStore::SetString(std::string_view key, std::string_view value) {
  ++impl_->writes;
  auto write = [&] { return impl_->Set(key, kTypeString, [value](sqlite3_stmt* s) { return BindText(s, 3, value); }); };
  bool ok = write();
  if (RecoverIfDamaged()) ok = write();
  if (ok && onWrite) onWrite(key);
  return ok;
}

// True for a key of any type, so a getter may still return its default for a key that exists.
bool SettingsStore::HasKey(std::string_view key) const {
  auto has = [&] {
    sqlite3_stmt* stmt = impl_->exists.get();
    StmtUse use(stmt);
    if (BindText(stmt, 1, key) != SQLITE_OK) return false;
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) impl_->LogFailure("read", key, rc);
    return rc == SQLITE_ROW;
  };
  bool found = has();
  if (RecoverIfDamaged()) found = has();
  return found;
}

// Deleting a key that is not there also succeeds, as the DELETE completes without touching a row.
// onWrite is not called for deletions.
bool SettingsStore::DeleteKey(std::string_view key) {
  ++impl_->writes;
  auto remove = [&] {
    // Fetched inside the lambda, because recovery replaces the statements and a pointer taken
    // earlier would dangle on the retry.
    sqlite3_stmt* stmt = impl_->remove.get();
    StmtUse use(stmt);
    if (BindText(stmt, 1, key) != SQLITE_OK) return false;
    return impl_->Write(stmt, "delete", key);
  };
  bool ok = remove();
  if (RecoverIfDamaged()) ok = remove();
  return ok;
}

bool SettingsStore::DeleteAll() {
  ++impl_->writes;
  auto removeAll = [&] {
    sqlite3_stmt* stmt = impl_->removeAll.get();
    StmtUse use(stmt);
    // "all keys" only fills the key's place in log lines. The store's identity lives in another
    // table and survives.
    return impl_->Write(stmt, "delete", "all keys");
  };
  bool ok = removeAll();
  if (RecoverIfDamaged()) ok = removeAll();
  return ok;
}

std::uint64_t SettingsStore::Writes() const { return impl_->writes; }

bool SettingsStore::Flush() {
  if (impl_->file.empty()) return true;  // in memory: nothing to make durable
  // SQLite refuses a checkpoint while this connection has a write transaction open, so call Flush
  // outside a batch that has written.
  int rc = sqlite3_wal_checkpoint_v2(impl_->db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  impl_->LogFailure("flush to " + impl_->file.string(), rc);
  RecoverIfDamaged();
  // Stays false even after a successful recovery, as the flush is not tried again.
  return false;
}

std::vector<SettingsStore::Entry> SettingsStore::All() const {
  auto list = [&] {
    // Local to the lambda, so a retry starts from an empty list and does not add to a partly read
    // one.
    std::vector<Entry> entries;
    sqlite3_stmt* stmt = impl_->all.get();
    StmtUse use(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      Entry e;
      e.key = ColumnText(stmt, 0);
      // Asked before the value is read, since a conversion by a column call can make the reported
      // type meaningless.
      const int valueType = sqlite3_column_type(stmt, 2);
      switch (sqlite3_column_int(stmt, 1)) {
        case kTypeInt:
          e.type = ValueType::Int;
          // Shows the full 64-bit number, unlike GetInt, which limits it to the int range.
          e.value = IntText(sqlite3_column_int64(stmt, 2));
          break;
        case kTypeFloat:
          e.type = ValueType::Float;
          e.value = valueType == SQLITE_NULL ? "nan" : FloatText(static_cast<float>(sqlite3_column_double(stmt, 2)));
          break;
        // A type number this code does not know is listed as a string too.
        default:
          e.type = ValueType::String;
          e.value = ColumnText(stmt, 2);
          break;
      }
      entries.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) impl_->LogFailure("list keys", rc);
    return entries;
  };
  auto entries = list();
  if (RecoverIfDamaged()) entries = list();
  return entries;
}

// The reference stays valid while the store lives, but the path behind it becomes empty if a
// recovery ends in memory.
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
