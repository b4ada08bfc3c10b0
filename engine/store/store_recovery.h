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

// Never fails: see SettingsStore::Open for what each kind of bad file gives.
OpenOutcome OpenOrRecover(const std::filesystem::path& file);

}  // namespace engine::store_detail
