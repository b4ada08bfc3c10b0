#include "engine/store/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <limits>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/store_recovery.h"
#include "tests/store/store_test_support.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using Type = SettingsStore::ValueType;

// --- helpers ----------------------------------------------------------------------------

void RawSql(const fs::path& p, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  std::string message = err != nullptr ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// A real store of several pages, closed cleanly (so everything is in the main file).
void WriteRealStore(const fs::path& p) {
  auto store = SettingsStore::Open(p).store;
  for (int i = 0; i < 300; ++i)
    store->SetString("Key" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
}

using Value = std::variant<int, float, std::string>;

void SetValue(SettingsStore& s, std::string_view key, const Value& v) {
  bool ok = false;
  if (auto* i = std::get_if<int>(&v)) ok = s.SetInt(key, *i);
  if (auto* f = std::get_if<float>(&v)) ok = s.SetFloat(key, *f);
  if (auto* t = std::get_if<std::string>(&v)) ok = s.SetString(key, *t);
  ASSERT_TRUE(ok) << key;
}

// Compares exactly: bit patterns for floats (so -0.0 and NaN count).
void ExpectValue(const SettingsStore& s, std::string_view key, const Value& v) {
  if (auto* i = std::get_if<int>(&v)) {
    EXPECT_EQ(s.GetInt(key, 12345), *i) << key;
  }
  if (auto* f = std::get_if<float>(&v)) {
    float got = s.GetFloat(key, 12345.0f);
    if (std::isnan(*f)) {
      EXPECT_TRUE(std::isnan(got)) << key;
    } else {
      EXPECT_EQ(got, *f) << key;
      EXPECT_EQ(std::signbit(got), std::signbit(*f)) << key;
    }
  }
  if (auto* t = std::get_if<std::string>(&v)) {
    EXPECT_EQ(s.GetString(key, "default"), *t) << key;
  }
}

const std::vector<std::pair<std::string, Value>>& SampleValues() {
  static const std::vector<std::pair<std::string, Value>> values = {
      {"IntZero", 0},
      {"IntNegative", -42},
      {"IntMin", std::numeric_limits<int>::min()},
      {"IntMax", std::numeric_limits<int>::max()},
      {"FloatZero", 0.0f},
      {"FloatNegZero", -0.0f},
      {"FloatFraction", 0.2f},
      {"FloatNegative", -1234.5678f},
      {"FloatMax", std::numeric_limits<float>::max()},
      {"FloatDenorm", std::numeric_limits<float>::denorm_min()},
      {"FloatInf", -std::numeric_limits<float>::infinity()},
      {"FloatNaN", std::numeric_limits<float>::quiet_NaN()},
      {"TextEmpty", std::string()},
      {"TextPlain", std::string("2026-12-23T06:20:06.1234567+00:00")},
      {"TextUnicode", std::string("Ünïcødé 🏍 日本語")},
      {"TextNul", std::string("a\0b", 3)},
      {"TextLong", std::string(200000, 'x')},
  };
  return values;
}

// --- value semantics, on both kinds of store --------------------------------------------

enum class Backend { Memory, File };
void PrintTo(Backend b, std::ostream* os) { *os << (b == Backend::Memory ? "Memory" : "File"); }

class StoreValues : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::Memory) {
      store_ = SettingsStore::InMemory();
    } else {
      store_ = SettingsStore::Open(dir_.path() / "settings.db").store;
    }
  }
  SettingsStore& store() { return *store_; }

  TempDir dir_;
  std::unique_ptr<SettingsStore> store_;
};

INSTANTIATE_TEST_SUITE_P(Backends, StoreValues, ::testing::Values(Backend::Memory, Backend::File),
                         [](const auto& param) { return param.param == Backend::Memory ? "Memory" : "File"; });

