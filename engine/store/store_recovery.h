#pragma once
// Opening the settings store file, and what happens when it is unusable: the bad file
// (with its side files) is set aside under a new name, its values are salvaged where they
// can still be read, and a fresh file takes its place (engine/store only).
#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/store_sqlite.h"

namespace engine::store_detail {

struct OpenOutcome {
  Db db;                      // the usable connection; null: keep the store in memory
  std::vector<RawRow> rows;   // db null: values to carry into the in-memory store
  bool recovered = false;     // the file was set aside (to setAside)
  std::filesystem::path setAside;
  std::string message;        // the one log line; empty when the file opened cleanly
};

// Tests: runs between moving the side files and moving the main file of a set-aside.
inline void (*betweenSetAsideRenamesForTest)() = nullptr;
// Tests and the kill harness: called with the name of each step of a recovery as it is
// reached ("salvaged", "built", "ready", "sides moved", "set aside", "swapped").
inline void (*recoveryStepForTest)(const char* step) = nullptr;

// Never fails: see SettingsStore::Open for what each kind of bad file gives.
OpenOutcome OpenOrRecover(const std::filesystem::path& file);

// For a store found damaged while in use: `db` (its connection, closed here without
// writing to the file) is salvaged, the file set aside and a fresh store built from the
// values, as at start. `what` says what was wrong, for the log line.
OpenOutcome RecoverDamaged(const std::filesystem::path& file, Db db, const std::string& what);

// How the cause of a failed SQLite call is judged (extended result code and the OS error).
enum class Cause {
  Damage,    // the file's contents are bad: set it aside
  FileMode,  // the file itself may not be read or written (its permissions): set it aside
  ReadOnly,  // a sound file that cannot take writes: carry its values into a fresh file
  Machine    // no space, no permission on the folder, too many files, I/O error, locked,
             // out of memory: not the file's fault, leave it where it is
};
Cause Classify(int rc, int sysErrno, const std::filesystem::path& file);

}  // namespace engine::store_detail
