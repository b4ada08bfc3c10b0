#include "engine/store/store_recovery.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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
  Unavailable  // not the file's fault (locked, disk full, out of memory): leave it alone
};

struct Attempt {
  Verdict verdict = Verdict::Unusable;
  std::string what;  // what is wrong, for the log line
  Db db;
  bool fresh = false;
  std::vector<RawRow> rows;  // ReadOnly: the file's values
};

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

// Opens `file` and judges it, changing nothing in it unless it is usable.
Attempt TryOpen(const fs::path& file) {
  std::error_code ec;
  const bool existed = fs::exists(fs::symlink_status(file, ec));
  if (std::string what = CheckFileKinds(file); !what.empty()) {
    Attempt a;
    a.what = std::move(what);
    return a;
  }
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

// Moves `file` and its side files to "<file>.<tag>-N" with the first N whose names are all
// free. The side files move first: SQLite deletes a -wal that has no main file beside it,
// so a kill between the renames must leave the log next to its new name, never orphaned
// next to the old one. Returns the new name, or nullopt with ec set (nothing moved then).
std::optional<fs::path> SetAside(const fs::path& file, std::string_view tag, std::error_code& ec) {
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
    if (sidesMoved && betweenSetAsideRenamesForTest) betweenSetAsideRenamesForTest();
    if (sidesMoved && RenameNoReplace(file, target, ec)) {
      ec.clear();
      return target;
    }
    const bool raced = ec == std::errc::file_exists;
    undo();
    if (!raced) return std::nullopt;
  }
  ec = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

}  // namespace

OpenOutcome OpenOrRecover(const fs::path& file) {
  OpenOutcome out;
  const std::string name = file.string();
  auto inMemory = [&](const std::string& why, std::vector<RawRow> rows) {
    out.db.reset();
    out.message = "settings store " + name + " " + why + "; using an in-memory store" +
                  (rows.empty() ? "" : " with its values") + ", progress will not be saved";
    out.rows = std::move(rows);
    return std::move(out);
  };

  std::error_code ec;
  if (file.has_parent_path()) {
    fs::create_directories(file.parent_path(), ec);
    if (ec)
      return inMemory("cannot be created (directory " + file.parent_path().string() + ": " + ec.message() + ")",
                      {});
  }

  Attempt first = TryOpen(file);
  switch (first.verdict) {
    case Verdict::Usable:
      out.db = std::move(first.db);
      return out;
    case Verdict::NoFile:
    case Verdict::Unavailable: return inMemory(first.what, {});
    case Verdict::ReadOnly:
    case Verdict::Unusable: break;
  }
  first.db.reset();
  std::vector<RawRow> carried = std::move(first.rows);
  // A sound store that merely cannot be opened normally keeps its values. Only a plain
  // file (or a link to one) is read: a FIFO would block, a device is no store.
  std::error_code kindEc;
  if (carried.empty() && fs::status(file, kindEc).type() == fs::file_type::regular) Salvage(file, carried);
  const bool readOnly = first.verdict == Verdict::ReadOnly;
  auto target = SetAside(file, readOnly ? "readonly" : "corrupt", ec);
  if (!target) return inMemory(first.what + " and cannot be moved aside (" + ec.message() + ")", std::move(carried));
  out.recovered = true;
  out.setAside = *target;
  Attempt fresh = TryOpen(file);
  if (fresh.verdict != Verdict::Usable || !fresh.fresh)
    return inMemory(first.what + ", was moved to " + target->string() + ", and a fresh store " + fresh.what,
                    std::move(carried));
  if (!carried.empty()) {
    int rc = WriteRows(fresh.db.get(), carried);
    if (rc != SQLITE_OK)
      return inMemory(first.what + ", was moved to " + target->string() + ", and its values cannot be copied (" +
                          SqliteError(fresh.db.get(), rc) + ")",
                      std::move(carried));
  }
  out.message = "settings store " + name + " " + first.what + "; moved it to " + target->string() +
                (carried.empty() ? " and started a fresh store"
                                 : " and copied its " + IntText(static_cast<long long>(carried.size())) +
                                       " values into a fresh store");
  out.db = std::move(fresh.db);
  return out;
}

}  // namespace engine::store_detail
