// The store on the worst day: the machine failing under it (no space, no permission on
// the folder, too many files, I/O errors), kills during recovery, a write-ahead log of
// another database, writes that must land together, and damage found while in use.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/store/settings_store.h"
#include "engine/store/store_recovery.h"
#include "tests/store/fault_vfs.h"
#include "tests/store/store_test_support.h"

namespace engine {
namespace {
using store_testing::Fault;
using store_testing::FaultVfs;

class StoreFaults : public ::testing::Test {
 protected:
  void SetUp() override { log::SetQuiet(true); }
  void TearDown() override { log::SetQuiet(false); }
  fs::path file() const { return dir_.path() / "settings.db"; }
  fs::path aside(const char* tag, int n) const {
    return dir_.path() / ("settings.db." + std::string(tag) + "-" + std::to_string(n));
  }
  // Names in the folder besides the store and its side files.
  std::vector<std::string> Others() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      const std::string name = e.path().filename().string();
      if (name != "settings.db" && name != "settings.db-wal" && name != "settings.db-shm") out.push_back(name);
    }
    return out;
  }
  // A player's store, closed cleanly.
  void Seed() {
    auto store = SettingsStore::Open(file()).store;
    store->SetInt("TotalCoins", 1200);
    store->SetInt("Car002", 1);
    store->SetString("LastRewardTime", "2026-12-23T06:20:06.1234567+00:00");
  }
  void ExpectSeeded(const SettingsStore& s) {
    EXPECT_EQ(s.GetInt("TotalCoins"), 1200);
    EXPECT_EQ(s.GetInt("Car002"), 1);
    EXPECT_EQ(s.GetString("LastRewardTime"), "2026-12-23T06:20:06.1234567+00:00");
  }
  // Runs `body` in a child process that ends as it does (exit code, or killed).
  template <class F>
  int InChild(F body) {
    const pid_t pid = fork();
    if (pid == 0) {
      body();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  TempDir dir_;
};

// --- the machine's fault is never the file's --------------------------------------------

struct MachineFault {
  const char* name;
  Fault fault;
  const char* reason;  // the OS error's text, expected in the log line
  bool valuesShown;    // the file's values can still be read (from the main file alone)
};

void PrintTo(const MachineFault& c, std::ostream* os) { *os << c.name; }

class StoreMachineFaults : public StoreFaults, public ::testing::WithParamInterface<MachineFault> {};

INSTANTIATE_TEST_SUITE_P(
    Causes, StoreMachineFaults,
    ::testing::Values(
        // A full disk: the WAL index cannot grow (what a full tmpfs gives at start).
        MachineFault{"IndexNoSpace", {Fault::ShmMap, "main", SQLITE_IOERR_SHMSIZE, ENOSPC}, "No space left", true},
        // No permission on the folder: the WAL index cannot be created.
        MachineFault{"IndexFolderDenied", {Fault::ShmMap, "main", SQLITE_CANTOPEN, EACCES}, "Permission denied", true},
        MachineFault{"LogNoSpace", {Fault::Open, "-wal", SQLITE_CANTOPEN, ENOSPC}, "No space left", true},
        MachineFault{"TooManyFiles", {Fault::Open, "main", SQLITE_CANTOPEN, EMFILE}, "Too many open files", false},
        MachineFault{"ReadIoError", {Fault::Read, "main", SQLITE_IOERR_READ, EIO}, "Input/output error", false},
        MachineFault{"NoLocks", {Fault::Lock, "main", SQLITE_IOERR_LOCK, ENOLCK}, "No locks available", true}),
    [](const auto& param) { return std::string(param.param.name); });

// The file stays where it is, byte for byte; the game runs in memory (on the file's values
// when they read) with one line naming the cause; the next start with the fault gone
// finds every value.
TEST_P(StoreMachineFaults, LeaveTheFileInPlace) {
  Seed();
  const std::string original = ReadBytes(file());
  {
    FaultVfs vfs({GetParam().fault});
    LogCapture log;
    auto result = SettingsStore::Open(file());
    EXPECT_GT(vfs.hits, 0);
    EXPECT_FALSE(result.recovered);
    EXPECT_TRUE(result.inMemoryFallback);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(GetParam().reason), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("left as it is"), std::string::npos) << log.lines[0];
    if (GetParam().valuesShown) ExpectSeeded(*result.store);
    EXPECT_TRUE(result.store->SetInt("TotalCoins", 5));  // the game goes on, in memory
  }
  EXPECT_EQ(Others(), std::vector<std::string>{});
  EXPECT_EQ(ReadBytes(file()), original);
  LogCapture log;
  auto again = SettingsStore::Open(file());
  EXPECT_FALSE(again.recovered);
  EXPECT_TRUE(log.lines.empty());
  ExpectSeeded(*again.store);
}

// A disk that fills during play fails the write (logged) and sets nothing aside.
TEST_F(StoreFaults, FullDiskDuringPlayFailsTheWriteOnly) {
  Seed();
  {
    FaultVfs vfs({{Fault::Write, "-wal", SQLITE_FULL, ENOSPC}});
    vfs.armed = false;
    auto store = SettingsStore::Open(file()).store;
    vfs.armed = true;
    LogCapture log;
    EXPECT_FALSE(store->SetInt("TotalCoins", 1550));
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(store->GetInt("TotalCoins"), 1200);
    vfs.armed = false;
    EXPECT_TRUE(store->SetInt("Car003", 1));
  }
  EXPECT_EQ(Others(), std::vector<std::string>{});
  auto again = SettingsStore::Open(file());
  EXPECT_FALSE(again.recovered);
  ExpectSeeded(*again.store);
  EXPECT_EQ(again.store->GetInt("Car003"), 1);
}

// The same OS error means the file's fault only where the file's own permissions refuse.
TEST_F(StoreFaults, ClassifyByCodeAndOsError) {
  using store_detail::Cause;
  using store_detail::Classify;
  Seed();
  struct Case {
    int rc;
    int sysErrno;
    Cause expected;
  };
  const Case cases[] = {
      {SQLITE_CORRUPT, 0, Cause::Damage},
      {SQLITE_CORRUPT_INDEX, 0, Cause::Damage},
      {SQLITE_NOTADB, 0, Cause::Damage},
      {SQLITE_IOERR_SHORT_READ, 0, Cause::Damage},
      {SQLITE_READONLY, 0, Cause::ReadOnly},
      {SQLITE_READONLY_DIRECTORY, 0, Cause::Machine},
      {SQLITE_READONLY_CANTINIT, 0, Cause::Machine},
      {SQLITE_FULL, 0, Cause::Machine},
      {SQLITE_IOERR_SHMSIZE, ENOSPC, Cause::Machine},
      {SQLITE_IOERR_WRITE, EDQUOT, Cause::Machine},
      {SQLITE_IOERR_READ, EIO, Cause::Machine},
      {SQLITE_CANTOPEN, EMFILE, Cause::Machine},
      {SQLITE_CANTOPEN, ENFILE, Cause::Machine},
      {SQLITE_CANTOPEN, EROFS, Cause::Machine},
      {SQLITE_CANTOPEN, EACCES, Cause::Machine},  // the file is ours to read: the folder refused
      {SQLITE_IOERR_NOMEM, 0, Cause::Machine},
      {SQLITE_NOMEM, 0, Cause::Machine},
      {SQLITE_BUSY, 0, Cause::Machine},
      {SQLITE_LOCKED, 0, Cause::Machine},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Classify(c.rc, c.sysErrno, file()), c.expected) << sqlite3_errstr(c.rc) << " errno " << c.sysErrno;
}

// --- recovery killed at every step ----------------------------------------------------

// A sound store (300 values) beside a damaged -wal: recovery sets both aside and copies
// the values into a fresh store.
void DamagedLogBeside(const fs::path& file) {
  {
    auto store = SettingsStore::Open(file).store;
    for (int i = 0; i < 300; ++i) store->SetInt("Key" + std::to_string(i), i * 7);
  }
  WriteBytes(file.string() + "-wal", std::string(5000, 'w'));
}

void ExpectAllValues(const SettingsStore& s) {
  ASSERT_EQ(s.All().size(), 300u);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(s.GetInt("Key" + std::to_string(i), -1), i * 7) << i;
}

const char* const kSteps[] = {"salvaged", "built", "ready", "sides moved", "set aside", "swapped"};

// A kill at each step of a recovery (and again at each step of the start after it) loses
// no value, and the next start is left with a sound store and the damaged log kept.
TEST_F(StoreFaults, RecoveryKilledAtEveryStepLosesNothing) {
  for (const char* first : kSteps)
    for (const char* second : {static_cast<const char*>(nullptr), first}) {
      SCOPED_TRACE(std::string(first) + (second ? std::string(" then ") + second : ""));
      fs::remove_all(dir_.path());
      fs::create_directories(dir_.path());
      DamagedLogBeside(file());
      for (const char* step : {first, second}) {
        if (step == nullptr) continue;
        static const char* killAt;
        killAt = step;
        const int status = InChild([&] {
          store_detail::recoveryStepForTest = [](const char* now) {
            if (std::string_view(now) == killAt) raise(SIGKILL);
          };
          SettingsStore::Open(file());
        });
        (void)status;  // a later step may not be reached on the second start
      }
      LogCapture log;
      auto result = SettingsStore::Open(file());
      EXPECT_FALSE(result.inMemoryFallback);
      ExpectAllValues(*result.store);
      // The damaged log is kept under some set-aside name.
      bool kept = false;
      for (const auto& e : fs::directory_iterator(dir_.path()))
        kept = kept || (e.path().string().ends_with("-wal") && ReadBytes(e.path()) == std::string(5000, 'w'));
      EXPECT_TRUE(kept);
      result.store.reset();
      auto again = SettingsStore::Open(file());
      EXPECT_FALSE(again.recovered);
      ExpectAllValues(*again.store);
    }
}

// --- a write-ahead log of another database -------------------------------------------------

// Leaves a -wal with uncheckpointed commits beside `file`, as a killed game does.
void KilledWriter(const fs::path& file, int k, int coins) {
  const pid_t pid = fork();
  if (pid == 0) {
    auto store = SettingsStore::Open(file).store;
    store->SetInt("K", k);
    store->SetInt("TotalCoins", coins);
    raise(SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

TEST_F(StoreFaults, ALogOfAnotherStoreIsSetAsideUnread) {
  const fs::path other = dir_.path() / "other" / "settings.db";
  {
    auto store = SettingsStore::Open(file()).store;
    store->SetInt("K", 123);
    store->SetInt("TotalCoins", 777);
  }
  SettingsStore::Open(other);
  KilledWriter(other, 949, 5);
  const std::string foreign = ReadBytes(other.string() + "-wal");
  ASSERT_GT(foreign.size(), 32u);
  fs::copy_file(other.string() + "-wal", file().string() + "-wal");
  fs::copy_file(other.string() + "-shm", file().string() + "-shm");

  LogCapture log;
  auto result = SettingsStore::Open(file());
  EXPECT_EQ(result.store->GetInt("K"), 123);
  EXPECT_EQ(result.store->GetInt("TotalCoins"), 777);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("another database"), std::string::npos) << log.lines[0];
  EXPECT_EQ(ReadBytes(aside("foreign", 1).string() + "-wal"), foreign);
  EXPECT_FALSE(result.recovered);
}

TEST_F(StoreFaults, ALogOfAPlainDatabaseOfTheSameShapeIsSetAsideUnread) {
  {
    auto store = SettingsStore::Open(file()).store;
    store->SetInt("K", 123);
  }
  // Another program's database with a table like ours, killed with its log unmerged.
  const fs::path other = dir_.path() / "plain.db";
  const int status = InChild([&] {
    sqlite3* db = nullptr;
    sqlite3_open(other.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                 "CREATE TABLE settings (key TEXT PRIMARY KEY, type INTEGER, value) WITHOUT ROWID;"
                 "INSERT INTO settings VALUES ('K', 1, 949)",
                 nullptr, nullptr, nullptr);
    raise(SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  fs::copy_file(other.string() + "-wal", file().string() + "-wal");
  LogCapture log;
  auto result = SettingsStore::Open(file());
  EXPECT_EQ(result.store->GetInt("K"), 123);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(fs::exists(aside("foreign", 1).string() + "-wal"));
}

// The store's own log, left by a kill, is replayed quietly (also the first one, written
// before the main file held anything).
TEST_F(StoreFaults, TheStoresOwnLogIsReplayed) {
  for (bool fresh : {true, false}) {
    SCOPED_TRACE(fresh ? "fresh" : "existing");
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    if (!fresh) Seed();
    KilledWriter(file(), 456, 1300);
    ASSERT_TRUE(fs::exists(file().string() + "-wal"));
    LogCapture log;
    auto result = SettingsStore::Open(file());
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_EQ(result.store->GetInt("K"), 456);
    EXPECT_EQ(result.store->GetInt("TotalCoins"), 1300);
    EXPECT_EQ(Others(), std::vector<std::string>{});
  }
}

// A store written before stores had an identity is brought up to date, its log replayed.
TEST_F(StoreFaults, AStoreWithoutIdentityKeepsItsLogAndGainsOne) {
  {
    sqlite3* db = nullptr;
    sqlite3_open(file().c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA application_id = 1398030923; PRAGMA user_version = 1;"
                 "CREATE TABLE settings (key TEXT NOT NULL PRIMARY KEY, type INTEGER NOT NULL CHECK (type IN (1, 2, 3)),"
                 " value) WITHOUT ROWID; INSERT INTO settings VALUES ('TotalCoins', 1, 40)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  KilledWriter(file(), 456, 1300);
  {
    LogCapture log;
    auto result = SettingsStore::Open(file());
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_EQ(result.store->GetInt("TotalCoins"), 1300);
  }
  sqlite3* db = nullptr;
  sqlite3_open(file().c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT length(id) FROM store_meta", -1, &stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 16);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// --- batches --------------------------------------------------------------------------------

TEST_F(StoreFaults, ABatchIsStoredWholeOrNotAtAll) {
  Seed();
  // Killed inside the batch, after two of its writes returned: neither is stored.
  const int status = InChild([&] {
    auto store = SettingsStore::Open(file()).store;
    SettingsStore::Batch purchase(*store);
    store->SetInt("Car004", 1);
    store->SetInt("TotalCoins", 200);
    EXPECT_EQ(store->GetInt("TotalCoins"), 200);  // the batch sees its own writes
    raise(SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  {
    auto store = SettingsStore::Open(file()).store;
    ExpectSeeded(*store);
    EXPECT_FALSE(store->HasKey("Car004"));
    // Nested batches commit with the outermost one.
    {
      SettingsStore::Batch outer(*store);
      store->SetInt("Car004", 1);
      {
        SettingsStore::Batch inner(*store);
        store->SetInt("TotalCoins", 200);
        EXPECT_TRUE(inner.Commit());
      }
      store->SetString("LastRewardTime", "later");
      EXPECT_TRUE(outer.Commit());
    }
  }
  auto store = SettingsStore::Open(file()).store;
  EXPECT_EQ(store->GetInt("Car004"), 1);
  EXPECT_EQ(store->GetInt("TotalCoins"), 200);
  EXPECT_EQ(store->GetString("LastRewardTime"), "later");
}

// A write of a batch that fails (the disk full) makes the whole batch fail: the writes
// before it are dropped and the ones after it refused.
TEST_F(StoreFaults, AFailedWriteFailsItsWholeBatch) {
  Seed();
  FaultVfs vfs({{Fault::Write, "-wal", SQLITE_FULL, ENOSPC}});
  vfs.armed = false;
  {
    auto store = SettingsStore::Open(file()).store;
    SettingsStore::Batch batch(*store);
    EXPECT_TRUE(store->SetInt("Car004", 1));
    // The first write reaches the log only at commit: fail the commit.
    vfs.armed = true;
    EXPECT_TRUE(store->SetInt("TotalCoins", 200));
    EXPECT_FALSE(batch.Commit());
    vfs.armed = false;
    ExpectSeeded(*store);
    EXPECT_FALSE(store->HasKey("Car004"));
  }
  auto store = SettingsStore::Open(file()).store;
  ExpectSeeded(*store);
  EXPECT_FALSE(store->HasKey("Car004"));
}

// --- damage found in use, on a store too large for the full check at start ---------------

// A store of about 1.5 MiB; returns the offset of the leaf page holding `key`.
std::size_t LargeStoreWithLeafOf(const fs::path& file, const std::string& key) {
  {
    auto store = SettingsStore::Open(file).store;
    SettingsStore::Batch batch(*store);
    for (int i = 0; i < 3000; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "Big%04d", i);
      store->SetString(name, std::string(400, static_cast<char>('a' + i % 26)));
    }
  }
  const std::string bytes = ReadBytes(file);
  for (std::size_t page = 4096; page + 4096 <= bytes.size(); page += 4096)
    if (bytes[page] == 0x0a && bytes.substr(page, 4096).find(key) != std::string::npos) return page;
  return 0;
}

enum class Use { Read, Write, List };

TEST_F(StoreFaults, DamageFoundInUseIsSetAsideAndSalvagedLikeAtStart) {
  for (Use use : {Use::Read, Use::Write, Use::List}) {
    SCOPED_TRACE(static_cast<int>(use));
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    const std::size_t page = LargeStoreWithLeafOf(file(), "Big1500");
    ASSERT_GT(page, 0u);
    ASSERT_GT(fs::file_size(file()), 1u << 20);
    std::string bytes = ReadBytes(file());
    for (std::size_t i = page + 1; i < page + 12; ++i) bytes[i] = static_cast<char>(0xff);  // header and cells
    WriteBytes(file(), bytes);

    auto result = SettingsStore::Open(file());
    ASSERT_FALSE(result.recovered);  // too large for the full check at start
    SettingsStore& store = *result.store;
    LogCapture log;
    switch (use) {
      case Use::Read: EXPECT_EQ(store.GetString("Big1500", "lost"), "lost"); break;
      case Use::Write: EXPECT_TRUE(store.SetString("Big1500", "new")); break;
      case Use::List: EXPECT_GT(store.All().size(), 2900u); break;
    }
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("damaged"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(aside("corrupt", 1).string()), std::string::npos) << log.lines[0];
    EXPECT_EQ(ReadBytes(aside("corrupt", 1)), bytes);  // kept as it was, not changed in place
    // Every value off the damaged page is kept exactly, and the store goes on on disk.
    const auto kept = store.All();
    EXPECT_GT(kept.size(), 2900u);
    for (const auto& e : kept) {
      if (e.key == "Big1500" && use == Use::Write) continue;
      ASSERT_EQ(e.value, std::string(400, static_cast<char>('a' + std::stoi(e.key.substr(3)) % 26))) << e.key;
    }
    EXPECT_EQ(store.File(), file());
    EXPECT_TRUE(store.SetInt("TotalCoins", 9));
    result.store.reset();
    auto again = SettingsStore::Open(file());
    EXPECT_FALSE(again.recovered);
    EXPECT_EQ(again.store->GetInt("TotalCoins"), 9);
    EXPECT_EQ(again.store->All().size(), kept.size() + 1);
    if (use == Use::Write) {
      EXPECT_EQ(again.store->GetString("Big1500"), "new");
    }
  }
}

}  // namespace
}  // namespace engine