TEST_P(StoreValues, NeverWrittenKeysReadDefaults) {
  EXPECT_EQ(store().GetInt("TotalCoins"), 0);
  EXPECT_EQ(store().GetFloat("MusicPrefs"), 0.0f);
  EXPECT_EQ(store().GetString("LastRewardTime"), "");
  EXPECT_EQ(store().GetInt("TotalCoins", 7), 7);
  EXPECT_EQ(store().GetFloat("MusicPrefs", 0.25f), 0.25f);
  EXPECT_EQ(store().GetString("LastRewardTime", "none"), "none");
  EXPECT_FALSE(store().HasKey("TotalCoins"));
  EXPECT_TRUE(store().All().empty());
}

TEST_P(StoreValues, EveryValueReadsBackExactly) {
  for (const auto& [key, value] : SampleValues()) SetValue(store(), key, value);
  for (const auto& [key, value] : SampleValues()) {
    EXPECT_TRUE(store().HasKey(key)) << key;
    ExpectValue(store(), key, value);
  }
}

TEST_P(StoreValues, EmptyViewIsStoredAsEmptyText) {
  // A default string_view has a null data(); it must still be a stored empty text.
  ASSERT_TRUE(store().SetString(std::string_view(), std::string_view()));
  EXPECT_TRUE(store().HasKey(""));
  EXPECT_EQ(store().GetString("", "default"), "");
}

TEST_P(StoreValues, ReadingAsAnotherTypeGivesTheDefault) {
  const std::vector<std::pair<Type, Value>> written = {
      {Type::Int, 5}, {Type::Float, 5.0f}, {Type::String, std::string("5")}};
  for (const auto& [type, value] : written) {
    SetValue(store(), "Key", value);
    const std::string label(SettingsStore::TypeName(type));
    if (type != Type::Int) {
      EXPECT_EQ(store().GetInt("Key"), 0) << label;
      EXPECT_EQ(store().GetInt("Key", -1), -1) << label;
    }
    if (type != Type::Float) {
      EXPECT_EQ(store().GetFloat("Key"), 0.0f) << label;
      EXPECT_EQ(store().GetFloat("Key", -1.0f), -1.0f) << label;
    }
    if (type != Type::String) {
      EXPECT_EQ(store().GetString("Key"), "") << label;
      EXPECT_EQ(store().GetString("Key", "d"), "d") << label;
    }
    ExpectValue(store(), "Key", value);
    EXPECT_TRUE(store().HasKey("Key"));
  }
}

TEST_P(StoreValues, OverwriteReplacesValueAndType) {
  store().SetInt("TotalCoins", 100);
  store().SetInt("TotalCoins", 450);
  EXPECT_EQ(store().GetInt("TotalCoins"), 450);
  store().SetString("TotalCoins", "lots");
  EXPECT_EQ(store().GetInt("TotalCoins", -1), -1);
  EXPECT_EQ(store().GetString("TotalCoins"), "lots");
  std::vector<SettingsStore::Entry> expected = {{"TotalCoins", Type::String, "lots"}};
  EXPECT_EQ(store().All(), expected);
}

TEST_P(StoreValues, KeysAreExactAndCaseSensitive) {
  store().SetInt("Car001", 1);
  store().SetInt("car001", 2);
  store().SetInt("Car001 ", 3);
  EXPECT_EQ(store().GetInt("Car001"), 1);
  EXPECT_EQ(store().GetInt("car001"), 2);
  EXPECT_EQ(store().GetInt("Car001 "), 3);
  EXPECT_FALSE(store().HasKey("CAR001"));
  EXPECT_FALSE(store().HasKey("Car00"));
}

TEST_P(StoreValues, SqlLookingKeysArePlainKeys) {
  const std::vector<std::string> keys = {
      "'; DROP TABLE settings; --", "\" OR 1=1 --", "x' OR key LIKE '%", "%", "_", "?1", "; DELETE FROM settings"};
  store().SetInt("TotalCoins", 99);
  for (std::size_t i = 0; i < keys.size(); ++i) store().SetInt(keys[i], static_cast<int>(i) + 1);
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store().GetInt(keys[i]), static_cast<int>(i) + 1);
  store().DeleteKey("%");
  EXPECT_FALSE(store().HasKey("%"));
  EXPECT_EQ(store().GetInt("TotalCoins"), 99);
  EXPECT_EQ(store().All().size(), keys.size());  // the others plus TotalCoins, minus "%"
}

