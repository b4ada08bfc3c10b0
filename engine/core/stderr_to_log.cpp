/*
 * Points descriptor 2 at a temporary file on construction, then restores it on destruction and
 * replays the text line by line; a null capture_ means nothing was redirected.
 */
#include "engine/core/stderr_to_log.h"

#include <unistd.h>

#include "engine/core/log.h"

namespace engine::log {

StderrToLogFile::StderrToLogFile(std::string prefix) : prefix_(std::move(prefix)) {
  std::fflush(stderr);
  capture_ = std::tmpfile();
  if (!capture_) return;  // nowhere to put it: stderr stays as it is
  saved_ = ::dup(STDERR_FILENO);
  if (saved_ >= 0 && ::dup2(::fileno(capture_), STDERR_FILENO) >= 0) return;
  if (saved_ >= 0) ::close(saved_);
  saved_ = -1;
  std::fclose(capture_);
  capture_ = nullptr;
}

StderrToLogFile::~StderrToLogFile() {
  if (!capture_) return;
  // Must precede the dup2, or text still buffered would reach the real stderr.
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  // Writes through the redirected descriptor moved this file's shared offset to the end.
  std::rewind(capture_);
  std::string line;
  for (int c = std::fgetc(capture_);; c = std::fgetc(capture_)) {
    // End of file also closes a line, so an unterminated last one is still logged.
    if (c == EOF || c == '\n') {
      while (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) ToFile(prefix_ + line);
      line.clear();
      if (c == EOF) break;
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  std::fclose(capture_);
}

}  // namespace engine::log
