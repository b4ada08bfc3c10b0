// A SettingsStore write/read against the bare SQLite statement it wraps, same file setup
// (WAL, synchronous=NORMAL, prepared statement, same table), so the difference is our layer.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/store/settings_store.h"

namespace {
namespace fs = std::filesystem;

// Gives each benchmark a directory of its own and deletes it at the end. Declare it before the
// store that uses it: locals die in reverse order, so the store closes before its files are
// removed.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer.
    std::string tmpl = (fs::temp_directory_path() / "store_bench.XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // With an error_code, remove_all reports a failure there instead of throwing out of a
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path file() const { return path_ / "settings.db"; }

 private:
  fs::path path_;
};

// One test serves every call: OK from open, exec and prepare, DONE from a finished upsert, ROW
// from a select that found its key. SkipWithError does not leave the caller, so the code after it
// still runs.
void Check(int rc, sqlite3* db, benchmark::State& state) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) state.SkipWithError(sqlite3_errmsg(db));
}

// The same schema and connection settings the store uses.
sqlite3* OpenBare(const fs::path& file, benchmark::State& state) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(file.c_str(), &db), db, state);
  // CREATE TABLE has no IF NOT EXISTS, so the file must be new.
  Check(sqlite3_exec(db,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                     "CREATE TABLE settings (key TEXT NOT NULL PRIMARY KEY,"
                     " type INTEGER NOT NULL CHECK (type IN (1, 2, 3)), value) WITHOUT ROWID",
                     nullptr, nullptr, nullptr),
        db, state);
  return db;
}

