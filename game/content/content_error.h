#pragma once
// Errors found in a content file: which file, which field (a JSON path such as
// "pieces[3].radius"), what was expected there and what was found.
#include <string>
#include <vector>

namespace game::content {

struct ContentError {
  std::string file;
  std::string path;  // "" for the file as a whole
  std::string expected;
  std::string found;

  // "levels/level03.json: pieces[3].radius: expected a number above 0, found -1"
  std::string Message() const;
};

// The errors of one file, collected while it is read; reading goes on after an error
// so that one pass reports every fault.
struct ErrorList {
  std::string file;
  std::vector<ContentError> errors;

  void Add(const std::string& path, const std::string& expected, const std::string& found) {
    errors.push_back({file, path, expected, found});
  }
  bool ok() const { return errors.empty(); }
  std::string Text() const;  // one message a line
};

}  // namespace game::content
