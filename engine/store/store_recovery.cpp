#include "engine/store/store_recovery.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <system_error>

namespace engine::store_detail {
namespace fs = std::filesystem;

namespace {

// A file up to this size gets SQLite's full integrity check when it is opened.
constexpr long long kFullCheckBytes = 1 << 20;

enum class Verdict {
  Usable,      // a valid store (or a fresh, empty file): use it
  Unusable,    // the file itself is bad: set it aside and start fresh
  ReadOnly,    // a valid store that cannot be written: carry its values into a fresh file
  NoFile,      // there is no file and none can be created here
  Unavailable  // not the file's fault (no space, folder permissions, locked, I/O error,
               // out of memory): leave it where it is
};

struct Attempt {
  Verdict verdict = Verdict::Unusable;
  std::string what;  // what is wrong, for the log line
  Db db;
  bool fresh = false;
  bool sideFilesBad = false;  // the fault is in a side file: the main file alone is to be read
  std::vector<RawRow> rows;   // ReadOnly, Unusable: the file's values as far as they read
};

// How a failed call on an existing file is judged.
Attempt Judge(sqlite3* db, int rc, const fs::path& file) {
  Attempt a;
  const std::string detail = SqliteError(db, rc);
  const int sysErrno = db != nullptr ? sqlite3_system_errno(db) : 0;
  switch (Classify(rc, sysErrno, file)) {
    case Cause::Damage:
      a.verdict = Verdict::Unusable;
      a.what = ((rc & 0xff) == SQLITE_NOTADB ? "is not a database (" : "is corrupt (") + detail + ")";
      break;
    case Cause::FileMode:
      a.verdict = Verdict::Unusable;
      a.what = "cannot be read (" + detail + ")";
      break;
    case Cause::ReadOnly:
      a.verdict = Verdict::ReadOnly;
      a.what = "is read-only (" + detail + ")";
      break;
    case Cause::Machine:
      a.verdict = Verdict::Unavailable;
      a.what = "cannot be used now (" + detail + ")";
      break;
  }
  return a;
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

  // Integrity first: a damaged file can show any schema. The full check reads every page,
  // so it runs only on a file of store size (ours holds a few dozen keys, a few KB): a
  // larger file gets the header and schema checks below, and any damage in the pages they
  // do not touch shows later as a failed read or write, which the store logs. Start-up
  // thus costs at most one check of kFullCheckBytes, whatever the file's size.
  long long pages = 0;
  long long pageSize = 0;
  rc = QueryInt(db, "PRAGMA page_count", pages);
  if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA page_size", pageSize);
  if (rc != SQLITE_OK) return rc;
  if (pages * pageSize <= kFullCheckBytes) {
    Stmt check = Prepare(db, "PRAGMA integrity_check(1)");
    if (!check) return sqlite3_errcode(db);
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
    std::string verdict = ColumnText(check.get(), 0);
    if (verdict != "ok") {
      std::replace(verdict.begin(), verdict.end(), '\n', ' ');  // SQLite's report spans lines; ours is one
      what = "failed its integrity check (" + verdict + ")";
      return SQLITE_OK;
    }
  }

  if (appId != kApplicationId) {
    char id[16];
    std::snprintf(id, sizeof id, "0x%08" PRIx32, static_cast<std::uint32_t>(appId));
    what = appId == 0 ? "is an SQLite database but not a settings store (wrong schema)"
                      : std::string("is an SQLite database of another application (application id ") +
                            id + ")";
    return SQLITE_OK;
  }
  if (version != kSchemaVersion && version != 1) {
    what = "has unknown schema version " + IntText(version);
    return SQLITE_OK;
  }
  if (version == kSchemaVersion) {
    long long metas = 0;
    rc = QueryInt(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'store_meta'", metas);
    if (rc != SQLITE_OK) return rc;
    if (metas != 1) {
      what = "has no store identity (wrong schema)";
      return SQLITE_OK;
    }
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

constexpr std::array<const char*, 3> kSideSuffixes{"-wal", "-shm", "-journal"};

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path p = file;
  p += std::string(suffix);
  return p;
}

const char* KindName(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory: return "a directory";
    case fs::file_type::symlink: return "a symbolic link";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::block:
    case fs::file_type::character: return "a device";
    default: return "not a regular file";
  }
}

// The store and its side files must be plain files before SQLite opens any of them:
// opening a FIFO blocks until a writer comes, a device or socket is no store, and a
// symbolic link would make us write somewhere else. Such an entry is set aside as it is (a
// link is renamed, its target left untouched). A -wal or -journal that is not one would be
// dropped silently by SQLite, so it counts as damage too.
std::string CheckFileKinds(const fs::path& file) {
  std::error_code ec;
  const fs::file_status main = fs::symlink_status(file, ec);
  if (fs::exists(main) && main.type() != fs::file_type::regular)
    return std::string("is ") + KindName(main.type()) + ", not a store file";
  for (const char* suffix : kSideSuffixes) {
    const fs::path side = WithSuffix(file, suffix);
    const fs::file_status s = fs::symlink_status(side, ec);
    if (!fs::exists(s)) continue;
    if (s.type() != fs::file_type::regular)
      return std::string("has a side file ") + side.filename().string() + " that is " + KindName(s.type());
    // A write-ahead log starts 0x377f0682 or 0x377f0683 (big-endian) and has a 32-byte
    // header; a rollback journal starts d9d505f920a163d7, or zeros once it is spent.
    const bool wal = std::string_view(suffix) == "-wal";
    if (!wal && std::string_view(suffix) != "-journal") continue;
    const auto size = fs::file_size(side, ec);
    if (ec || size == 0) continue;
    unsigned char h[8] = {};
    bool read = false;
    if (std::FILE* f = std::fopen(side.c_str(), "rb")) {
      read = std::fread(h, 1, sizeof h, f) == sizeof h;
      std::fclose(f);
    }
    static constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    static constexpr unsigned char kZeros[8] = {};
    const bool valid = wal ? read && size >= 32 && h[0] == 0x37 && h[1] == 0x7f && h[2] == 0x06 &&
                                 (h[3] == 0x82 || h[3] == 0x83)
                           : read && (std::memcmp(h, kJournalMagic, 8) == 0 || std::memcmp(h, kZeros, 8) == 0);
    if (!valid)
      return std::string(wal ? "has a damaged write-ahead log " : "has a damaged rollback journal ") +
             side.filename().string();
  }
  return {};
}

void Step(const char* name) {
  if (recoveryStepForTest) recoveryStepForTest(name);
}

// The values of a store file as far as they read, for a store about to be replaced or
// run in memory: only from a file that says it is a store of ours (a foreign database's
// rows are not taken for settings).
void SalvageFrom(sqlite3* db, std::vector<RawRow>& rows) {
  long long appId = 0;
  long long version = 0;
  if (QueryInt(db, "PRAGMA application_id", appId) != SQLITE_OK || appId != kApplicationId) return;
  if (QueryInt(db, "PRAGMA user_version", version) != SQLITE_OK || (version != 1 && version != kSchemaVersion)) return;
  std::vector<RawRow> found;
  ReadRowsAround(db, found);
  if (!found.empty()) rows = std::move(found);
}

// Opens `file` and judges it, changing nothing in it unless it is usable.
Attempt TryOpen(const fs::path& file) {
  std::error_code ec;
  const bool existed = fs::exists(fs::symlink_status(file, ec));
  if (std::string what = CheckFileKinds(file); !what.empty()) {
    Attempt a;
    a.what = std::move(what);
    a.sideFilesBad = true;
    return a;
  }
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK) {
    Attempt a = Judge(db.get(), rc, file);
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
  // A damaged file's values are read (WAL included) before the connection goes.
  auto judged = [&](Attempt a) {
    if (a.verdict == Verdict::Unusable) SalvageFrom(db.get(), a.rows);
    return a;
  };

  long long pages = 0;
  rc = QueryInt(db.get(), "PRAGMA page_count", pages);
  if (rc != SQLITE_OK) return judged(Judge(db.get(), rc, file));

  const bool readOnly = sqlite3_db_readonly(db.get(), "main") == 1;
  Attempt a;
  if (pages == 0) {
    // A new (or zero-length) file holds nothing to lose.
    a.fresh = true;
  } else {
    std::string what;
    rc = CheckSchema(db.get(), what);
    if (rc != SQLITE_OK) return judged(Judge(db.get(), rc, file));
    if (!what.empty()) {
      a.verdict = Verdict::Unusable;
      a.what = std::move(what);
      return judged(std::move(a));
    }
  }
  if (readOnly) {
    a.verdict = Verdict::ReadOnly;
    a.what = "is read-only";
    if (!a.fresh) {
      rc = ReadRows(db.get(), a.rows);
      if (rc != SQLITE_OK) return judged(Judge(db.get(), rc, file));
    }
    return a;
  }
  rc = Configure(db.get(), a.fresh, false);
  if (rc != SQLITE_OK) {
    Attempt failed = Judge(db.get(), rc, file);
    if (failed.verdict == Verdict::Unusable) return judged(std::move(failed));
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

// Opens the main file alone as an immutable file: no lock, no -wal, no -shm, nothing
// written. Null when it cannot be opened.
Db OpenImmutable(const fs::path& file) {
  sqlite3* raw = nullptr;
  const std::string uri = FileUri(file) + "?immutable=1";
  int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK) return nullptr;
  return db;
}

// Last resort for values: reads the main file alone (see OpenImmutable), as far as it
// reads. Only a plain file (or a link to one) is read: a FIFO would block, a device is no
// store.
void Salvage(const fs::path& file, std::vector<RawRow>& rows) {
  std::error_code ec;
  if (fs::status(file, ec).type() != fs::file_type::regular) return;
  if (Db db = OpenImmutable(file)) SalvageFrom(db.get(), rows);
}

// The values of a file that is left where it is (the machine's fault): read with its WAL
// when SQLite can, else from the main file alone. Nothing in the file changes.
std::vector<RawRow> ReadInPlace(const fs::path& file) {
  std::vector<RawRow> rows;
  std::error_code ec;
  if (fs::status(file, ec).type() != fs::file_type::regular) return rows;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  Db db(raw);
  if (rc == SQLITE_OK) SalvageFrom(db.get(), rows);
  db.reset();
  if (rows.empty()) Salvage(file, rows);
  return rows;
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

// fsync of a file or directory; false when it could not be done.
bool SyncPath(const fs::path& p, bool directory) {
  const int fd = ::open(p.c_str(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

void SyncDir(const fs::path& file) { SyncPath(file.has_parent_path() ? file.parent_path() : ".", true); }

// Moves `file` and its side files (only the side files when sidesOnly) to
// "<file>.<tag>-N" with the first N whose names are all free. The side files move first:
// SQLite deletes a -wal that has no main file beside it, so a kill between the renames
// must leave the log next to its new name, never orphaned next to the old one. Returns the
// new name, or nullopt with ec set (nothing moved then).
std::optional<fs::path> SetAside(const fs::path& file, std::string_view tag, std::error_code& ec,
                                 bool sidesOnly = false) {
  constexpr int kMaxTries = 100000;
  for (int n = 1; n <= kMaxTries; ++n) {
    const fs::path target = WithSuffix(file, "." + std::string(tag) + "-" + IntText(n));
    bool taken = fs::exists(fs::symlink_status(target, ec));
    for (const char* suffix : kSideSuffixes)
      taken = taken || fs::exists(fs::symlink_status(WithSuffix(target, suffix), ec));
    if (taken) continue;
    std::vector<const char*> moved;
    auto undo = [&] {
      std::error_code ignored;
      for (const char* suffix : moved) fs::rename(WithSuffix(target, suffix), WithSuffix(file, suffix), ignored);
    };
    bool sidesMoved = true;
    for (const char* suffix : kSideSuffixes) {
      const fs::path side = WithSuffix(file, suffix);
      if (!fs::exists(fs::symlink_status(side, ec))) continue;
      if (!RenameNoReplace(side, WithSuffix(target, suffix), ec)) {
        sidesMoved = false;
        break;
      }
      moved.push_back(suffix);
    }
    if (sidesMoved && sidesOnly) {
      ec.clear();
      SyncDir(file);
      return target;
    }
    if (sidesMoved) {
      if (betweenSetAsideRenamesForTest) betweenSetAsideRenamesForTest();
      Step("sides moved");
    }
    if (sidesMoved && RenameNoReplace(file, target, ec)) {
      ec.clear();
      SyncDir(file);
      return target;
    }
    const bool raced = ec == std::errc::file_exists;
    undo();
    if (!raced) return std::nullopt;
  }
  ec = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

// --- side files that belong to another database ------------------------------------------

std::uint32_t Word(const unsigned char* p, bool bigEndian) {
  return bigEndian ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3])
                   : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
}

// SQLite's WAL checksum over `n` bytes (a multiple of 8), carried on from s.
void WalChecksum(const unsigned char* p, std::size_t n, bool bigEndian, std::uint32_t s[2]) {
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    s[0] += Word(p + i, bigEndian) + s[1];
    s[1] += Word(p + i + 4, bigEndian) + s[0];
  }
}

// Whether the first transaction committed in `wal` holds `identity`, as every write
// transaction of the store does. nullopt: the log commits nothing SQLite would replay
// (empty, or torn in its header or first transaction: SQLite ignores such a log).
std::optional<bool> WalHoldsIdentity(const fs::path& wal, const std::string& identity) {
  std::FILE* f = std::fopen(wal.c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{f};
  unsigned char h[32];
  if (std::fread(h, 1, sizeof h, f) != sizeof h) return std::nullopt;
  const std::uint32_t magic = Word(h, true);
  if (magic != 0x377f0682 && magic != 0x377f0683) return std::nullopt;
  const bool bigEndian = (magic & 1) != 0;
  const std::uint32_t pageSize = Word(h + 8, true) == 1 ? 65536 : Word(h + 8, true);
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return std::nullopt;
  std::uint32_t sum[2] = {0, 0};
  WalChecksum(h, 24, bigEndian, sum);
  if (sum[0] != Word(h + 24, true) || sum[1] != Word(h + 28, true)) return std::nullopt;
  std::vector<unsigned char> frame(24 + pageSize);
  bool found = false;
  while (std::fread(frame.data(), 1, frame.size(), f) == frame.size()) {
    if (std::memcmp(frame.data() + 8, h + 16, 8) != 0) return std::nullopt;  // salts of another log
    WalChecksum(frame.data(), 8, bigEndian, sum);
    WalChecksum(frame.data() + 24, pageSize, bigEndian, sum);
    if (sum[0] != Word(frame.data() + 16, true) || sum[1] != Word(frame.data() + 20, true)) return std::nullopt;
    const auto* page = frame.data() + 24;
    found = found || std::search(page, page + pageSize, identity.begin(), identity.end(),
                                 [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }) !=
                         page + pageSize;
    if (Word(frame.data() + 4, true) != 0) return found;  // the commit frame
  }
  return std::nullopt;
}

// A -wal that would replay another database's pages into this one is moved aside (with
// the -shm) before SQLite opens the file. Returns the log line's part, empty when the log
// is the store's own, holds nothing, or cannot be checked (no identity in the main file:
// a new store, or one written before stores had one).
std::string SetAsideForeignWal(const fs::path& file) {
  std::error_code ec;
  const fs::path wal = WithSuffix(file, "-wal");
  if (fs::file_size(wal, ec) < 32 || ec) return {};
  std::string identity;
  if (Db db = OpenImmutable(file)) identity = ReadIdentity(db.get());
  if (identity.empty()) return {};
  const std::optional<bool> holds = WalHoldsIdentity(wal, identity);
  if (!holds || *holds) return {};
  auto target = SetAside(file, "foreign", ec, true);
  if (!target)
    return "has a write-ahead log from another database that cannot be moved aside (" + ec.message() + ")";
  return "had a write-ahead log from another database; moved it to " + WithSuffix(*target, "-wal").string() +
         " unread";
}

// --- replacing a bad file ----------------------------------------------------------------

fs::path Building(const fs::path& file) { return WithSuffix(file, ".building"); }
fs::path Ready(const fs::path& file) { return WithSuffix(file, ".new"); }

void RemoveWithSides(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
  for (const char* suffix : kSideSuffixes) fs::remove(WithSuffix(p, suffix), ec);
}

// Builds the replacement of `file` holding `rows`, synced, under "<file>.new": written
// as "<file>.building" and renamed when complete, so a "<file>.new" is always whole.
// Empty on success, else what failed.
std::string BuildReplacement(const fs::path& file, const std::vector<RawRow>& rows) {
  const fs::path building = Building(file);
  RemoveWithSides(building);
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(building.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Db db(raw);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(db.get(), 1);
    // A rollback journal, synced on commit: the file is complete once COMMIT returns.
    rc = Exec(db.get(), "PRAGMA synchronous = FULL");
  }
  if (rc == SQLITE_OK) rc = InitSchema(db.get());
  if (rc == SQLITE_OK && !rows.empty()) rc = WriteRows(db.get(), rows, true);
  if (rc != SQLITE_OK) {
    std::string error = SqliteError(db.get(), rc);
    db.reset();
    RemoveWithSides(building);
    return error;
  }
  db.reset();
  Step("built");
  std::error_code ec;
  if (!SyncPath(building, false)) ec = std::error_code(errno, std::generic_category());
  if (!ec) fs::rename(building, Ready(file), ec);
  if (ec) {
    RemoveWithSides(building);
    return ec.message();
  }
  SyncDir(file);
  Step("ready");
  return {};
}

// Puts a complete "<file>.new" in place of `file`, setting aside what stands there. Empty
// on success, else what failed; `aside` gets the set-aside name.
std::string SwapIn(const fs::path& file, std::string_view tag, std::optional<fs::path>& aside) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(file, ec))) {
    aside = SetAside(file, tag, ec);
    if (!aside) return "cannot be moved aside (" + ec.message() + ")";
    Step("set aside");
  }
  if (!RenameNoReplace(Ready(file), file, ec)) return "the fresh store cannot be put in its place (" + ec.message() + ")";
  SyncDir(file);
  Step("swapped");
  return {};
}

// A recovery killed after its fresh store was complete is finished: the bad file (or
// what is left of it) goes aside and the fresh one takes its place. A half-built one is
// dropped (the bad file is still where it was, and is judged again). Returns the log
// line's part, empty when there was nothing to do.
std::string FinishInterruptedRecovery(const fs::path& file, std::optional<fs::path>& aside) {
  std::error_code ec;
  RemoveWithSides(Building(file));
  const fs::path ready = Ready(file);
  if (!fs::exists(fs::symlink_status(ready, ec))) return {};
  {
    std::string what;
    Db db = OpenImmutable(ready);
    long long pages = 0;
    if (!db || QueryInt(db.get(), "PRAGMA page_count", pages) != SQLITE_OK || pages == 0 ||
        CheckSchema(db.get(), what) != SQLITE_OK || !what.empty()) {
      db.reset();
      RemoveWithSides(ready);
      return {};
    }
  }
  const std::string failed = SwapIn(file, "corrupt", aside);
  if (!failed.empty()) return "an interrupted recovery cannot be finished: " + failed;
  return aside ? "finished an interrupted recovery (the bad file is " + aside->string() + ")"
               : "finished an interrupted recovery";
}

std::string Count(std::size_t n, const char* what) {
  return IntText(static_cast<long long>(n)) + " " + what + (n == 1 ? "" : "s");
}

// Replaces a bad `file` by a fresh store holding `rows`, crash-safe: the fresh store is
// complete and synced before anything is moved (see BuildReplacement and SwapIn).
OpenOutcome Replace(const fs::path& file, const std::string& name, const std::string& what, std::string_view tag,
                    std::vector<RawRow> rows, const std::string& before) {
  OpenOutcome out;
  auto inMemory = [&](const std::string& why) {
    out.db.reset();
    out.message = before + "settings store " + name + " " + why + "; using an in-memory store" +
                  (rows.empty() ? "" : " with its values") + ", progress will not be saved";
    out.rows = std::move(rows);
    return std::move(out);
  };
  Step("salvaged");
  if (std::string error = BuildReplacement(file, rows); !error.empty())
    return inMemory(what + ", and no fresh store can be made beside it (" + error + "); the file is left as it is");
  std::optional<fs::path> aside;
  if (std::string error = SwapIn(file, tag, aside); !error.empty()) {
    // Not set aside: drop the fresh store, the bad file stays. Set aside but not replaced:
    // the next start finishes the swap.
    if (!aside) RemoveWithSides(Ready(file));
    return inMemory(what + " and " + error);
  }
  out.recovered = true;
  if (aside) out.setAside = *aside;
  Attempt fresh = TryOpen(file);
  const std::string moved = aside ? "; moved it to " + aside->string() : "";
  if (fresh.verdict != Verdict::Usable)
    return inMemory(what + moved + ", and the fresh store " + fresh.what);
  out.message = before + "settings store " + name + " " + what + moved +
                (rows.empty() ? " and started a fresh store"
                              : " and copied its " + Count(rows.size(), "value") + " into a fresh store");
  out.db = std::move(fresh.db);
  return out;
}

}  // namespace

Cause Classify(int rc, int sysErrno, const fs::path& file) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return Cause::Damage;
    case SQLITE_READONLY:
      // The plain code: the file is open read-only. The extended ones (directory, WAL index,
      // lock, recovery) are about the folder or the machine.
      return rc == SQLITE_READONLY ? Cause::ReadOnly : Cause::Machine;
    case SQLITE_IOERR:
      // Shorter than its header says: a truncated file.
      if (rc == SQLITE_IOERR_SHORT_READ) return Cause::Damage;
      [[fallthrough]];
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
      // Refused access: the file's own permissions make it unusable here (it is set aside,
      // kept as it is); otherwise the folder's (no -wal or -shm can be made) are at fault.
      if ((sysErrno == EACCES || sysErrno == EPERM) && ::access(file.c_str(), R_OK | W_OK) != 0 &&
          (errno == EACCES || errno == EPERM))
        return Cause::FileMode;
      // ENOSPC, EDQUOT, EMFILE, ENFILE, EIO, EROFS, ENOMEM and the rest.
      return Cause::Machine;
    default:
      // FULL, NOMEM, BUSY, LOCKED, ...
      return Cause::Machine;
  }
}

OpenOutcome OpenOrRecover(const fs::path& file) {
  OpenOutcome out;
  const std::string name = file.string();
  std::string before;  // parts of the log line from steps before opening
  auto note = [&](const std::string& part) {
    if (!part.empty()) before += "settings store " + name + " " + part + "; ";
  };
  auto inMemory = [&](const std::string& why, std::vector<RawRow> rows) {
    out.db.reset();
    out.message = before + "settings store " + name + " " + why + "; using an in-memory store" +
                  (rows.empty() ? "" : " with its values") + ", progress will not be saved";
    out.rows = std::move(rows);
    return std::move(out);
  };
  auto opened = [&](Db db) {
    out.db = std::move(db);
    if (!before.empty()) out.message = before.substr(0, before.size() - 2);
    return std::move(out);
  };

  std::error_code ec;
  if (file.has_parent_path()) {
    fs::create_directories(file.parent_path(), ec);
    if (ec)
      return inMemory("cannot be created (directory " + file.parent_path().string() + ": " + ec.message() + ")",
                      {});
  }
  std::optional<fs::path> finished;
  note(FinishInterruptedRecovery(file, finished));
  if (finished) {
    out.recovered = true;
    out.setAside = *finished;
  }
  if (CheckFileKinds(file).empty()) note(SetAsideForeignWal(file));

  Attempt first = TryOpen(file);
  switch (first.verdict) {
    case Verdict::Usable: return opened(std::move(first.db));
    case Verdict::NoFile: return inMemory(first.what, {});
    case Verdict::Unavailable:
      // Not the file's fault: it stays where it is, untouched, and its values are shown.
      first.db.reset();
      return inMemory(first.what + "; the file is left as it is", ReadInPlace(file));
    case Verdict::ReadOnly:
    case Verdict::Unusable: break;
  }
  first.db.reset();
  std::vector<RawRow> carried = std::move(first.rows);
  // A sound store that merely cannot be opened normally keeps its values; with a bad side
  // file, the main file is read alone.
  if (carried.empty()) Salvage(file, carried);
  const bool readOnly = first.verdict == Verdict::ReadOnly;
  OpenOutcome replaced = Replace(file, name, first.what, readOnly ? "readonly" : "corrupt", std::move(carried), before);
  return replaced;
}

OpenOutcome RecoverDamaged(const fs::path& file, Db db, const std::string& what) {
  std::vector<RawRow> rows;
  if (db) {
    SalvageFrom(db.get(), rows);
    // Closing must not checkpoint into the damaged file: it is kept as it was.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    db.reset();
  }
  if (rows.empty()) Salvage(file, rows);
  return Replace(file, file.string(), what, "corrupt", std::move(rows), "");
}

}  // namespace engine::store_detail