TEST_P(StoreValues, DeleteKeyAndDeleteAll) {
  store().SetInt("Dayz", 3);
  store().SetFloat("SFXPrefs", 0.5f);
  store().SetString("LastRewardTime", "t");
  store().DeleteKey("Dayz");
  store().DeleteKey("NeverWritten");
  EXPECT_FALSE(store().HasKey("Dayz"));
  EXPECT_EQ(store().GetInt("Dayz", 8), 8);
  EXPECT_TRUE(store().HasKey("SFXPrefs"));
  store().DeleteAll();
  EXPECT_TRUE(store().All().empty());
  EXPECT_EQ(store().GetString("LastRewardTime"), "");
  store().SetInt("Dayz", 1);  // still usable afterwards
  EXPECT_EQ(store().GetInt("Dayz"), 1);
}

// Every write path moves the write count and no read does: a per-frame reader that
// rereads only when it moved never misses a change.
TEST_P(StoreValues, WriteCountMovesOnEveryWriteAndNoRead) {
  const std::function<void(SettingsStore&)> writes[] = {
      [](SettingsStore& s) { s.SetInt("Quality", 0); },
      [](SettingsStore& s) { s.SetFloat("SFXPrefs", 0.5f); },
      [](SettingsStore& s) { s.SetString("LastRewardTime", "t"); },
      [](SettingsStore& s) { s.DeleteKey("Quality"); },
      [](SettingsStore& s) { s.DeleteAll(); },
  };
  for (const auto& write : writes) {
    const auto before = store().Writes();
    write(store());
    EXPECT_GT(store().Writes(), before);
  }
  const auto before = store().Writes();
  (void)store().GetInt("Quality", 2);
  (void)store().HasKey("Quality");
  (void)store().All();
  EXPECT_EQ(store().Writes(), before);
}

TEST_P(StoreValues, AllIsSortedWithTypesAndTextValues) {
  store().SetString("b", "two");
  store().SetFloat("a", 0.2f);
  store().SetInt("C", -7);  // upper case sorts first (byte order)
  store().SetFloat("d", std::numeric_limits<float>::quiet_NaN());
  std::vector<SettingsStore::Entry> expected = {
      {"C", Type::Int, "-7"}, {"a", Type::Float, "0.2"}, {"b", Type::String, "two"}, {"d", Type::Float, "nan"}};
  EXPECT_EQ(store().All(), expected);
}

// --- the file -----------------------------------------------------------------------------

class StoreFile : public ::testing::Test {
 protected:
  void SetUp() override { log::SetQuiet(true); }
  void TearDown() override { log::SetQuiet(false); }

  fs::path file() const { return dir_.path() / "settings.db"; }
  fs::path aside(int n) const { return dir_.path() / ("settings.db.corrupt-" + std::to_string(n)); }

  TempDir dir_;
};

TEST_F(StoreFile, OpenCreatesParentDirsAndLogsNothing) {
  const fs::path nested = dir_.path() / "a" / "b" / "settings.db";
  LogCapture log;
  auto result = SettingsStore::Open(nested);
  EXPECT_FALSE(result.recovered);
  EXPECT_FALSE(result.inMemoryFallback);
  EXPECT_TRUE(result.message.empty());
  EXPECT_EQ(result.store->File(), nested);
  EXPECT_TRUE(result.store->SetInt("Quality", 2));
  EXPECT_TRUE(fs::exists(nested));
  EXPECT_TRUE(log.lines.empty());
}

