#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>


namespace engine::log {
namespace {

struct LogState {
  std::mutex lock;  // guards everything below; never held while a listener runs
  std::ofstream file;
  std::filesystem::path path;
  std::uintmax_t fileBytes = 0;
  std::uintmax_t maxFileBytes = kDefaultMaxFileBytes;
  bool quiet = false;
  std::deque<std::string> tail;
  std::deque<std::string> beforeFile;  // lines written while no file was ever open
  bool fileOpened = false;
  std::map<int, Listener> listeners;
  int nextId = 1;
  // Held while listeners run: they are called on the writing thread, one line at a
  // time (recursive: a listener may log).
  std::recursive_mutex calling;
};

// Never destroyed: a worker thread still writing while the program exits finds it whole.
LogState& State() {
  static LogState* state = new LogState;
  return *state;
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

// Control bytes as \xNN, so a message cannot start a line of its own or move the cursor.
void AppendEscaped(std::string& out, std::string_view raw) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : raw) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7f) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
}

// Cuts a text to at most `max` bytes, never inside a UTF-8 sequence.
std::string Cut(std::string text, std::size_t max) {
  if (text.size() <= max) return text;
  std::size_t keep = max;
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  text.resize(keep);
  return text;
}

// The user's home folder as a prefix to hide: logs are shared in bug reports, and the
// home path carries the user's name. Paths below it are written "~/...".
std::string HideHome(std::string line) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/' || home[1] == '\0') return line;
  std::string prefix = home;
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  for (std::size_t at = line.find(prefix); at != std::string::npos; at = line.find(prefix, at + 1)) {
    const std::size_t after = at + prefix.size();
    if (after < line.size() && line[after] != '/') continue;  // "/home/ann" in "/home/anna"
    line.replace(at, prefix.size(), "~");
  }
  return line;
}

// Moves a full log file to "<file>.1" (replacing the one before) and starts a new one, so
// the log never takes more than twice the cap on disk.
void Rotate(LogState& s) {
  s.file.close();
  std::error_code ec;
  std::filesystem::path old = s.path;
  old += ".1";
  std::filesystem::rename(s.path, old, ec);
  s.file.open(s.path, std::ios::app);
  s.fileBytes = 0;
}

// `flush` off for lines written every frame: the stream's buffer takes them.
void WriteToFile(LogState& s, const std::string& line, bool flush = true) {
  if (s.fileBytes > 0 && s.fileBytes + line.size() + 1 > s.maxFileBytes) Rotate(s);
  if (!s.file.is_open()) return;
  // A cap smaller than one line still holds: the line is cut to what fits.
  const std::string& written =
      line.size() + 1 > s.maxFileBytes ? Cut(line, s.maxFileBytes > 1 ? s.maxFileBytes - 1 : 0) : line;
  s.file << written << '\n';
  if (flush) s.file.flush();
  s.fileBytes += written.size() + 1;
}

}  // namespace

std::string Value(std::string_view raw, std::size_t maxBytes) {
  std::string escaped;
  escaped.reserve(std::min(raw.size(), maxBytes) + 16);
  // Escaping at most four times what is kept is enough to fill the kept part.
  AppendEscaped(escaped, raw.substr(0, maxBytes + 1));
  if (raw.size() <= maxBytes && escaped.size() <= maxBytes) return escaped;
  return Cut(std::move(escaped), maxBytes) + "... (" + std::to_string(raw.size()) + " bytes)";
}

void Write(Level level, std::string_view raw) {
  LogState& s = State();
  const std::string message = Value(HideHome(std::string(raw)), kMaxLineBytes);
  std::string line = std::string(Prefix(level)) + message;
  std::unique_lock<std::recursive_mutex> calling(s.calling);  // lines reach listeners in order
  std::unique_lock<std::mutex> hold(s.lock);
  if (!s.quiet) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  if (s.file.is_open()) {
    WriteToFile(s, line);
  } else if (!s.fileOpened) {
    s.beforeFile.push_back(line);
    if (s.beforeFile.size() > kTailSize) s.beforeFile.pop_front();
  }
  s.tail.emplace_back(message);
  if (s.tail.size() > kTailSize) s.tail.pop_front();
  // Copied, and called without the state lock, so a listener may log or remove itself.
  auto listeners = s.listeners;
  hold.unlock();
  for (auto& [id, fn] : listeners) fn(level, message);
}

void ToFile(std::string_view raw) {
  LogState& s = State();
  std::unique_lock<std::mutex> hold(s.lock);
  if (!s.file.is_open()) return;
  const std::string line = std::string(Prefix(Level::Info)) + Value(HideHome(std::string(raw)), kMaxLineBytes);
  WriteToFile(s, line, false);
}

void Info(std::string_view message) { Write(Level::Info, message); }
void Warning(std::string_view message) { Write(Level::Warning, message); }
void Error(std::string_view message) { Write(Level::Error, message); }

bool OpenFile(const std::filesystem::path& path, bool earlierLines) {
  LogState& s = State();
  std::unique_lock<std::mutex> hold(s.lock);
  s.file.close();
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  s.path = path;
  s.fileBytes = std::filesystem::file_size(path, ec);
  if (ec) s.fileBytes = 0;
  if (s.fileBytes >= s.maxFileBytes) Rotate(s);  // what the last runs left is full
  else s.file.open(path, std::ios::app);
  if (!s.file.is_open()) {
    hold.unlock();
    Warning("cannot open log file " + path.string());
    return false;
  }
  s.fileOpened = true;
  if (earlierLines)
    for (const std::string& line : s.beforeFile) WriteToFile(s, line);
  s.beforeFile.clear();
  return true;
}

std::filesystem::path FilePath() {
  LogState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.file.is_open() ? s.path : std::filesystem::path();
}

void CloseFile() {
  LogState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  s.file.close();
}

void SetMaxFileBytes(std::uintmax_t bytes) {
  LogState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  s.maxFileBytes = bytes;
}

void SetQuiet(bool quiet) {
  LogState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  s.quiet = quiet;
}

std::vector<std::string> Tail(std::size_t count) {
  LogState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  const auto& tail = s.tail;
  std::size_t start = tail.size() > count ? tail.size() - count : 0;
  return {tail.begin() + static_cast<std::ptrdiff_t>(start), tail.end()};
}

int AddListener(Listener listener) {
  LogState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  int id = s.nextId++;
  s.listeners.emplace(id, std::move(listener));
  return id;
}

void RemoveListener(int id) {
  LogState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  s.listeners.erase(id);
}

}  // namespace engine::log
