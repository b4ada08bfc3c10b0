/*
 * Reports a failed check through the log and directly on stderr, then aborts; the flush comes
 * first because abort need not flush open streams.
 */
#include "engine/core/check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"

namespace engine::check {

void Fail(std::string_view rule, const char* file, int line) {
  std::string message = "programming error: " + std::string(rule) + " (" + file + ":" + std::to_string(line) + ")";
  log::Error(message);
  std::fputs((message + "\n").c_str(), stderr);  // also when the log is quiet
  std::fflush(stderr);
  std::abort();
}

}  // namespace engine::check
