/*
 * Turns a text with one command per line into a list of ScriptCommand, or into one error message
 * that names the line. ParseScript splits a line with Words, after MaxWords has said how far to
 * split, and Check then tests the words with the parsers in script_numbers. Check drops the parsed
 * values: a command carries its arguments as text. ReadScriptFile only fetches a file's text and
 * does not look at the commands in it.
 */
#include "app/script.h"

#include <cfloat>
#include <cstdio>
#include <climits>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/script_number.h"
#include "game/scenes/script_verbs.h"

namespace app {

namespace {

// Splits at runs of spaces and tabs into at most maxWords words. With a limit of 2, "echo a  b "
// gives "echo" and "a  b": the last word keeps its inner spaces and loses the trailing ones.
std::vector<std::string> Words(const std::string& line, std::size_t maxWords) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    if (out.size() + 1 == maxWords) {  // the last word keeps the rest of the line
      std::size_t end = line.find_last_not_of(" \t\r");
      out.push_back(line.substr(i, end - i + 1));
      break;
    }
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// Checks one command; returns an error text or "".
std::string Check(const ScriptCommand& c) {
  namespace n = script_numbers;
  const auto& a = c.args;
  auto need = [&](std::size_t count, const char* usage) -> std::string {
    return a.size() == count ? "" : std::string("expected: ") + usage;
  };
  auto got = [](const std::string& word) { return ", got '" + word + "'"; };
  const std::string seconds = "a number of seconds from 0 to " + std::to_string(static_cast<int>(n::kMaxWaitSeconds));
  if (c.verb == "wait") {
    // With a single argument no kind is looked for, so "wait game" is reported as a bad number of
    // seconds.
    if (a.size() == 1) return n::WaitSeconds(a[0]) ? "" : "wait needs " + seconds + got(a[0]);
    if (a.size() != 2) return "expected: wait [game|real|frames] N";
    if (a[0] == "game" || a[0] == "real") return n::WaitSeconds(a[1]) ? "" : "wait needs " + seconds + got(a[1]);
    if (a[0] == "frames")
      return n::WaitFrames(a[1]) ? ""
                                 : "wait frames needs a whole number from 0 to " + std::to_string(n::kMaxWaitFrames) +
                                       got(a[1]);
    return "unknown wait kind '" + a[0] + "' (game, real or frames)";
  }
  if (c.verb == "key") {
    if (a.size() != 2) return "expected: key down|up|press CODE";
    if (a[0] != "down" && a[0] != "up" && a[0] != "press") return "unknown key action '" + a[0] + "'";
    return n::KeyCode(a[1]) ? ""
                            : "key code must be a whole number from 0 to " + std::to_string(n::kMaxKeyCode) + got(a[1]);
  }
  if (c.verb == "store") {
    if (a.empty()) return "expected: store set|get|delete ...";
    if (a[0] == "set") {
      // The count leaves out the verb: "set text KEY" already makes 3, so a text may be stored
      // without a value, while int and float need a fourth word.
      if (a.size() < 3) return "expected: store set int|float|text KEY VALUE";
      if (a[1] == "int")
        return a.size() == 4 && n::StoreInt(a[3]) ? "" : "store set int needs KEY and a whole number that fits an int";
      if (a[1] == "float")
        return a.size() == 4 && n::StoreFloat(a[3]) ? "" : "store set float needs KEY and a finite number that fits a float";
      if (a[1] == "text") return a.size() >= 3 ? "" : "store set text needs KEY [VALUE]";
      return "unknown store type '" + a[1] + "' (int, float or text)";
    }
    if (a[0] == "get" || a[0] == "delete") return need(2, "store get|delete KEY");
    return "unknown store action '" + a[0] + "'";
  }
  if (c.verb == "clock") {
    if (a.size() != 2 || a[0] != "advance") return "expected: clock advance SECONDS";
    return n::ClockSeconds(a[1]) ? "" : "clock advance needs a number of seconds within 1e10 either way" + got(a[1]);
  }
  if (c.verb == "dump" || c.verb == "quit") return need(0, c.verb.c_str());
  if (c.verb == "trace") {
    if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) return "expected: trace on|off";
    return "";
  }
  if (c.verb == "focus") {
    if (a.size() != 1 || (a[0] != "lost" && a[0] != "gained")) return "expected: focus lost|gained";
    return "";
  }
  if (c.verb == "watch" || c.verb == "tap" || c.verb == "press" || c.verb == "release")
    return need(1, (c.verb + " PATH").c_str());
  if (c.verb == "drag") {
    if (a.size() != 5 && a.size() != 6)
      return "expected: drag PATH X0 Y0 X1 Y1 [FRAMES] (fractions of the widget, 0..1)";
    // Argument 0 is the path and 1 to 4 are the two points. Values outside 0..1 pass, so a drag
    // may start or end off the widget.
    for (std::size_t i = 1; i < 5; ++i)
      if (!n::DragFraction(a[i])) return "drag positions must be numbers from -10 to 10" + got(a[i]);
    if (a.size() == 6 && !n::DragFrames(a[5]))
      return "drag frames must be a whole number from 1 to " + std::to_string(n::kMaxDragFrames) + got(a[5]);
    return "";
  }
  if (c.verb == "scene") return a.size() == 1 && n::SceneIndex(a[0]) ? "" : "expected: scene INDEX (a whole number)";
  if (c.verb == "timescale")
    return a.size() == 1 && n::TimeScale(a[0]) ? "" : "expected: timescale X (a number from 0 to 100)";
  if (c.verb == "echo") return "";
  // Reached only when no built-in verb matched, since each branch above returns; a game verb with
  // a built-in's name would not be found here. A game verb that has no check accepts any
  // arguments.
  for (const engine::ScriptVerb& v : game::ScriptVerbs())
    if (v.name == c.verb) return v.check ? v.check(a) : "";
  return "unknown command '" + c.verb + "'";
}

// Control bytes (a NUL, an escape) shown as \xNN, so an error line prints as it reads.
std::string Printable(const std::string& text) {
  std::string out;
  // unsigned char keeps UTF-8 bytes of 0x80 and up from turning negative, where char is signed,
  // and passing for control bytes; they are copied unchanged.
  for (unsigned char ch : text) {
    if (ch < 0x20 || ch == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", ch);
      out += hex;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

// How many words a verb takes at most, so a text value may contain spaces.
std::size_t MaxWords(const std::string& verb, const std::string& line) {
  if (verb == "echo") return 2;
  // Five words put KEY fourth and leave the rest to the value: "store set text name Red Fox"
  // stores "Red Fox".
  if (verb == "store" && line.find(" set ") != std::string::npos && line.find(" text ") != std::string::npos) return 5;
  if (verb == "watch" || verb == "tap" || verb == "press" || verb == "release") return 2;
  return 64;
}

}  // namespace

namespace script_numbers {
std::optional<double> WaitSeconds(std::string_view w) { return engine::ScriptNumber(w, 0, kMaxWaitSeconds); }
std::optional<int> WaitFrames(std::string_view w) {
  auto v = engine::ScriptWholeNumber(w, 0, kMaxWaitFrames);
  return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}
std::optional<int> KeyCode(std::string_view w) {
  auto v = engine::ScriptWholeNumber(w, 0, kMaxKeyCode);
  return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}
std::optional<int> StoreInt(std::string_view w) {
  // The parser gets the limits of int, so a number outside them gives no value and the cast below
  // cannot overflow.
  auto v = engine::ScriptWholeNumber(w, INT_MIN, INT_MAX);
  return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}
std::optional<float> StoreFloat(std::string_view w) {
  // Within these limits the cast may round but does not go out of float's range.
  auto v = engine::ScriptNumber(w, -FLT_MAX, FLT_MAX);
  return v ? std::optional<float>(static_cast<float>(*v)) : std::nullopt;
}
std::optional<double> ClockSeconds(std::string_view w) {
  return engine::ScriptNumber(w, -kMaxClockSeconds, kMaxClockSeconds);
}
std::optional<float> DragFraction(std::string_view w) {
  auto v = engine::ScriptNumber(w, -kMaxDragFraction, kMaxDragFraction);
  return v ? std::optional<float>(static_cast<float>(*v)) : std::nullopt;
}
std::optional<int> DragFrames(std::string_view w) {
  auto v = engine::ScriptWholeNumber(w, 1, kMaxDragFrames);
  return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}
std::optional<int> SceneIndex(std::string_view w) {
  auto v = engine::ScriptWholeNumber(w, 0, kMaxScene);
  return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}
std::optional<double> TimeScale(std::string_view w) { return engine::ScriptNumber(w, 0, kMaxTimeScale); }
}  // namespace script_numbers

bool ReadScriptFile(const std::filesystem::path& path, std::string& text, std::string& error) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // The error_code form of status does not throw, so a path that is absent becomes an error text
  // and not an exception.
  if (!std::filesystem::exists(status)) {
    error = "cannot read script " + path.string() + ": no such file";
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = "cannot read script " + path.string() +
            (std::filesystem::is_directory(status) ? ": it is a directory" : ": not a plain file");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  if (in) buffer << in.rdbuf();
  // Tests the file stream and not the buffer: an empty file sets the buffer's fail bit, yet it
  // counts as read and gives an empty text.
  if (!in || in.bad()) {
    error = "cannot read script " + path.string();
    return false;
  }
  text = buffer.str();
  return true;
}

ScriptParseResult ParseScript(const std::string& text) {
  ScriptParseResult result;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number in an error matches the one in an editor.
    ++number;
    // The file is read in binary mode, so Windows line ends still carry their '\r' here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    // The first split only finds the verb, which decides the limit for the second. The line has a
    // non-blank character by now, so head[0] and words[0] exist.
    auto head = Words(line, 2);
    auto words = Words(line, MaxWords(head[0], line));
    ScriptCommand c{number, words[0], {words.begin() + 1, words.end()}};
    if (std::string err = Check(c); !err.empty()) {
      result.error = "line " + std::to_string(number) + ": " + Printable(err) + " (in \"" +
                     Printable(line.substr(first)) + "\")";
      // The first bad line also drops the commands before it, so a caller does not get half a
      // script.
      result.commands.clear();
      return result;
    }
    result.commands.push_back(std::move(c));
  }
  return result;
}

}  // namespace app