// Values another program (or an older build) wrote: out of the int range, or of another
// type than the reader's. Each reads as the nearest valid value or the default, and each
// key is named in the log once however often it is read.
TEST_F(StoreFile, ValuesNoReaderCanUseAreLoggedOncePerKey) {
  SettingsStore::Open(file()).store->SetInt("Seed", 1);
  RawSql(file(),
         "INSERT INTO settings (key, type, value) VALUES"
         " ('TotalCoins', 1, 5000000000), ('Low', 1, -5000000000), ('Text', 1, 'abc'),"
         " ('Volume', 2, 'loud'), ('Name', 3, 42), ('Kind', 3, 'a text')");
  auto store = SettingsStore::Open(file()).store;
  LogCapture log;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(store->GetInt("TotalCoins"), std::numeric_limits<int>::max());
    EXPECT_EQ(store->GetInt("Low"), std::numeric_limits<int>::min());
    EXPECT_EQ(store->GetInt("Text", 7), 7);
    EXPECT_EQ(store->GetFloat("Volume", 0.5f), 0.5f);
    EXPECT_EQ(store->GetString("Name", "d"), "d");
    EXPECT_EQ(store->GetInt("Kind", 3), 3);  // a text read as an int
  }
  for (const char* key : {"TotalCoins", "Low", "Text", "Volume", "Name", "Kind"}) {
    int lines = 0;
    for (const auto& line : log.lines) lines += line.find("\"" + std::string(key) + "\"") != std::string::npos;
    EXPECT_EQ(lines, 1) << key;
  }
  EXPECT_EQ(store->GetInt("Seed"), 1);  // a sound value says nothing
  EXPECT_EQ(log.lines.size(), 6u);
}

TEST_F(StoreFile, ValuesPersistAcrossReopen) {
  {
    auto store = SettingsStore::Open(file()).store;
    for (const auto& [key, value] : SampleValues()) SetValue(*store, key, value);
    store->SetInt("Deleted", 1);
    store->DeleteKey("Deleted");
  }
  auto result = SettingsStore::Open(file());
  EXPECT_FALSE(result.recovered);
  for (const auto& [key, value] : SampleValues()) ExpectValue(*result.store, key, value);
  EXPECT_FALSE(result.store->HasKey("Deleted"));
  EXPECT_EQ(result.store->All().size(), SampleValues().size());
}

// A writer killed with SIGKILL at random points (also while opening or creating the file)
// never loses an acknowledged write and never leaves a file that needs setting aside.
TEST_F(StoreFile, AcknowledgedWritesSurviveSigkillAtRandomPoints) {
  std::mt19937 random(15);  // fixed: the same kill points every run
  int lastAck = 0;
  std::set<int> levelsDone;
  long long acknowledged = 0;
  for (int round = 0; round < 60; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Child: carry on from the stored coins; acknowledge each round of writes only after
      // every Set in it returned.
      close(fds[0]);
      auto store = SettingsStore::Open(file()).store;
      for (int coins = store->GetInt("TotalCoins") + 1;; ++coins) {
        const int level = coins % 97;
        bool ok = store->SetInt("TotalCoins", coins) && store->SetInt("Level" + std::to_string(level), 1) &&
                  store->SetString("LastRewardTime", std::to_string(coins));
        if (!ok || write(fds[1], &coins, sizeof coins) != sizeof coins) _exit(1);
      }
    }
    close(fds[1]);
    const int acksBeforeKill = std::uniform_int_distribution<int>(0, 60)(random);
    int got = 0;
    auto acked = [&] {
      lastAck = got;
      levelsDone.insert(got % 97);
      ++acknowledged;
    };
    for (int n = 0; n < acksBeforeKill && read(fds[0], &got, sizeof got) == sizeof got; ++n) acked();
    usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 300)(random)));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    while (read(fds[0], &got, sizeof got) == sizeof got) acked();  // acknowledged before the kill
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child failed to write, status " << status;

    LogCapture log;
    auto result = SettingsStore::Open(file());
    EXPECT_FALSE(result.recovered) << "round " << round;
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    // Every acknowledged round is stored; the kill may have come after one more Set.
    const int coins = result.store->GetInt("TotalCoins");
    ASSERT_TRUE(coins == lastAck || coins == lastAck + 1) << "round " << round << ": " << coins << " vs " << lastAck;
    for (int level : levelsDone) ASSERT_EQ(result.store->GetInt("Level" + std::to_string(level)), 1) << level;
    if (lastAck > 0) {
      ASSERT_GE(std::stoi(result.store->GetString("LastRewardTime", "0")), lastAck) << "round " << round;
    }
    lastAck = coins;  // the next child carries on from what is stored
  }
  EXPECT_GT(acknowledged, 60);
  RecordProperty("acknowledged_writes", static_cast<int>(acknowledged));
}