void BM_StoreSetInt(benchmark::State& state) {
  TempDir dir;
  auto store = engine::SettingsStore::Open(dir.file()).store;
  int coins = 0;
  for (auto _ : state) {
    // The key stays the same and the value changes, so the first pass inserts and later ones
    // overwrite one row.
    if (!store->SetInt("TotalCoins", ++coins)) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_StoreSetInt);

void BM_BareSqliteUpsert(benchmark::State& state) {
  TempDir dir;
  sqlite3* db = OpenBare(dir.file(), state);
  sqlite3_stmt* stmt = nullptr;
  Check(sqlite3_prepare_v3(db,
                           "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3)"
                           " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr),
        db, state);
  int coins = 0;
  for (auto _ : state) {
    // SQLITE_STATIC spares a copy of the key, which is allowed because a literal outlives the
    // statement.
    sqlite3_bind_text(stmt, 1, "TotalCoins", -1, SQLITE_STATIC);
    sqlite3_bind_int(stmt, 2, 1);
    sqlite3_bind_int(stmt, 3, ++coins);
    Check(sqlite3_step(stmt), db, state);
    // Without the reset, the next pass could not bind new values to the stepped statement.
    sqlite3_reset(stmt);
  }
  // The statement goes first, as sqlite3_close refuses a connection that still has one.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}
BENCHMARK(BM_BareSqliteUpsert);

void BM_StoreGetInt(benchmark::State& state) {
  TempDir dir;
  auto store = engine::SettingsStore::Open(dir.file()).store;
  store->SetInt("TotalCoins", 1200);
  for (auto _ : state) benchmark::DoNotOptimize(store->GetInt("TotalCoins"));
}
BENCHMARK(BM_StoreGetInt);

void BM_BareSqliteSelect(benchmark::State& state) {
  TempDir dir;
  sqlite3* db = OpenBare(dir.file(), state);
  Check(sqlite3_exec(db, "INSERT INTO settings VALUES ('TotalCoins', 1, 1200)", nullptr, nullptr, nullptr), db,
        state);
  sqlite3_stmt* stmt = nullptr;
  Check(sqlite3_prepare_v3(db, "SELECT type, value FROM settings WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                           &stmt, nullptr),
        db, state);
  for (auto _ : state) {
    sqlite3_bind_text(stmt, 1, "TotalCoins", -1, SQLITE_STATIC);
    Check(sqlite3_step(stmt), db, state);
    // Columns count from 0, so 1 is the value, while bind parameters count from 1. It has to be
    // read before the reset ends the row.
    benchmark::DoNotOptimize(sqlite3_column_int(stmt, 1));
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}
BENCHMARK(BM_BareSqliteSelect);

}  // namespace

namespace {

// Opening a store whose file holds `MiB` of values: the cost should not grow with the
// size past the small-file integrity check (a store of ours holds a few KB).
void BM_OpenStoreOfSize(benchmark::State& state) {
  engine::log::SetQuiet(true);
  TempDir dir;
  {
    auto store = engine::SettingsStore::Open(dir.file()).store;
    const std::string value(64 * 1024, 'v');
    // Sixteen values of 64 KiB make 1 MiB, so an argument of 64 writes 1024 keys and 0 leaves the
    // store without values.
    for (long long i = 0; i < state.range(0) * 16; ++i) store->SetString("Blob" + std::to_string(i), value);
  }
  for (auto _ : state) {
    // The result dies at the end of each pass, so closing the store is timed along with opening
    // it.
    auto result = engine::SettingsStore::Open(dir.file());
    benchmark::DoNotOptimize(result.store->GetInt("TotalCoins"));
  }
  state.SetLabel(std::to_string(std::filesystem::file_size(dir.file()) >> 20) + " MiB file");
}
BENCHMARK(BM_OpenStoreOfSize)->Arg(0)->Arg(1)->Arg(64)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Damage a read meets in a store of `MiB` (400-byte values): the read sets the file
// aside, salvages it and goes on on a fresh store, on the main loop. Timed: the whole
// read that meets the damage.
void BM_RecoverDamageFoundOnRead(benchmark::State& state) {
  engine::log::SetQuiet(true);
  TempDir dir;
  const fs::path seed = dir.file().parent_path() / "seed.db";
  {
    auto store = engine::SettingsStore::Open(seed).store;
    engine::SettingsStore::Batch batch(*store);
    // 2048 values of 400 bytes are 800 KiB, a little under 1 MiB before keys and page overhead.
    const long long keys = state.range(0) * 2048;
    for (long long i = 0; i < keys; ++i) {
      char name[24];
      // Zero padding makes text order equal number order, so key number keys / 2 (Big0001024 of
      // 2048) lies in the middle of the tree.
      std::snprintf(name, sizeof name, "Big%07lld", i);
      store->SetString(name, std::string(400, 'a'));
    }
  }
  // The leaf holding the key in the middle loses its page header.
  std::string bytes;
  {
    std::FILE* f = std::fopen(seed.c_str(), "rb");
    bytes.resize(fs::file_size(seed));
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) state.SkipWithError("read failed");
    std::fclose(f);
  }
  char middle[24];
  std::snprintf(middle, sizeof middle, "Big%07lld", static_cast<long long>(state.range(0) * 1024));
  // The scan skips the first page, which holds the file header. 0x0a marks a leaf of an index
  // b-tree, the form a WITHOUT ROWID table is stored in.
  for (std::size_t page = 4096; page + 4096 <= bytes.size(); page += 4096)
    if (bytes[page] == 0x0a && bytes.compare(page, 4096, std::string(4096, '\0')) != 0 &&
        bytes.substr(page, 4096).find(middle) != std::string::npos) {
      // The type byte stays, so the page still passes for a leaf. The 11 bytes after it cover the
      // rest of the 8-byte header and the first two cell pointers.
      for (std::size_t i = page + 1; i < page + 12; ++i) bytes[i] = static_cast<char>(0xff);
      break;
    }
  for (auto _ : state) {
    state.PauseTiming();
    // The prefix also catches the WAL files and the copy set aside by the previous pass, but
    // spares seed.db. A leftover .corrupt-1 would make the check below pass without a recovery.
    for (const auto& e : fs::directory_iterator(dir.file().parent_path()))
      if (e.path().filename().string().rfind("settings.db", 0) == 0) fs::remove(e.path());
    {
      std::FILE* f = std::fopen(dir.file().c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    auto result = engine::SettingsStore::Open(dir.file());
    state.ResumeTiming();
    benchmark::DoNotOptimize(result.store->GetString(middle));
    state.PauseTiming();
    // Proves that the timed read took the recovery path, since a read that missed the damage would
    // give a meaninglessly small figure.
    if (result.store->File().empty() || !fs::exists(dir.file().string() + ".corrupt-1"))
      state.SkipWithError("not recovered");
    // Closed while the clock is stopped, and before the next pass deletes the files.
    result.store.reset();
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(bytes.size() >> 10) + " KiB file");
}
BENCHMARK(BM_RecoverDamageFoundOnRead)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
