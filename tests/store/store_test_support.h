/*
 * Ties log recording and a scratch directory to object lifetime, and moves whole files to and from
 * strings as raw bytes.
 */
#pragma once
// Helpers shared by the store's test suites.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

// Collects the log lines written while it lives.
class LogCapture {
 public:
  LogCapture() {
    // The listener keeps this object's address, so the capture must stay in place until its
    // destructor unregisters it.
    id_ = log::AddListener([this](log::Level, std::string_view line) { lines.emplace_back(line); });
  }
  ~LogCapture() { log::RemoveListener(id_); }
  std::vector<std::string> lines;

 private:
  int id_;
};

class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X's in place, so it needs this writable string.
    std::string tmpl = (fs::temp_directory_path() / "store_test.XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // With an error code these calls report failure instead of throwing out of the destructor.
    std::error_code ec;
    // Undo permission changes of a test before removing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::string ReadBytes(const fs::path& p) {
  // A file that can't be opened yields an empty string, just like an empty one.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteBytes(const fs::path& p, std::string_view bytes) {
  // Truncating means 3 bytes written over a 10-byte file leave 3.
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace engine