// What stands at a store's name and its side files' names: kind, link target, bytes. The
// -shm is SQLite's index of the WAL, rebuilt on open: it is left out.
struct Entry {
  fs::file_type type = fs::file_type::not_found;
  std::string target;
  std::string bytes;
  bool operator==(const Entry&) const = default;
};
std::map<std::string, Entry> Snapshot(const fs::path& base) {
  std::map<std::string, Entry> out;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const fs::path p = base.string() + suffix;
    std::error_code ec;
    Entry e;
    e.type = fs::symlink_status(p, ec).type();
    // Empty side files and the -shm may appear where SQLite opened the file to judge it.
    if (e.type == fs::file_type::not_found || std::string_view(suffix) == "-shm") continue;
    if (*suffix && e.type == fs::file_type::regular && fs::file_size(p, ec) == 0) continue;
    if (e.type == fs::file_type::symlink) e.target = fs::read_symlink(p, ec).string();
    if (e.type == fs::file_type::regular) e.bytes = ReadBytes(p);
    out[suffix] = e;
  }
  return out;
}

struct Corruption {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* reason;        // expected in the log line
  // The old values in the fresh store: None, All (a sound main file), or Exact (what reads
  // around the damage, however much that is, each exactly as it was).
  enum Kept { None, Exact, All } kept = None;
};

const std::vector<Corruption>& Corruptions() {
  static const std::vector<Corruption> cases = {
      {"GarbageBytes",
       [](const fs::path& p) {
         std::string bytes;
         for (int i = 0; i < 300; ++i) bytes += "not a database, just text " + std::to_string(i * 7919) + "\n";
         WriteBytes(p, bytes);
       },
       "not a database"},
      {"ShortZeros", [](const fs::path& p) { WriteBytes(p, std::string(100, '\0')); }, "not a database"},
      {"TruncatedRealStore",
       [](const fs::path& p) {
         WriteRealStore(p);
         fs::resize_file(p, fs::file_size(p) / 2 + 123);
       },
       "corrupt", Corruption::Exact},
      {"DamagedPage",
       [](const fs::path& p) {
         WriteRealStore(p);
         std::string bytes = ReadBytes(p);
         for (std::size_t i = 2 * 4096 + 8; i < 2 * 4096 + 600; ++i) bytes[i] = static_cast<char>(0xA5);
         WriteBytes(p, bytes);
       },
       "corrupt", Corruption::Exact},
      {"ForeignEmptyDatabase",
       [](const fs::path& p) { RawSql(p, "CREATE TABLE scores (name TEXT, points INTEGER)"); },
       "not a settings store"},
      {"OurIdWrongColumns",
       [](const fs::path& p) {
         RawSql(p,
                "PRAGMA application_id = 1398030923; PRAGMA user_version = 1;"
                "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT)");
       },
       "malformed settings table"},
      {"UnknownSchemaVersion",
       [](const fs::path& p) {
         WriteRealStore(p);
         RawSql(p, "PRAGMA user_version = 3");
       },
       "schema version 3"},
      {"Directory", [](const fs::path& p) { fs::create_directories(p / "inside"); }, "is a directory"},
      // Opening a FIFO for reading blocks until a writer comes: it must never be opened.
      {"Fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "is a FIFO"},
      {"DanglingSymlink", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "nowhere.db", p); },
       "is a symbolic link"},
      {"SymlinkToAStore",
       [](const fs::path& p) {
         WriteRealStore(p.parent_path() / "elsewhere.db");
         fs::create_symlink(p.parent_path() / "elsewhere.db", p);
       },
       "is a symbolic link", Corruption::All},
      {"GarbageWal",
       [](const fs::path& p) {
         WriteRealStore(p);
         WriteBytes(p.string() + "-wal", std::string(4096, 'w'));
       },
       "damaged write-ahead log settings.db-wal", Corruption::All},
      {"ShortWal",
       [](const fs::path& p) {
         WriteRealStore(p);
         WriteBytes(p.string() + "-wal", std::string("\x37\x7f\x06\x82", 4));
       },
       "damaged write-ahead log", Corruption::All},
      {"GarbageJournal",
       [](const fs::path& p) {
         WriteRealStore(p);
         WriteBytes(p.string() + "-journal", std::string(2048, 'j'));
       },
       "damaged rollback journal settings.db-journal", Corruption::All},
      {"FifoWal",
       [](const fs::path& p) {
         WriteRealStore(p);
         ASSERT_EQ(mkfifo((p.string() + "-wal").c_str(), 0600), 0);
       },
       "settings.db-wal that is a FIFO", Corruption::All},
  };
  return cases;
}

