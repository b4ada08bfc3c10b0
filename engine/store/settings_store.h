#pragma once
// Persistent key-value store of integers, floats and texts (the game's preferences).
//
// Keys are exact, case-sensitive texts (any bytes, including the empty text). Each key
// holds one typed value: a Set of another type replaces both value and type, and reading
// a key as a type other than the one it holds returns the default, as does reading a key
// that was never written (0, 0.0f, "" or the default passed in).
//
// Every Set/Delete is durable when it returns: a process killed right afterwards has lost
// nothing (Flush extends that to power loss). Writes that fail (disk full, file gone
// read-only) are logged and return false; the value is then not stored. Writes that belong
// together go in a Batch: all of them are stored, or none.
//
// Not thread-safe: use one store from the main loop.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SettingsStore {
 public:
  enum class ValueType { Int, Float, String };

  // One stored key for dumps; value is the text form (floats in shortest exact form).
  struct Entry {
    std::string key;
    ValueType type = ValueType::Int;
    std::string value;
    bool operator==(const Entry&) const = default;
  };

  struct Result {
    std::unique_ptr<SettingsStore> store;  // never null
    // The file was unusable (corrupt, wrong schema, unreadable, read-only): it was moved to
    // setAside and a fresh store was started with the old values as far as they read.
    bool recovered = false;
    // Nothing could be stored on disk: the store lives in memory and is lost at exit.
    bool inMemoryFallback = false;
    std::filesystem::path setAside;
    // The one line written to the log about what happened; empty when the file opened cleanly.
    std::string message;
  };

  // Opens (or creates, with its parent directories) the store in `file`. Never fails:
  // - a file that is not a sound store of ours (not a database, damaged, wrong schema,
  //   unreadable, not a plain file: a directory, FIFO, device or symbolic link; or beside a
  //   side file that is damaged or not a plain file) is replaced by a fresh store holding
  //   the old values as far as they read, and is kept as "<file>.corrupt-N" (a read-only
  //   one as "<file>.readonly-N"; N not used before; -wal/-shm/-journal side files move
  //   along). The fresh store is complete on disk before anything is moved, so a kill at
  //   any point loses nothing; the next start finishes an interrupted swap;
  // - a -wal that belongs to another database is moved to "<file>.foreign-N-wal" (with
  //   the -shm) before it is read; the store keeps its own values;
  // - when the file cannot be used for a reason of the machine (no space, no permission
  //   on the folder, too many open files, I/O error, locked by another process), or no
  //   file can be created, the file is left as it is and the store lives in memory for
  //   this run, holding the file's values as far as they read.
  // Each case logs exactly one line, also returned in Result::message.
  //
  // Damage found later, on a read or write, is handled the same way at that moment (the
  // call is then answered from the fresh store).
  static Result Open(const std::filesystem::path& file);
  // A store that lives in memory only (tests, fallback).
  static std::unique_ptr<SettingsStore> InMemory();

  // Writes made while a Batch lives are one transaction: they are stored together when the
  // outermost Batch ends (or its Commit runs), or not at all (a kill before then, or a
  // failed write in it, which makes the batch's later writes fail too). Reads inside see
  // the batch's writes. Batches nest; only the outermost one commits.
  class Batch {
   public:
    explicit Batch(SettingsStore& store);
    ~Batch();  // commits if Commit has not run
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Ends the batch; false (logged) when nothing of it was stored. An inner batch
    // reports whether its writes so far went through.
    bool Commit();

   private:
    SettingsStore* store_;
  };

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int GetInt(std::string_view key) const;
  int GetInt(std::string_view key, int defaultValue) const;
  float GetFloat(std::string_view key) const;
  float GetFloat(std::string_view key, float defaultValue) const;
  std::string GetString(std::string_view key) const;
  std::string GetString(std::string_view key, std::string_view defaultValue) const;

  // NaN is stored and reads back as NaN.
  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // How many writes (Set, DeleteKey, DeleteAll) this store has been asked for: a reader
  // that checks a value every frame rereads it only when this has moved.
  std::uint64_t Writes() const;

  // Makes every write so far survive power loss too, not only a killed process: the write-
  // ahead log is copied into the main file, synced and emptied. Called when the player
  // leaves the game (focus lost, minimised). False (and one log line) on failure.
  bool Flush();

  // Every stored key, sorted by key (byte order).
  std::vector<Entry> All() const;

  // The file behind the store; empty for an in-memory store (also one that took over from
  // a file found damaged in use whose replacement could not be made).
  const std::filesystem::path& File() const;

  static std::string_view TypeName(ValueType type);  // "int", "float", "string"

  // Called with the key after every successful Set (tests and the scenario trace).
  std::function<void(std::string_view key)> onWrite;

 private:
  struct Impl;
  explicit SettingsStore(std::unique_ptr<Impl> impl);
  bool EndBatch();
  // Damage met by the last call is dealt with (set aside, fresh store); true when the
  // call is to be made again.
  bool RecoverIfDamaged() const;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
