#pragma once
// Checks for programming errors: a NaN pushed into a body, a component used after its
// OnDestroy, a service used after it went. Active in debug and test builds (the
// STUNT_CHECKS option, on by default); a failed check writes one clear line naming the
// rule and where, then aborts. Bad content (a malformed level, a corrupt store) is not
// a programming error: it gets a logged error and the game goes on.
#include <string_view>

namespace engine::check {

[[noreturn]] void Fail(std::string_view rule, const char* file, int line);

}  // namespace engine::check

#if defined(STUNT_CHECKS) && STUNT_CHECKS
#define ENGINE_CHECK(cond, rule)                                                   \
  do {                                                                             \
    if (!(cond)) ::engine::check::Fail((rule), __FILE__, __LINE__);                \
  } while (false)
#else
#define ENGINE_CHECK(cond, rule) \
  do {                           \
  } while (false)
#endif
