/*
 * Turns collected content errors into text, one message a line, leaving out the path part when it
 * is empty.
 */
#include "game/content/content_error.h"

namespace game::content {

std::string ContentError::Message() const {
  std::string m = file;
  if (!path.empty()) m += ": " + path;
  return m + ": expected " + expected + ", found " + found;
}

std::string ErrorList::Text() const {
  std::string t;
  for (const ContentError& e : errors) t += e.Message() + "\n";
  return t;
}

}  // namespace game::content