void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

class StoreCorruption : public StoreFile, public ::testing::WithParamInterface<Corruption> {};

INSTANTIATE_TEST_SUITE_P(Cases, StoreCorruption, ::testing::ValuesIn(Corruptions()),
                         [](const auto& param) { return std::string(param.param.name); });

// Each kind of bad file gives a working store, the bad file (with its side files) kept
// aside as it was, and one log line naming both names and what was wrong.
TEST_P(StoreCorruption, IsSetAsideReportedAndReplaced) {
  GetParam().make(file());
  const auto original = Snapshot(file());
  ASSERT_FALSE(original.empty());

  LogCapture log;
  auto result = SettingsStore::Open(file());
  EXPECT_TRUE(result.recovered);
  EXPECT_FALSE(result.inMemoryFallback);
  EXPECT_EQ(result.setAside, aside(1));
  EXPECT_EQ(Snapshot(aside(1)), original);

  ASSERT_EQ(log.lines.size(), 1u);
  const std::string& line = log.lines[0];
  EXPECT_EQ(line, result.message);
  EXPECT_NE(line.find(file().string()), std::string::npos) << line;
  EXPECT_NE(line.find(aside(1).string()), std::string::npos) << line;
  EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;

  // The fresh store works (holding the old values when they could be read) and is sound
  // on the next start.
  const auto kept = result.store->All();
  switch (GetParam().kept) {
    case Corruption::None: EXPECT_TRUE(kept.empty()); break;
    case Corruption::All:
      EXPECT_EQ(kept.size(), 300u);
      EXPECT_EQ(result.store->GetString("Key1"), std::string(100, 'b'));
      break;
    case Corruption::Exact: EXPECT_LE(kept.size(), 300u); break;
  }
  if (GetParam().kept != Corruption::None)
    for (const auto& e : kept) {
      ASSERT_EQ(e.key.rfind("Key", 0), 0u) << e.key;
      const int i = std::stoi(e.key.substr(3));
      EXPECT_EQ(e.value, std::string(100, static_cast<char>('a' + i % 26))) << e.key;
    }
  EXPECT_TRUE(result.store->SetInt("TotalCoins", 350));
  result.store.reset();
  auto again = SettingsStore::Open(file());
  EXPECT_FALSE(again.recovered);
  EXPECT_EQ(again.store->GetInt("TotalCoins"), 350);
  EXPECT_EQ(Snapshot(aside(1)), original);
}

