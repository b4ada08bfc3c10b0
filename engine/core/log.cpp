#include "engine/core/log.h"

#include <cstdio>
#include <deque>
#include <fstream>
#include <map>

namespace engine::log {
namespace {

struct LogState {
  std::ofstream file;
  bool quiet = false;
  std::deque<std::string> tail;
  std::map<int, Listener> listeners;
  int nextId = 1;
};

LogState& State() {
  static LogState state;
  return state;
}

const char* Prefix(Level level) {
  switch (level) {
    case Level::Info: return "";
    case Level::Warning: return "warning: ";
    case Level::Error: return "error: ";
  }
  return "";
}

constexpr std::size_t kTailSize = 200;

}  // namespace

void Write(Level level, std::string_view message) {
  LogState& s = State();
  std::string line = std::string(Prefix(level)) + std::string(message);
  if (!s.quiet) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  if (s.file.is_open()) {
    s.file << line << '\n';
    s.file.flush();
  }
  s.tail.emplace_back(message);
  if (s.tail.size() > kTailSize) s.tail.pop_front();
  // Copy so a listener may remove itself while being called.
  auto listeners = s.listeners;
  for (auto& [id, fn] : listeners) fn(level, message);
}

void Info(std::string_view message) { Write(Level::Info, message); }
void Warning(std::string_view message) { Write(Level::Warning, message); }
void Error(std::string_view message) { Write(Level::Error, message); }

bool OpenFile(const std::filesystem::path& path) {
  LogState& s = State();
  s.file.close();
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  s.file.open(path, std::ios::app);
  if (!s.file.is_open()) {
    Warning("cannot open log file " + path.string());
    return false;
  }
  return true;
}

void CloseFile() { State().file.close(); }

void SetQuiet(bool quiet) { State().quiet = quiet; }

std::vector<std::string> Tail(std::size_t count) {
  const auto& tail = State().tail;
  std::size_t start = tail.size() > count ? tail.size() - count : 0;
  return {tail.begin() + static_cast<std::ptrdiff_t>(start), tail.end()};
}

int AddListener(Listener listener) {
  LogState& s = State();
  int id = s.nextId++;
  s.listeners.emplace(id, std::move(listener));
  return id;
}

void RemoveListener(int id) { State().listeners.erase(id); }

}  // namespace engine::log