// An empty file holds nothing to lose (a first start killed before its first write): it
// becomes the store, with no line in the log. A -shm is rebuilt by SQLite, whatever it holds.
TEST_F(StoreFile, EmptyFileOrGarbageShmOpensQuietly) {
  WriteBytes(file(), "");
  {
    LogCapture log;
    auto result = SettingsStore::Open(file());
    EXPECT_FALSE(result.recovered);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(result.store->SetInt("TotalCoins", 5));
  }
  WriteBytes(file().string() + "-shm", std::string(32768, 's'));
  LogCapture log;
  auto result = SettingsStore::Open(file());
  EXPECT_FALSE(result.recovered);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(result.store->GetInt("TotalCoins"), 5);
}

// Setting aside moves the side files first: a kill before the main file moved leaves the
// write-ahead log under the new name, where SQLite never deletes it as an orphan.
TEST_F(StoreFile, KillDuringSetAsideLosesNoSideFile) {
  // A log (its header is all that is checked before opening) beside a main file judged bad.
  const std::string wal = std::string("\x37\x7f\x06\x82", 4) + std::string(4092, 'w');
  WriteBytes(file(), std::string(8192, 'x'));
  WriteBytes(file().string() + "-wal", wal);

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    store_detail::betweenSetAsideRenamesForTest = [] { _exit(9); };
    SettingsStore::Open(file());
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << status;
  EXPECT_EQ(ReadBytes(aside(1).string() + "-wal"), wal);

  // The next start sets the main file aside under a free name; the log stays where it is.
  auto result = SettingsStore::Open(file());
  EXPECT_TRUE(result.recovered);
  EXPECT_EQ(result.setAside, aside(2));
  EXPECT_EQ(ReadBytes(aside(2)), std::string(8192, 'x'));
  EXPECT_EQ(ReadBytes(aside(1).string() + "-wal"), wal);
}

TEST_F(StoreFile, LaterCorruptionNeverOverwritesAnEarlierSetAside) {
  WriteBytes(file(), "first broken file");
  EXPECT_EQ(SettingsStore::Open(file()).setAside, aside(1));
  // A set-aside name holding only a side file is taken too.
  WriteBytes(aside(2).string() + "-wal", "stray side file");
  WriteBytes(file(), "second broken file");
  EXPECT_EQ(SettingsStore::Open(file()).setAside, aside(3));
  EXPECT_EQ(ReadBytes(aside(1)), "first broken file");
  EXPECT_EQ(ReadBytes(aside(3)), "second broken file");
  EXPECT_FALSE(fs::exists(aside(2)));
}

TEST_F(StoreFile, SideFilesMoveWithTheSetAsideFile) {
  WriteBytes(file(), "broken main file");
  WriteBytes(file().string() + "-wal", "old wal");
  WriteBytes(file().string() + "-shm", "old shm");
  auto result = SettingsStore::Open(file());
  ASSERT_TRUE(result.recovered);
  EXPECT_EQ(ReadBytes(aside(1).string() + "-wal"), "old wal");
  // The -shm file is SQLite's index of the WAL, rebuilt on open: it moves, its bytes need not.
  EXPECT_TRUE(fs::exists(aside(1).string() + "-shm"));
  EXPECT_TRUE(result.store->SetInt("Quality", 1));
  result.store.reset();
  auto again = SettingsStore::Open(file());
  EXPECT_FALSE(again.recovered);
  EXPECT_EQ(again.store->GetInt("Quality"), 1);
  EXPECT_EQ(ReadBytes(aside(1).string() + "-wal"), "old wal");
}

TEST_F(StoreFile, UnwritableLocationFallsBackToMemory) {
  // A regular file where the directory should be: nothing can be created below it.
  WriteBytes(dir_.path() / "blocker", "x");
  const fs::path target = dir_.path() / "blocker" / "sub" / "settings.db";
  LogCapture log;
  auto result = SettingsStore::Open(target);
  EXPECT_TRUE(result.inMemoryFallback);
  EXPECT_FALSE(result.recovered);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find(target.string()), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("will not be saved"), std::string::npos) << log.lines[0];
  EXPECT_TRUE(result.store->SetInt("TotalCoins", 5));
  EXPECT_EQ(result.store->GetInt("TotalCoins"), 5);
  EXPECT_EQ(ReadBytes(dir_.path() / "blocker"), "x");
}

TEST_F(StoreFile, LockedFileIsLeftAlone) {
  WriteRealStore(file());
  const std::string original = ReadBytes(file());
  // Another process holding the file exclusively is no reason to set it aside.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
            SQLITE_OK);
  LogCapture log;
  auto result = SettingsStore::Open(file());
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(result.inMemoryFallback);
  EXPECT_FALSE(result.recovered);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_FALSE(fs::exists(aside(1)));
  result.store.reset();
  auto again = SettingsStore::Open(file());
  EXPECT_FALSE(again.recovered);
  EXPECT_EQ(again.store->GetString("Key1"), std::string(100, 'b'));
}

// Permission checks do not apply to root: run as root, each case runs in a child process
// that has become the "nobody" user (its failures make the child exit non-zero).
class StorePermissions : public StoreFile {
 protected:
  template <class F>
  void AsPlainUser(F body) {
    if (geteuid() != 0) {
      body();
      return;
    }
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(chown(dir_.path().c_str(), kNobody, kNobody), 0);
    EXPECT_EXIT(
        {
          if (setgid(kNobody) != 0 || setuid(kNobody) != 0) std::_Exit(3);
          body();
          std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
  }
};

TEST_F(StorePermissions, UnreadableFileIsSetAside) {
  AsPlainUser([&] {
    WriteRealStore(file());
    const std::string original = ReadBytes(file());
    fs::permissions(file(), fs::perms::none);
    LogCapture log;
    auto result = SettingsStore::Open(file());
    EXPECT_TRUE(result.recovered);
    EXPECT_FALSE(result.inMemoryFallback);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("cannot be read"), std::string::npos) << log.lines[0];
    fs::permissions(aside(1), fs::perms::owner_read);
    EXPECT_EQ(ReadBytes(aside(1)), original);
    EXPECT_TRUE(result.store->SetInt("Quality", 1));
  });
}

TEST_F(StorePermissions, ReadOnlyFileKeepsItsValues) {
  AsPlainUser([&] {
    {
      auto store = SettingsStore::Open(file()).store;
      store->SetInt("TotalCoins", 1200);
      store->SetFloat("MusicPrefs", 0.7f);
      store->SetString("LastRewardTime", "2026-12-23T06:20:06.1234567+00:00");
    }
    fs::permissions(file(), fs::perms::owner_read);
    LogCapture log;
    auto result = SettingsStore::Open(file());
    EXPECT_TRUE(result.recovered);
    EXPECT_FALSE(result.inMemoryFallback);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(fs::exists(dir_.path() / "settings.db.readonly-1"));
    EXPECT_EQ(result.store->GetInt("TotalCoins"), 1200);
    EXPECT_EQ(result.store->GetFloat("MusicPrefs"), 0.7f);
    EXPECT_EQ(result.store->GetString("LastRewardTime"), "2026-12-23T06:20:06.1234567+00:00");
    EXPECT_TRUE(result.store->SetInt("TotalCoins", 1550));
  });
}

TEST_F(StorePermissions, ReadOnlyDirectoryKeepsValuesInMemory) {
  AsPlainUser([&] {
    {
      auto store = SettingsStore::Open(file()).store;
      store->SetInt("TotalCoins", 1200);
    }
    fs::permissions(file(), fs::perms::owner_read);
    fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
    LogCapture log;
    auto result = SettingsStore::Open(file());
    EXPECT_TRUE(result.inMemoryFallback);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("will not be saved"), std::string::npos) << log.lines[0];
    EXPECT_EQ(result.store->GetInt("TotalCoins"), 1200);
  });
}

}  // namespace
}  // namespace engine
